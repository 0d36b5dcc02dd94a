#pragma once

#include "platform/core/vec3.h"

namespace orchard {

// A unit quaternion rotation. Euler angles are degrees applied about the world
// axes in the order z, x, y; a positive rotation about y turns +z towards +x.
struct Quat {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quat() = default;
    constexpr Quat(float _x, float _y, float _z, float _w) : x(_x), y(_y), z(_z), w(_w) {}

    static constexpr Quat Identity() { return {0, 0, 0, 1}; }
    static Quat AngleAxis(float _degrees, const Vec3& _axis);
    static Quat FromEuler(const Vec3& _degrees);
    // The rotation whose forward (+z) is _forward and whose up leans to _up.
    static Quat LookRotation(const Vec3& _forward, const Vec3& _up = Vec3::Up());

    Vec3 ToEuler() const;  // degrees, each in (-180, 180]
    Quat Inverse() const { return {-x, -y, -z, w}; }
    Quat Normalized() const;

    Quat operator*(const Quat& _o) const;
    Vec3 operator*(const Vec3& _v) const;
    constexpr bool operator==(const Quat&) const = default;

    Vec3 Forward() const { return *this * Vec3::Forward(); }
    Vec3 Right() const { return *this * Vec3::Right(); }
    Vec3 Up() const { return *this * Vec3::Up(); }
};

// Angle between two rotations, degrees, 0 to 180.
float Angle(const Quat& _a, const Quat& _b);
Quat Slerp(const Quat& _a, const Quat& _b, float _t);
// Turns _from towards _to by at most _maxDegrees; _to itself when closer.
Quat RotateTowards(const Quat& _from, const Quat& _to, float _maxDegrees);

}  // namespace orchard
