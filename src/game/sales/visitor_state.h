#pragma once

#include <cstdint>

#include "platform/scene/field_ref.h"

namespace orchard {

// A visitor's state: walking to its queue place, standing in the queue,
// served and cheering, walking away.
enum class VisitorState : int32_t { ARRIVED = 0, WAITING = 1, JOY = 2, AWAY = 3 };

}  // namespace orchard

ORCHARD_ENUM(orchard::VisitorState, "ARRIVED", "WAITING", "JOY", "AWAY");
