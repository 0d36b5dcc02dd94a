#include "platform/audio/oscillator.h"

#include <array>
#include <cmath>
#include <numbers>

#include "platform/audio/audio_format.h"

namespace orchard {

namespace {
// One cycle of a sine, read with linear interpolation: far cheaper than
// std::sin and closer than 16-bit samples can tell (error below 2e-7).
constexpr int kSineSize = 4096;
const std::array<float, kSineSize + 1>& SineTable() {
    static const std::array<float, kSineSize + 1> table = [] {
        std::array<float, kSineSize + 1> t{};
        for (int i = 0; i <= kSineSize; ++i) t[size_t(i)] = float(std::sin(2.0 * std::numbers::pi * i / kSineSize));
        return t;
    }();
    return table;
}
}  // namespace

void Oscillator::SetFrequency(float _hz) {
    increment = _hz / kAudioRate;
    increment -= std::floor(increment);
}

float Oscillator::Next() {
    if (wave == Waveform::NOISE) {
        // xorshift32: cheap, and the same sequence everywhere.
        noise ^= noise << 13;
        noise ^= noise >> 17;
        noise ^= noise << 5;
        return float(noise) * (2.0f / 4294967295.0f) - 1.0f;
    }
    float p = phase;
    phase += increment;
    if (phase >= 1.0f) phase -= 1.0f;
    switch (wave) {
        case Waveform::SINE: {
            float x = p * kSineSize;
            int i = int(x);
            const std::array<float, kSineSize + 1>& t = SineTable();
            return t[size_t(i)] + (t[size_t(i) + 1] - t[size_t(i)]) * (x - float(i));
        }
        case Waveform::SQUARE: return p < 0.5f ? 1.0f : -1.0f;
        case Waveform::SAW: return 2.0f * p - 1.0f;
        case Waveform::TRIANGLE: return p < 0.5f ? 4.0f * p - 1.0f : 3.0f - 4.0f * p;
        case Waveform::NOISE: break;
    }
    return 0.0f;
}

}  // namespace orchard
