#pragma once

#include <cstdint>

#include "platform/scene/field_ref.h"

namespace orchard {

// What the autopilot is doing: nothing to do, collecting cash at a stall,
// unloading products at a stall, picking products up from a production line,
// feeding slices to a machine, harvesting fruit, paying into a build or
// upgrade zone, or buying on an upgrade panel.
enum class AutopilotGoal : int32_t { IDLE, COLLECT, UNLOAD, PICK_UP, FEED, HARVEST, PAY, SHOP };

}  // namespace orchard

ORCHARD_ENUM(orchard::AutopilotGoal, "IDLE", "COLLECT", "UNLOAD", "PICK_UP", "FEED", "HARVEST", "PAY", "SHOP");
