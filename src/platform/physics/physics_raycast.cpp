/*
 * Casts a ray and returns the nearest solid collider on the layers asked for. Raycast checks its
 * input, syncs those layers and lets Bullet walk the ray; the callback keeps the closest accepted
 * hit, from which distance, point and normal are worked out. Triggers are never hit.
 */
#include "platform/physics/physics_world_impl.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "platform/physics/body_state.h"
#include "platform/physics/bullet_convert.h"
#include "platform/physics/physics_helpers.h"
#include "platform/physics/physics_tuning.h"
#include "platform/physics/shape_state.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"

namespace orchard {

using physics::LayerTable;
using physics::ObjectInfo;
using physics::ToBt;
using physics::ToVec3;
using State = Collider::ShapeState;

namespace {

struct RayCallback final : btCollisionWorld::RayResultCallback {
    explicit RayCallback(uint32_t _mask) : mask(_mask) {}

    bool needsCollision(btBroadphaseProxy* _proxy) const override {
        auto* o = static_cast<btCollisionObject*>(_proxy->m_clientObject);
        auto* info = o ? static_cast<const ObjectInfo*>(o->getUserPointer()) : nullptr;
        return info && !info->trigger && (info->layers & mask) != 0;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& _r, bool _normalInWorldSpace) override {
        int child = _r.m_localShapeInfo ? _r.m_localShapeInfo->m_triangleIndex : -1;
        State* c = physics::ColliderOf(_r.m_collisionObject, child);
        // needsCollision saw only the layers of the whole object; a body's solids can differ, so
        // the child that was hit is checked again. A rejected hit leaves the closest fraction as
        // it was.
        if (!c || c->trigger || !(LayerTable::Bit(c->layer) & mask)) return m_closestHitFraction;
        if (_r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = _r.m_hitFraction;
        m_collisionObject = _r.m_collisionObject;
        hit = c;
        normal = _normalInWorldSpace ? _r.m_hitNormalLocal
                                     : _r.m_collisionObject->getWorldTransform().getBasis() * _r.m_hitNormalLocal;
        return _r.m_hitFraction;
    }

    uint32_t mask;
    State* hit = nullptr;
    btVector3 normal{0, 0, 0};
};

}  // namespace

std::optional<RaycastHit> PhysicsWorld::Impl::Raycast(const Vec3& _origin, const Vec3& _direction, float _maxDistance,
                                                      LayerMask _mask) {
    float length = _direction.Length();
    // The negated comparisons also turn away NaN.
    if (!(length > 1e-12f) || !(_maxDistance > 0.0f) || !std::isfinite(length)) return std::nullopt;
    // Bullet needs a finite end point, so an unlimited ray ends after 100000 units.
    float reach = std::isfinite(_maxDistance) ? _maxDistance : 1e5f;
    Sync(false, fixedStep, _mask.bits);
    Vec3 dir = _direction / length;
    btVector3 from = ToBt(_origin);
    btVector3 to = ToBt(_origin + dir * reach);
    RayCallback ray(_mask.bits);
    world->rayTest(from, to, ray);
    if (!ray.hit) return std::nullopt;
    RaycastHit hit;
    // The direction was normalised, so distance is in units whatever its length. Direction (0, 0,
    // 2) with a reach of 10 and a fraction of 0.3 gives 3.
    hit.distance = ray.m_closestHitFraction * reach;
    hit.point = _origin + dir * hit.distance;
    hit.normal = ToVec3(ray.normal.normalized());
    hit.collider = ray.hit->collider;
    return hit;
}

}  // namespace orchard
