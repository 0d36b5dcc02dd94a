#include "game/core/game_components.h"
#include "platform/scene/component_registry.h"

namespace orchard {

void RegisterSalesComponents(ComponentRegistry& /*_registry*/) {}

}  // namespace orchard
