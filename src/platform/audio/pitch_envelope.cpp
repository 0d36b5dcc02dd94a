/*
 * Computes the frequency at a given time without keeping state.
 */
#include "platform/audio/pitch_envelope.h"

#include <cmath>
#include <numbers>

namespace orchard {

float PitchEnvelope::At(float _t) const {
    float hz = to;
    // Equal times give equal ratios: 880 to 220 passes 440 halfway.
    if (glide > 0.0f && _t < glide) hz = from * std::pow(to / from, _t / glide);
    if (vibratoDepth != 0.0f)
        hz *= std::exp2(vibratoDepth / 12.0f * std::sin(2.0f * std::numbers::pi_v<float> * vibratoRate * _t));
    return hz;
}

}  // namespace orchard
