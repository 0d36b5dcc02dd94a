#pragma once

#include <cstdint>

#include "platform/core/vec3.h"
#include "platform/scene/component.h"
#include "platform/scene/field_ref.h"

namespace orchard {

enum class NavObstacleShape : int32_t { BOX = 0, CYLINDER = 1 };

// Carves its volume out of the navigation mesh at the next build or refresh.
// The volume is in the object's local space, moved, turned (about y) and scaled
// with it; the mesh keeps agents a radius away from it and treats it as
// reaching down an agent's height, so a building lifted during its bounce
// still blocks the ground beneath it.
class NavObstacle : public Component {
public:
    void Fields(FieldVisitor& _v) override;

    NavObstacleShape shape = NavObstacleShape::BOX;
    // When set and the object carries a solid (non-trigger) BoxCollider for a
    // BOX, or CylinderCollider for a CYLINDER, that collider gives the volume.
    bool fromCollider = true;
    Vec3 center;
    Vec3 size = Vec3::One();  // BOX: full size along the local axes
    float radius = 0.5f;      // CYLINDER: about the local y axis through center
    float height = 1.0f;      // CYLINDER: end to end, centred on center
};

}  // namespace orchard

ORCHARD_ENUM(orchard::NavObstacleShape, "BOX", "CYLINDER");
