/*
 * Carries the result of a ray cast, with a null collider by default.
 */
#pragma once

#include "platform/core/vec3.h"

namespace orchard {

class Collider;

struct RaycastHit {
    Vec3 point;
    Vec3 normal;
    float distance = 0.0f;
    Collider* collider = nullptr;
};

}  // namespace orchard
