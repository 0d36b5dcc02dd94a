/*
 * Adds IntegrationHandler to the component registry under a text key equal to its class name.
 */
#include "game/game_components.h"
#include "game/reporting/integration_handler.h"
#include "platform/scene/component_registry.h"

namespace orchard {

void RegisterReportingComponents(ComponentRegistry& _registry) {
    _registry.Add<IntegrationHandler>("IntegrationHandler");
}

}  // namespace orchard
