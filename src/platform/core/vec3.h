/*
 * Vector arithmetic on three floats, with the products, distances and interpolation built on the
 * same few operators. Nothing here keeps state, and the functions that need a square root are the
 * ones that are not constexpr. Division and Lerp take their arguments as they come, while
 * Normalized and MoveTowards guard against lengths near zero.
 */
#pragma once

#include <algorithm>
#include <cmath>

namespace orchard {

// A 3D vector in world units; y is up, +z is an object's forward.
struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vec3() = default;
    constexpr Vec3(float _x, float _y, float _z) : x(_x), y(_y), z(_z) {}

    static constexpr Vec3 Zero() { return {0, 0, 0}; }
    static constexpr Vec3 One() { return {1, 1, 1}; }
    static constexpr Vec3 Up() { return {0, 1, 0}; }
    static constexpr Vec3 Down() { return {0, -1, 0}; }
    static constexpr Vec3 Forward() { return {0, 0, 1}; }
    static constexpr Vec3 Right() { return {1, 0, 0}; }

    constexpr Vec3 operator+(const Vec3& _o) const { return {x + _o.x, y + _o.y, z + _o.z}; }
    constexpr Vec3 operator-(const Vec3& _o) const { return {x - _o.x, y - _o.y, z - _o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float _s) const { return {x * _s, y * _s, z * _s}; }
    constexpr Vec3 operator/(float _s) const { return {x / _s, y / _s, z / _s}; }
    Vec3& operator+=(const Vec3& _o) { x += _o.x; y += _o.y; z += _o.z; return *this; }
    Vec3& operator-=(const Vec3& _o) { x -= _o.x; y -= _o.y; z -= _o.z; return *this; }
    Vec3& operator*=(float _s) { x *= _s; y *= _s; z *= _s; return *this; }
    // Exact comparison; use ApproxEqual for positions.
    constexpr bool operator==(const Vec3&) const = default;

    // Needs no square root, so it is the cheaper choice for comparing lengths, provided the limit
    // is squared too.
    constexpr float SqrLength() const { return x * x + y * y + z * z; }
    float Length() const { return std::sqrt(SqrLength()); }
    Vec3 Normalized() const {
        float len = Length();
        // Vectors no longer than 1e-12 have no usable direction and give zero, so a caller cannot
        // count on a result of length 1.
        return len > 1e-12f ? *this / len : Vec3{};
    }
    // Component-wise product (scales).
    constexpr Vec3 Scaled(const Vec3& _o) const { return {x * _o.x, y * _o.y, z * _o.z}; }
};

constexpr Vec3 operator*(float _s, const Vec3& _v) { return _v * _s; }
constexpr float Dot(const Vec3& _a, const Vec3& _b) { return _a.x * _b.x + _a.y * _b.y + _a.z * _b.z; }
// The order matters: Cross(Right(), Up()) is Forward(), and swapping the two gives the opposite
// vector.
constexpr Vec3 Cross(const Vec3& _a, const Vec3& _b) {
    return {_a.y * _b.z - _a.z * _b.y, _a.z * _b.x - _a.x * _b.z, _a.x * _b.y - _a.y * _b.x};
}
inline float Distance(const Vec3& _a, const Vec3& _b) { return (_a - _b).Length(); }
// _t is not clamped: from 0 to 10, 0.25 gives 2.5 and 1.5 gives 15, past the end.
constexpr Vec3 Lerp(const Vec3& _a, const Vec3& _b, float _t) { return _a + (_b - _a) * _t; }
// Positions count as equal when their squared distance is below 1e-10.
constexpr bool ApproxEqual(const Vec3& _a, const Vec3& _b) { return (_a - _b).SqrLength() < 1e-10f; }
// Moves _from towards _to by at most _maxStep units, never past it.
inline Vec3 MoveTowards(const Vec3& _from, const Vec3& _to, float _maxStep) {
    Vec3 d = _to - _from;
    float len = d.Length();
    // Returns _to itself, not a computed point, so arrival can be tested with ==; the second test
    // keeps the division below away from zero.
    if (len <= _maxStep || len < 1e-12f) return _to;
    // From 0 to 10 with a step of 3, the factor is 0.3 and the result 3.
    return _from + d * (_maxStep / len);
}

}  // namespace orchard
