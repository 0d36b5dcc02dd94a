#pragma once

#include "platform/core/vec3.h"

namespace orchard {

class Collider;
class GameObject;

// A collision-enter notice: the other collider, its object and its layer.
struct Collision {
    Collider* other = nullptr;
    GameObject* otherObject = nullptr;
    int otherLayer = 0;
    Vec3 point;
};

}  // namespace orchard
