#pragma once

#include "platform/core/vec3.h"

namespace orchard {

class Collider;

// The first solid that a box moved along a straight line meets.
struct BoxCastHit {
    float distance = 0.0f;  // units travelled along the motion before the box touches it
    Vec3 normal;            // unit, world; points out of the solid, against the motion
    Collider* collider = nullptr;
};

// A solid that a box overlaps.
struct BoxOverlap {
    Vec3 normal;         // unit, world; the way out of the solid for the box
    float depth = 0.0f;  // units the box must move along normal to touch it only
    Collider* collider = nullptr;
};

}  // namespace orchard
