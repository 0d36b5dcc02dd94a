#include "platform/audio/oscillator.h"

#include <cmath>
#include <numbers>

#include "platform/audio/audio_format.h"

namespace orchard {

float Oscillator::Next(float _hz) {
    if (wave == Waveform::NOISE) {
        // xorshift32: cheap, and the same sequence everywhere.
        noise ^= noise << 13;
        noise ^= noise >> 17;
        noise ^= noise << 5;
        return float(noise) * (2.0f / 4294967295.0f) - 1.0f;
    }
    float p = float(phase);
    phase += double(_hz) / kAudioRate;
    phase -= std::floor(phase);
    switch (wave) {
        case Waveform::SINE: return std::sin(2.0f * std::numbers::pi_v<float> * p);
        case Waveform::SQUARE: return p < 0.5f ? 1.0f : -1.0f;
        case Waveform::SAW: return 2.0f * p - 1.0f;
        case Waveform::TRIANGLE: return p < 0.5f ? 4.0f * p - 1.0f : 3.0f - 4.0f * p;
        case Waveform::NOISE: break;
    }
    return 0.0f;
}

}  // namespace orchard
