/*
 * Filters a stream one sample at a time: the low, band and high outputs all come from the same two
 * state values, so samples must arrive in order, one filter to a stream.
 */
#include "platform/audio/audio_filter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/audio/audio_format.h"

namespace orchard {

float AudioFilter::Next(float _in, float _hz) {
    if (kind == FilterKind::NONE) return _in;
    if (_hz != cutoff) {  // the coefficients follow the cutoff only when it moves
        cutoff = _hz;
        // Held to 10 to 21600 Hz at 48000 frames a second, short of half the rate, where the
        // tangent blows up.
        float hz = std::clamp(_hz, 10.0f, 0.45f * kAudioRate);
        float g = std::tan(std::numbers::pi_v<float> * hz / kAudioRate);
        a1 = 1.0f / (1.0f + g * (g + damping));
        a2 = g * a1;
        a3 = g * a2;
    }
    float v3 = _in - ic2;
    float v1 = a1 * ic1 + a2 * v3;
    float v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2.0f * v1 - ic1;
    ic2 = 2.0f * v2 - ic2;
    switch (kind) {
        case FilterKind::LOWPASS: return v2;
        case FilterKind::BANDPASS: return v1;
        case FilterKind::HIGHPASS: return _in - damping * v1 - v2;
        case FilterKind::NONE: break;
    }
    return _in;
}

}  // namespace orchard
