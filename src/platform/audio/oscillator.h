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
    float Next(float _hz);

private:
    Waveform wave;
    double phase = 0.0;  // cycles, 0 to 1
    uint32_t noise;
};

}  // namespace orchard
