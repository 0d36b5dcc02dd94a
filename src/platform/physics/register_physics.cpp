/*
 * Ties the physics component types to the names the registry knows them by. The names are separate
 * strings, so renaming a class does not change them, while changing a string changes what a lookup
 * must ask for.
 */
#include "platform/physics/collider.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/platform_components.h"
#include "platform/scene/component_registry.h"

namespace orchard {

void RegisterPhysicsComponents(ComponentRegistry& _registry) {
    _registry.Add<Rigidbody>("Rigidbody");
    _registry.Add<BoxCollider>("BoxCollider");
    _registry.Add<SphereCollider>("SphereCollider");
    _registry.Add<CapsuleCollider>("CapsuleCollider");
    _registry.Add<CylinderCollider>("CylinderCollider");
    _registry.Add<PlaneCollider>("PlaneCollider");
    _registry.Add<MeshCollider>("MeshCollider");
}

}  // namespace orchard
