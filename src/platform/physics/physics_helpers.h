#pragma once

#include "platform/physics/collider.h"
#include "platform/physics/motion.h"
#include "platform/scene/transform.h"

class btRigidBody;

namespace orchard::physics {

// Two bodies carried by the same parent get the same share of motion (up to rounding).
bool SameMotion(const Pose& _a, const Pose& _b);
// Equal placements within float noise.
bool SamePose(const Pose& _a, const Pose& _b);
// How far any point of _body goes under the rigid motion _motion (world), units.
float SweepOf(const btRigidBody& _body, const Pose& _motion);
// Number of ancestors.
int DepthOf(const Transform& _t);
// Where a solid collider sits relative to its body's object, world units.
Pose RelativePose(const Collider::ShapeState& _c);

}  // namespace orchard::physics
