/*
 * Scales each stereo frame by one gain that carries over between calls, so a stream's blocks must
 * go through the same limiter in order.
 */
#include "platform/audio/limiter.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_format.h"

namespace orchard {

Limiter::Limiter(float _ceiling, float _release)
    : ceiling(_ceiling), recover(1.0f - std::exp(-1.0f / (_release * kAudioRate))) {}

void Limiter::Process(float* _stereo, size_t _frames) {
    for (size_t i = 0; i < _frames; ++i) {
        float* f = _stereo + 2 * i;
        float peak = std::max(std::fabs(f[0]), std::fabs(f[1]));
        gain += (1.0f - gain) * recover;
        // With a ceiling of 0.84, a peak of 1.68 halves the gain.
        if (peak * gain > ceiling) gain = ceiling / peak;
        f[0] = std::clamp(f[0] * gain, -ceiling, ceiling);
        f[1] = std::clamp(f[1] * gain, -ceiling, ceiling);
    }
}

}  // namespace orchard
