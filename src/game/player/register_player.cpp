/*
 * Ties the player's controller type to its text name in the given registry.
 */
#include "game/game_components.h"
#include "game/player/stickman_controller.h"
#include "platform/scene/component_registry.h"

namespace orchard {

void RegisterPlayerComponents(ComponentRegistry& _registry) {
    _registry.Add<StickmanController>("StickmanController");
}

}  // namespace orchard
