#pragma once

#include <cstdint>

#include "platform/scene/field_ref.h"

namespace orchard {

// The kind of a finished product; its value also indexes per-kind picture lists.
enum class ItemType : int32_t { SMOOTHIE = 0, ICECREAM = 1 };

}  // namespace orchard

ORCHARD_ENUM(orchard::ItemType, "SMOOTHIE", "ICECREAM");
