#pragma once

#include <cstdint>

#include "platform/scene/field_ref.h"

namespace orchard {

// What a worker is doing: standing and waiting to decide, walking to a product,
// or walking to (or standing at) a stall to hand products over.
enum class WorkerStates : int32_t { IDLE = 0, TAKING = 1, GIVING = 2 };

}  // namespace orchard

ORCHARD_ENUM(orchard::WorkerStates, "IDLE", "TAKING", "GIVING");
