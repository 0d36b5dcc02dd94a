/*
 * Small pose and transform calculations for the physics code. Two comparisons tell whether motions
 * or placements agree within rounding, SweepOf estimates how far a moving body reaches, and the
 * others place a collider or body in the hierarchy.
 */
#include "platform/physics/physics_helpers.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "platform/physics/body_state.h"
#include "platform/physics/bullet_convert.h"
#include "platform/physics/shape_state.h"
#include "platform/scene/game_object.h"

namespace orchard::physics {

using State = Collider::ShapeState;

// Two bodies carried by the same parent get the same share (up to rounding).
bool SameMotion(const Pose& _a, const Pose& _b) {
    if ((_a.position - _b.position).SqrLength() > 1e-8f) return false;
    const Quat& p = _a.rotation;
    const Quat& q = _b.rotation;
    // A quaternion and its negative are the same rotation, so the difference is taken for both
    // signs and the smaller one counts.
    float same = (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z) + (p.w - q.w) * (p.w - q.w);
    float flip = (p.x + q.x) * (p.x + q.x) + (p.y + q.y) * (p.y + q.y) + (p.z + q.z) * (p.z + q.z) + (p.w + q.w) * (p.w + q.w);
    return std::min(same, flip) < 1e-10f;
}

bool SamePose(const Pose& _a, const Pose& _b) {
    if (!ApproxEqual(_a.position, _b.position)) return false;
    float dot = _a.rotation.x * _b.rotation.x + _a.rotation.y * _b.rotation.y + _a.rotation.z * _b.rotation.z +
                _a.rotation.w * _b.rotation.w;
    return std::abs(dot) > 1.0f - 1e-7f;
}

float SweepOf(const btRigidBody& _body, const Pose& _motion) {
    btVector3 lo, hi;
    _body.getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
    // Half the diagonal of the shape's local box stands in for the body's radius.
    float radius = static_cast<float>(((hi - lo) * 0.5f).length());
    Vec3 c = ToVec3(_body.getCenterOfMassPosition());
    float travel = (_motion.rotation * c + _motion.position - c).Length();
    float w = std::clamp(std::abs(_motion.rotation.w), 0.0f, 1.0f);
    // For a turn of 60 degrees w is 0.866, so the chord is 1: a point one radius from the axis
    // moves one radius. This is added to the travel of the centre.
    float chord = 2.0f * std::sqrt(std::max(0.0f, 1.0f - w * w));  // 2 sin(angle / 2)
    return travel + chord * radius;
}

int DepthOf(const Transform& _t) {
    int depth = 0;
    for (const Transform* p = _t.Parent(); p; p = p->Parent()) ++depth;
    return depth;
}

// The pose of a solid relative to its body's object.
Pose RelativePose(const State& _c) {
    // On the body's own object the two rotations are equal, so only the scaled centre and the
    // shift remain.
    if (&_c.body->Owner() == &_c.collider->Owner())
        return {_c.center.Scaled(_c.params.scale) + _c.shift, Quat::Identity()};
    return _c.PoseRelativeTo(_c.body->ObjectPose());
}

}  // namespace orchard::physics
