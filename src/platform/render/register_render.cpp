#include "platform/platform_components.h"
#include "platform/scene/component_registry.h"

namespace orchard {

void RegisterRenderComponents(ComponentRegistry& /*_registry*/) {}

}  // namespace orchard
