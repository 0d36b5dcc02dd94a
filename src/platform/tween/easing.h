#pragma once

#include "platform/scene/field_ref.h"

namespace orchard {

enum class Ease : int32_t { LINEAR, OUT_QUAD, IN_OUT_QUAD, OUT_CUBIC, IN_OUT_SINE, OUT_BACK };

// Eased progress for linear progress _t in [0, 1].
float Evaluate(Ease _ease, float _t);

}  // namespace orchard

// Names for the scene file's settings.ease and the state dump.
ORCHARD_ENUM(orchard::Ease, "LINEAR", "OUT_QUAD", "IN_OUT_QUAD", "OUT_CUBIC", "IN_OUT_SINE", "OUT_BACK");
