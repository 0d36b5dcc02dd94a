#pragma once

// Settings of the Bullet world, shared by the physics world and the
// benchmark's raw-Bullet baseline so that both do the same work.
#include "platform/core/vec3.h"

namespace orchard::physics {

// The broadphase's world box (units, around the origin) and its capacity.
// Things outside still collide, only less efficiently.
inline constexpr Vec3 kWorldHalfSize{1000.0f, 500.0f, 1000.0f};
inline constexpr unsigned short kMaxColliders = 16000;

inline constexpr int kSolverIterations = 10;
inline constexpr float kDefaultMargin = 0.04f;          // units; smaller for small shapes
inline constexpr float kMarginFractionOfSize = 0.2f;    // margin at most this share of the smallest half size
inline constexpr float kLinearSleepThreshold = 0.5f;    // units per second
inline constexpr float kAngularSleepThreshold = 0.8f;   // radians per second
inline constexpr float kFriction = 0.6f;
inline constexpr float kRestitution = 0.0f;
// Continuous collision: bodies that move more than this share of their
// smallest half size in one step are swept with a sphere of the second share.
inline constexpr float kCcdThresholdFraction = 0.5f;
inline constexpr float kCcdRadiusFraction = 0.6f;
// Plane colliders are boxes this thick below their surface, so nothing falls through.
inline constexpr float kPlaneThickness = 1.0f;          // units
// A contact counts as begun within this distance (units), and a trigger overlap
// once the shapes overlap; an overlap ends only past the second distance.
inline constexpr float kContactBeginDistance = 0.01f;
inline constexpr float kContactKeepDistance = 0.05f;
inline constexpr float kTriggerEnterDistance = 0.0f;
inline constexpr float kTriggerKeepDistance = 0.01f;
// A dynamic body carried by a kinematic one (a slice in a moving container)
// settles into a kinematic part of it after this long below these speeds
// relative to it; its pile wakes when one of its bodies is taken away.
inline constexpr float kSettleTime = 0.3f;            // seconds
inline constexpr float kSettleLinearSpeed = 0.15f;     // units per second
inline constexpr float kSettleAngularSpeed = 0.5f;     // radians per second
// A settled body touched by one moving faster than this (relative to its own
// carrier) turns dynamic again, so what lands on a pile sinks into it.
inline constexpr float kKnockSpeed = 0.8f;             // units per second
// Smallest size of a shape, units: scaled-down shapes never become degenerate.
inline constexpr float kMinShapeSize = 0.002f;

}  // namespace orchard::physics
