/*
 * Computes a sound's loudness at one moment from its envelope.
 */
#include "platform/audio/amplitude_envelope.h"

#include <algorithm>

namespace orchard {

float AmplitudeEnvelope::At(float _t) const {
    if (_t < 0.0f || _t >= duration) return 0.0f;
    float level;
    // A zero attack or decay skips its branch, so neither divides by zero. With the defaults, 0.03
    // s gives 1 - 0.4 x 0.025 / 0.05 = 0.8.
    if (_t < attack) {
        level = _t / attack;
    } else if (_t < attack + decay) {
        level = 1.0f + (sustain - 1.0f) * (_t - attack) / decay;
    } else {
        level = sustain;
    }
    float left = duration - _t;
    if (left < release) level *= left / release;
    return std::clamp(level, 0.0f, 1.0f);
}

}  // namespace orchard
