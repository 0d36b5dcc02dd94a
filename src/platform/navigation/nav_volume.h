#pragma once

#include "platform/core/vec3.h"

namespace orchard {

// A carved volume in world space, as the tile cache takes it. Already grown by
// the agent radius and stretched down by the agent height.
struct NavVolume {
    enum class Kind { CYLINDER, BOX, ORIENTED_BOX };
    Kind kind = Kind::BOX;
    // CYLINDER: centre of the base; BOX and ORIENTED_BOX: centre.
    Vec3 center;
    // BOX and ORIENTED_BOX: half extents along the (turned) axes;
    // CYLINDER: (radius, height, radius).
    Vec3 half;
    float yaw = 0.0f;  // ORIENTED_BOX: radians; local +z turns towards +x

    // The box the tile cache uses to find the tiles a volume touches.
    void Bounds(Vec3& _min, Vec3& _max) const;
    // Equal within _eps in every value (a refresh leaves an unmoved obstacle alone).
    bool Near(const NavVolume& _o, float _eps = 1e-4f) const;
};

}  // namespace orchard
