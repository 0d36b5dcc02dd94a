#include "game/core/game_components.h"
#include "platform/scene/component_registry.h"

namespace orchard {

void RegisterProcessingComponents(ComponentRegistry& /*_registry*/) {}

}  // namespace orchard
