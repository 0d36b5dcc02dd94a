#include "platform/physics/physics_world.h"

#include <chrono>

#include <btBulletDynamicsCommon.h>

#include "platform/physics/physics_world_impl.h"
#include "platform/scene/scene.h"

namespace orchard {

PhysicsWorld::PhysicsWorld(Scene& _scene) : scene(&_scene), impl(std::make_unique<Impl>(_scene)) {}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::FixedStep(float _step) {
    if (!(_step > 0.0f)) return;
    using Clock = std::chrono::steady_clock;
    auto t0 = Clock::now();
    impl->Sync(true, _step);
    auto t1 = Clock::now();
    impl->hookSeconds = 0.0;
    impl->Step(_step);
    auto t2 = Clock::now();
    impl->GatherContacts();
    auto t3 = Clock::now();
    impl->Dispatch(_step);
    auto t4 = Clock::now();
    impl->WriteBack();
    impl->UpdateSettling(_step);
    auto t5 = Clock::now();
    auto seconds = [](Clock::duration _d) { return std::chrono::duration<double>(_d).count(); };
    // Notices run game code: not ours, not Bullet's.
    impl->timings.ours += seconds(t1 - t0) + seconds(t3 - t2) + seconds(t5 - t4) + impl->hookSeconds;
    impl->timings.bullet += seconds(t2 - t1) - impl->hookSeconds;
    ++impl->timings.steps;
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
        mask.bits |= physics::LayerTable::Bit(layer);
    }
    return mask;
}

void PhysicsWorld::SetGravity(const Vec3& _g) { impl->SetGravity(_g); }

Vec3 PhysicsWorld::Gravity() const { return impl->gravity; }

size_t PhysicsWorld::BodyCount() const { return impl->bodies.size(); }
size_t PhysicsWorld::ColliderCount() const { return impl->colliders.size(); }
size_t PhysicsWorld::WorldObjectCount() const { return size_t(impl->world->getNumCollisionObjects()); }

}  // namespace orchard
