#include "game/core/game_components.h"
#include "platform/scene/component_registry.h"

namespace orchard {

// Registration follows as soon as the player and physics implementations link.
void RegisterProcessingComponents(ComponentRegistry& /*_registry*/) {}

}  // namespace orchard
