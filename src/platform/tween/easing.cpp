/*
 * Each curve is one closed formula on progress clamped to 0..1, and each starts at 0 and ends at
 * 1.
 */
#include "platform/tween/easing.h"

#include <algorithm>
#include <cmath>

namespace orchard {

float Evaluate(Ease _ease, float _t) {
    float t = std::clamp(_t, 0.0f, 1.0f);
    switch (_ease) {
        case Ease::LINEAR: return t;
        case Ease::OUT_QUAD: return 1.0f - (1.0f - t) * (1.0f - t);
        case Ease::IN_OUT_QUAD: return t < 0.5f ? 2.0f * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 2.0f) * 0.5f;
        case Ease::OUT_CUBIC: return 1.0f - std::pow(1.0f - t, 3.0f);
        case Ease::IN_OUT_SINE: return -(std::cos(3.14159265f * t) - 1.0f) * 0.5f;
        // Overshoots before settling: t = 0.5 gives 1 - 0.338 + 0.425 = 1.088, so setters can
        // receive values beyond the target.
        case Ease::OUT_BACK: {
            const float c1 = 1.70158f, c3 = c1 + 1.0f;
            return 1.0f + c3 * std::pow(t - 1.0f, 3.0f) + c1 * std::pow(t - 1.0f, 2.0f);
        }
    }
    return t;
}

}  // namespace orchard
