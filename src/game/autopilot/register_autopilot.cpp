/*
 * Registers the Autopilot component with the component registry under the name "Autopilot".
 */
#include "game/autopilot/autopilot.h"
#include "game/core/game_components.h"
#include "platform/scene/component_registry.h"

namespace orchard {

void RegisterAutopilotComponents(ComponentRegistry& _registry) { _registry.Add<Autopilot>("Autopilot"); }

}  // namespace orchard
