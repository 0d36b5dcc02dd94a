/*
 * Enters the rendering component types into the caller's registry, each under a string spelled
 * like its class. The string is separate from the C++ name, so renaming a class leaves the
 * registered name as it was.
 */
#include "platform/platform_components.h"
#include "platform/render/blend_shapes.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene/component_registry.h"

namespace orchard {

void RegisterRenderComponents(ComponentRegistry& _registry) {
    _registry.Add<MeshRenderer>("MeshRenderer");
    _registry.Add<SpriteRenderer>("SpriteRenderer");
    _registry.Add<Camera>("Camera");
    _registry.Add<Light>("Light");
    _registry.Add<BlendShapes>("BlendShapes");
    _registry.Add<ParticleSystem>("ParticleSystem");
}

}  // namespace orchard
