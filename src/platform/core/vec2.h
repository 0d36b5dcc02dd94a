/*
 * Plain float arithmetic on pairs, passed by value; the operators return new vectors, except +=
 * and -=, which change the left side.
 */
#pragma once

#include <cmath>

namespace orchard {

// A 2D vector: screen and canvas points, joystick directions.
struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2() = default;
    constexpr Vec2(float _x, float _y) : x(_x), y(_y) {}

    constexpr Vec2 operator+(Vec2 _o) const { return {x + _o.x, y + _o.y}; }
    constexpr Vec2 operator-(Vec2 _o) const { return {x - _o.x, y - _o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float _s) const { return {x * _s, y * _s}; }
    constexpr Vec2 operator/(float _s) const { return {x / _s, y / _s}; }
    Vec2& operator+=(Vec2 _o) { x += _o.x; y += _o.y; return *this; }
    Vec2& operator-=(Vec2 _o) { x -= _o.x; y -= _o.y; return *this; }
    // Compares exactly, member by member, so a NaN makes a vector unequal to itself.
    constexpr bool operator==(const Vec2&) const = default;

    constexpr float SqrLength() const { return x * x + y * y; }
    float Length() const { return std::sqrt(SqrLength()); }
    Vec2 Normalized() const {
        float len = Length();
        // A length of 1e-12 or less gives the zero vector rather than a division by almost
        // nothing; (3, 4) has length 5 and gives (0.6, 0.8).
        return len > 1e-12f ? *this / len : Vec2{};
    }
};

constexpr Vec2 operator*(float _s, Vec2 _v) { return _v * _s; }

}  // namespace orchard
