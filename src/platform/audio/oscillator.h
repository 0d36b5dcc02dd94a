#pragma once

#include <cstdint>

#include "platform/audio/waveform.h"

namespace orchard {

// One oscillator, sample by sample at kAudioRate. The frequency may change
// every sample (glides) without a click: the phase carries on.
class Oscillator {
public:
    explicit Oscillator(Waveform _wave, uint32_t _noiseSeed = 0x9e3779b9u) : wave(_wave), noise(_noiseSeed | 1u) {}
    // The next sample, -1 to 1, at _hz (ignored by NOISE).
    float Next(float _hz) {
        SetFrequency(_hz);
        return Next();
    }
    // The frequency of the samples from now on, Hz; then Next() without one.
    void SetFrequency(float _hz);
    float Next();

private:
    Waveform wave;
    float phase = 0.0f;      // cycles, 0 to 1
    float increment = 0.0f;  // cycles a sample
    uint32_t noise;
};

}  // namespace orchard
