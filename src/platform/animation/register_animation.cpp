/*
 * Enters the Animator type in the given component registry under the name "Animator".
 */
#include "platform/animation/animator.h"
#include "platform/platform_components.h"
#include "platform/scene/component_registry.h"

namespace orchard {

void RegisterAnimationComponents(ComponentRegistry& _registry) { _registry.Add<Animator>("Animator"); }

}  // namespace orchard
