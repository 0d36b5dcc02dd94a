/*
 * Enters the autopilot class in the component registry, so that scenes can name it.
 */
#include "tooling/tooling_components.h"

#include "platform/scene/component_registry.h"
#include "tooling/autopilot/autopilot.h"

namespace orchard {

void RegisterToolingComponents(ComponentRegistry& _registry) { _registry.Add<Autopilot>("Autopilot"); }

}  // namespace orchard
