#include "platform/platform_components.h"
#include "platform/scene/component_registry.h"

namespace orchard {

void RegisterNavigationComponents(ComponentRegistry& /*_registry*/) {}

}  // namespace orchard
