#pragma once

#include <optional>

#include "platform/core/quat.h"
#include "platform/core/vec3.h"

namespace orchard::physics {

// A placement in the world: position and rotation, no scale.
struct Pose {
    Vec3 position;
    Quat rotation;

    // Composition; products of unit quaternions stay unit to float precision,
    // and poses here are rebuilt from transforms every step, so no renormalising.
    Pose operator*(const Pose& _local) const {
        return {position + rotation * _local.position, rotation * _local.rotation};
    }
    Pose Inverse() const {
        Quat inv = rotation.Inverse();
        return {inv * -position, inv};
    }
};

// The velocity field of a rigid motion spread evenly over a step: a screw
// with constant linear and angular velocity. Every point of a rigidly moved
// set of bodies gets the same field, so bodies carried together stay at rest
// relative to each other whatever the size of the turn.
struct Twist {
    Vec3 angular;         // radians per second, world axes
    Vec3 linearAtAnchor;  // units per second of the anchor point
    Vec3 anchor;          // world point

    Vec3 VelocityAt(const Vec3& _point) const { return linearAtAnchor + Cross(angular, _point - anchor); }
};

// Largest motion in one step that still counts as motion (with a push);
// anything larger is a jump to a new place.
inline constexpr float kMaxStepTravel = 2.0f;       // units
inline constexpr float kMaxStepTurnDegrees = 90.0f;  // degrees

// The screw that carries _from onto _to in _seconds, or nothing when the
// motion is a jump (see the limits above) or _seconds is not positive.
std::optional<Twist> TwistBetween(const Pose& _from, const Pose& _to, float _seconds);
// Whether TwistBetween(_from, _to, 1) has no twist: the move is a teleport.
bool IsJump(const Pose& _from, const Pose& _to);

// The velocity field that makes the rigid motion _motion in _seconds (no limits).
Twist ScrewOf(const Pose& _motion, float _seconds);

// The share _fraction (0..1) of the rigid motion _motion along its screw:
// Power(m, a) then Power(m, b) relative to it lands on Power(m, b); Power(m, 1) is m.
Pose Power(const Pose& _motion, float _fraction);

// True when _motion moves nothing (within float noise).
bool IsIdentity(const Pose& _motion);

}  // namespace orchard::physics
