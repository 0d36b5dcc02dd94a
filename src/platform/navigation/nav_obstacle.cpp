/*
 * Hands the obstacle's shape settings to a field visitor, each under its member's own name.
 */
#include "platform/navigation/nav_obstacle.h"

namespace orchard {

void NavObstacle::Fields(FieldVisitor& _v) {
    _v.Data("shape", shape);
    _v.Data("fromCollider", fromCollider);
    _v.Data("center", center);
    _v.Data("size", size);
    _v.Data("radius", radius);
    _v.Data("height", height);
}

}  // namespace orchard
