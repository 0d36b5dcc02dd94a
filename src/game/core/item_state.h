#pragma once

#include <cstdint>

#include "platform/scene/field_ref.h"

namespace orchard {

// Where a product is: on a production line, on a carrier's stack, or handed to a stall.
enum class ItemState : int32_t { INACTIVE = 0, CARRIED = 1, PRODUCTION = 2 };

}  // namespace orchard

ORCHARD_ENUM(orchard::ItemState, "INACTIVE", "CARRIED", "PRODUCTION");
