#pragma once

namespace orchard {

enum class Ease { LINEAR, OUT_QUAD, IN_OUT_QUAD, OUT_CUBIC, IN_OUT_SINE, OUT_BACK };

// Eased progress for linear progress _t in [0, 1].
float Evaluate(Ease _ease, float _t);

}  // namespace orchard
