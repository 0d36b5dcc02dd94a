/*
 * Hands one registry to each facility's function in turn; a new facility folder needs its call
 * added here.
 */
#include "platform/platform_components.h"

namespace orchard {

void RegisterPlatformComponents(ComponentRegistry& _registry) {
    RegisterPhysicsComponents(_registry);
    RegisterNavigationComponents(_registry);
    RegisterRenderComponents(_registry);
    RegisterScreenUiComponents(_registry);
    RegisterAnimationComponents(_registry);
}

}  // namespace orchard
