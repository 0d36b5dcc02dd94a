/*
 * Answers two questions about an oriented box: what stops it along a straight motion, and what it
 * overlaps where it stands. Both queries first sync the world for the layers asked about, then run
 * a Bullet test with a callback that picks the results. Each callback filters twice, by whole
 * object before the narrow test and by single collider on each result, because one body can hold
 * solids on several layers.
 */
#include "platform/physics/physics_world_impl.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "platform/physics/bullet_convert.h"
#include "platform/physics/object_info.h"
#include "platform/physics/shape_state.h"

namespace orchard {

using physics::LayerTable;
using physics::ObjectInfo;
using physics::ToBt;
using physics::ToVec3;
using State = Collider::ShapeState;

namespace {

constexpr float kMinHalfExtent = 0.005f;  // units; Bullet's box needs room for its margin
constexpr float kMaxMargin = 0.04f;       // units, Bullet's default convex margin

bool Wanted(const btCollisionObject* _o, uint32_t _mask) {
    auto* info = _o ? static_cast<const ObjectInfo*>(_o->getUserPointer()) : nullptr;
    return info && !info->trigger && (info->layers & _mask) != 0;
}

// The query box as a Bullet shape; its margin lies inside the half extents.
struct QueryBox {
    // The margin rounds the box's edges. With a smallest half extent of 0.02 and no rounding it is
    // min(0.01, 0.04) = 0.01; with 0.5 it is 0.04. A larger _rounding replaces it, up to 0.9 of
    // the smallest half extent.
    QueryBox(const Vec3& _half, float _rounding = 0.0f)
        : shape(btVector3(std::max(_half.x, kMinHalfExtent), std::max(_half.y, kMinHalfExtent),
                          std::max(_half.z, kMinHalfExtent))) {
        const float smallest = std::min({_half.x, _half.y, _half.z});
        shape.setMargin(std::clamp(std::max(_rounding, std::min(0.5f * smallest, kMaxMargin)), 0.001f, 0.9f * smallest));
    }
    btBoxShape shape;
};

struct SweepCallback final : btCollisionWorld::ConvexResultCallback {
    SweepCallback(uint32_t _mask, const btVector3& _motion,
                  const std::vector<const Collider*>& _skip)
        : mask(_mask), motion(_motion), skip(&_skip) {}

    bool needsCollision(btBroadphaseProxy* _proxy) const override {
        return Wanted(static_cast<btCollisionObject*>(_proxy->m_clientObject), mask);
    }
    // Returning the closest fraction unchanged rejects a contact: the sweep goes on as if it had
    // not been found, so something behind it can still be the hit.
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& _r, bool _normalInWorldSpace) override {
        // For a compound shape Bullet puts the child's index in m_triangleIndex; without shape
        // info there is no child to name.
        int child = _r.m_localShapeInfo ? _r.m_localShapeInfo->m_triangleIndex : -1;
        State* c = physics::ColliderOf(_r.m_hitCollisionObject, child);
        // A body's layer bits are the union over its solids. A body with solids on layers 3 and 5
        // passes needsCollision for a query on 3, but a hit on its layer 5 solid must not count.
        if (!c || c->trigger || !(LayerTable::Bit(c->layer) & mask)) return m_closestHitFraction;
        // Skipping goes by collider, so other solids of the same body can still stop the box.
        if (std::find(skip->begin(), skip->end(), c->collider) != skip->end()) return m_closestHitFraction;
        btVector3 n = _normalInWorldSpace ? _r.m_hitNormalLocal
                                          : _r.m_hitCollisionObject->getWorldTransform().getBasis() * _r.m_hitNormalLocal;
        if (n.length2() < 1e-12f) return m_closestHitFraction;
        n.normalize();
        // A contact that the motion leaves or only slides along holds nothing back.
        if (n.dot(motion) > -1e-4f * motion.length()) return m_closestHitFraction;
        if (_r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = _r.m_hitFraction;
        hit = c;
        normal = n;
        return _r.m_hitFraction;
    }

    uint32_t mask;
    btVector3 motion;
    const std::vector<const Collider*>* skip;
    State* hit = nullptr;
    btVector3 normal{0, 0, 0};
};

struct OverlapCallback final : btCollisionWorld::ContactResultCallback {
    OverlapCallback(uint32_t _mask, const btCollisionObject& _self, float _tolerance)
        : mask(_mask), self(&_self), tolerance(_tolerance) {}

    bool needsCollision(btBroadphaseProxy* _proxy) const override {
        auto* o = static_cast<btCollisionObject*>(_proxy->m_clientObject);
        return o == self || Wanted(o, mask);
    }
    btScalar addSingleResult(btManifoldPoint& _p, const btCollisionObjectWrapper* _a, int /*_partA*/, int _indexA,
                             const btCollisionObjectWrapper* _b, int /*_partB*/, int _indexB) override {
        // Bullet's distance is negative in penetration: -0.02 is a depth of 0.02.
        const float depth = -float(_p.getDistance());
        if (!(depth > tolerance)) return 0;
        const bool selfIsA = _a->getCollisionObject() == self;
        const btCollisionObjectWrapper* other = selfIsA ? _b : _a;
        State* c = physics::ColliderOf(other->getCollisionObject(), selfIsA ? _indexB : _indexA);
        if (!c || c->trigger || !(LayerTable::Bit(c->layer) & mask)) return 0;
        // The normal points from B to A: out of the other shape when the box is A.
        Vec3 n = ToVec3(selfIsA ? _p.m_normalWorldOnB : -_p.m_normalWorldOnB);
        if (n.SqrLength() < 1e-12f) return 0;
        n = n.Normalized();
        // Each collider keeps one entry, its deepest point. Depths of 0.01, 0.03 and 0.02 on one
        // collider leave 0.03 with the normal of that point.
        for (BoxOverlap& o : found) {
            if (o.collider != c->collider) continue;
            if (depth > o.depth) o = {n, depth, c->collider};
            return 0;
        }
        found.push_back({n, depth, c->collider});
        return 0;
    }

    uint32_t mask;
    const btCollisionObject* self;
    float tolerance;
    std::vector<BoxOverlap> found;
};

}  // namespace

std::optional<BoxCastHit> PhysicsWorld::BoxCast(const Vec3& _center, const Vec3& _halfExtents, const Quat& _rotation,
                                                const Vec3& _motion, LayerMask _mask,
                                                const std::vector<const Collider*>& _skip, float _rounding) const {
    const float length = _motion.Length();
    // Written as a negated comparison so that NaN is turned away too. A motion this short has no
    // usable direction, and an infinite one has no end point.
    if (!(length > 1e-7f) || !std::isfinite(length)) return std::nullopt;
    // With false this is a query sync: no step is counted and the replay clock stays where it is.
    impl->Sync(false, impl->fixedStep, _mask.bits);
    QueryBox box(_halfExtents, _rounding);
    const btQuaternion q = ToBt(_rotation);
    const btTransform from(q, ToBt(_center));
    const btTransform to(q, ToBt(_center + _motion));
    SweepCallback sweep(_mask.bits, ToBt(_motion), _skip);
    impl->world->convexSweepTest(&box.shape, from, to, sweep);
    if (!sweep.hit) return std::nullopt;
    BoxCastHit hit;
    // The fraction is a share of the whole motion: 0.25 of a motion 2 units long is a distance of
    // 0.5.
    hit.distance = float(sweep.m_closestHitFraction) * length;
    hit.normal = ToVec3(sweep.normal);
    hit.collider = sweep.hit->collider;
    return hit;
}

std::vector<BoxOverlap> PhysicsWorld::BoxOverlaps(const Vec3& _center, const Vec3& _halfExtents, const Quat& _rotation,
                                                  LayerMask _mask, float _tolerance) const {
    impl->Sync(false, impl->fixedStep, _mask.bits);
    QueryBox box(_halfExtents);
    // The probe is never added to the world; it only lends its shape and pose to the test, so it
    // and the box can live on the stack.
    btCollisionObject probe;
    probe.setCollisionShape(&box.shape);
    probe.setWorldTransform(btTransform(ToBt(_rotation), ToBt(_center)));
    // A negative tolerance counts as zero, so contacts that merely touch are still left out.
    OverlapCallback overlap(_mask.bits, probe, std::max(_tolerance, 0.0f));
    impl->world->contactTest(&probe, overlap);
    return std::move(overlap.found);
}

}  // namespace orchard
