#pragma once

#include <cstdint>

#include "platform/scene/field_ref.h"

namespace orchard {

// Where the player is in the onboarding: the drag hint, the six steps of the
// loop in order, then DONE (the guide only points at purchases the wallet can pay).
enum class GuideStep : int32_t { DRAG, HARVEST, FEED, PICK_UP, DELIVER, COLLECT, BUILD, DONE };

}  // namespace orchard

ORCHARD_ENUM(orchard::GuideStep, "DRAG", "HARVEST", "FEED", "PICK_UP", "DELIVER", "COLLECT", "BUILD", "DONE");
