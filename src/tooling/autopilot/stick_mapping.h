#pragma once

#include "platform/core/vec2.h"
#include "platform/core/vec3.h"

namespace orchard::autopilot {

// The vehicle turns the stick by 45 degrees about y: stick (x, y) drives towards
// world (x cos45 + y sin45, 0, -x sin45 + y cos45). Both directions are unit
// length or zero; the turn keeps lengths.
inline constexpr float kStickTurnCos = 0.70710678f;  // cos 45 = sin 45

// The world direction (horizontal) that a stick direction drives towards.
inline Vec3 WorldForStick(Vec2 _stick) {
    return {kStickTurnCos * (_stick.x + _stick.y), 0.0f, kStickTurnCos * (_stick.y - _stick.x)};
}

// The stick direction that drives towards the horizontal part of _world: the
// inverse turn, x = cos45 (wx - wz), y = cos45 (wx + wz).
inline Vec2 StickForWorld(const Vec3& _world) {
    return {kStickTurnCos * (_world.x - _world.z), kStickTurnCos * (_world.x + _world.z)};
}

}  // namespace orchard::autopilot
