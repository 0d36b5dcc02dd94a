#pragma once

#include <vector>

#include "platform/core/quat.h"
#include "platform/core/vec3.h"
#include "platform/physics/box_query.h"
#include "platform/physics/layer_mask.h"

namespace orchard {

class Collider;
class PhysicsWorld;

// Moves a box that the game places directly (a driven vehicle) among the
// solids of some layers, on the horizontal plane: a move stops a skin short of
// the first solid in its way and goes on along that solid's face, and an
// overlap is undone along the shortest way out. The box is given in its
// object's space (centre offset and half extents, scale applied); positions
// and rotations are the object's, world. Heights are left as they are.
// Moves sweep the box with its upright edges rounded off (grown just enough
// to still hold the box's corners), so that a solid's corner met by the box's
// corner turns it aside instead of stopping it dead.
class SlideMover {
public:
    static constexpr float kSkin = 0.04f;      // units kept between the box and a solid it stops at (more than kSafety)
    static constexpr float kRounding = 0.3f;   // units, radius of the swept box's rounded edges
    // Units by which overlaps are looked for around the box: the physics library's
    // depths between boxes can fall short by a couple of centimetres.
    static constexpr float kSafety = 0.03f;

    SlideMover() = default;
    SlideMover(const PhysicsWorld& _world, const Vec3& _center, const Vec3& _halfExtents, LayerMask _mask);
    bool Ready() const { return world != nullptr; }

    // The solids that the box, grown by kSafety, overlaps by more than _tolerance units.
    std::vector<BoxOverlap> Overlaps(const Vec3& _position, const Quat& _rotation, float _tolerance = 0.005f) const;
    // Where the object ends when moved by the horizontal part of _delta;
    // solids in _passThrough are not in the way.
    Vec3 Slide(const Vec3& _position, const Quat& _rotation, const Vec3& _delta,
               const std::vector<const Collider*>& _passThrough = {}) const;
    // The object moved horizontally out of the solids it overlaps (but those in
    // _ignore), by at most _maxDistance units in all; deepest overlap first.
    Vec3 PushOut(const Vec3& _position, const Quat& _rotation, float _maxDistance,
                 const std::vector<const Collider*>& _ignore = {}) const;

private:
    Vec3 BoxCentre(const Vec3& _position, const Quat& _rotation) const { return _position + _rotation * center; }

    const PhysicsWorld* world = nullptr;
    Vec3 center;
    Vec3 halfExtents;
    Vec3 swept;             // half extents of the rounded box that moves sweep
    float rounding = 0.0f;  // units
    LayerMask mask{0};
};

}  // namespace orchard
