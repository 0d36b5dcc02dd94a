#pragma once

#include <cstdint>

#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

class btCollisionObject;

namespace orchard::physics {

// What the user pointer of every Bullet collision object of ours points at:
// either a rigid body (its solid colliders form its shape) or a collider's own
// object (a static collider or a trigger).
struct ObjectInfo {
    Rigidbody::Body* body = nullptr;           // the body, or the body a trigger belongs to
    Collider::ShapeState* collider = nullptr;  // an own object's collider; null on a body
    uint32_t layers = 0;                       // layer bits of the colliders in this object
    uint32_t touches = 0;                      // layers that at least one of them touches
    bool trigger = false;
    bool dynamic = false;                      // a body that the simulation moves
};

// The collider that a contact point or a ray hit names on _object (_childIndex:
// the child of a body's compound shape, -1 for none), or null.
Collider::ShapeState* ColliderOf(const btCollisionObject* _object, int _childIndex);

}  // namespace orchard::physics
