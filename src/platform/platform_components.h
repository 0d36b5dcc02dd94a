#pragma once

namespace orchard {

class ComponentRegistry;

// Registers every platform component (colliders, renderers, labels, ...) under
// its scene-file name.
void RegisterPlatformComponents(ComponentRegistry& _registry);

// One per facility folder.
void RegisterPhysicsComponents(ComponentRegistry& _registry);
void RegisterNavigationComponents(ComponentRegistry& _registry);
void RegisterRenderComponents(ComponentRegistry& _registry);
void RegisterScreenUiComponents(ComponentRegistry& _registry);
void RegisterAnimationComponents(ComponentRegistry& _registry);

}  // namespace orchard
