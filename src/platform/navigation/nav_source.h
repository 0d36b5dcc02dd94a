#pragma once

#include "platform/core/vec3.h"
#include "platform/scene/component.h"

namespace orchard {

// Marks its object as walkable ground for the navigation mesh. The shape is a
// box (or, with a zero height, a flat rectangle facing the object's up) in the
// object's local space, moved, turned and scaled with it.
class NavSource : public Component {
public:
    void Fields(FieldVisitor& _v) override;

    // When set and the object carries a solid (non-trigger) BoxCollider or
    // PlaneCollider, that collider's centre and size replace the two below.
    bool fromCollider = true;
    Vec3 center;
    Vec3 size{10, 0, 10};
};

}  // namespace orchard
