/*
 * Forwards the public calls to Impl, which holds Bullet's world, so that users of the header need
 * no Bullet types. Only the layer mask is worked out here, from the scene's layer names, and the
 * counts are read straight from the registry and Bullet's world.
 */
#include "platform/physics/physics_world.h"

#include <btBulletDynamicsCommon.h>

#include "platform/physics/physics_world_impl.h"
#include "platform/scene/scene.h"

namespace orchard {

PhysicsWorld::PhysicsWorld(Scene& _scene) : scene(&_scene), impl(std::make_unique<Impl>(_scene)) {}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::FixedStep(float _step) {
    // Written as a negation so that a NaN step is refused along with zero and negative ones.
    if (!(_step > 0.0f)) return;
    impl->FixedStep(_step);
}

std::optional<RaycastHit> PhysicsWorld::Raycast(const Vec3& _origin, const Vec3& _direction, float _maxDistance,
                                                LayerMask _mask) const {
    return impl->Raycast(_origin, _direction, _maxDistance, _mask);
}

LayerMask PhysicsWorld::Mask(std::initializer_list<const char*> _layerNames) const {
    LayerMask mask{0};
    for (const char* name : _layerNames) {
        if (!name) continue;
        int layer = scene->LayerIndex(name);
        // Bits are joined with OR, so a name given twice changes nothing.
        mask.bits |= physics::LayerTable::Bit(layer);
    }
    return mask;
}

void PhysicsWorld::SetGravity(const Vec3& _g) { impl->SetGravity(_g); }

Vec3 PhysicsWorld::Gravity() const { return impl->gravity; }

size_t PhysicsWorld::BodyCount() const { return impl->registry.Bodies().size(); }
size_t PhysicsWorld::ColliderCount() const { return impl->registry.Colliders().size(); }
size_t PhysicsWorld::WorldObjectCount() const { return size_t(impl->world->getNumCollisionObjects()); }

}  // namespace orchard
