/*
 * Holds a colour as four floats and blends two of them channel by channel, alpha included, without
 * clamping.
 */
#pragma once

namespace orchard {

// Linear RGBA colour, each channel 0 to 1.
struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float _r, float _g, float _b, float _a = 1.0f) : r(_r), g(_g), b(_b), a(_a) {}

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }

    constexpr bool operator==(const Color&) const = default;
};

// _t may leave 0 to 1 and then extrapolates. From 0.2 to 0.6, _t = 0.25 gives 0.3.
constexpr Color Lerp(const Color& _a, const Color& _b, float _t) {
    return {_a.r + (_b.r - _a.r) * _t, _a.g + (_b.g - _a.g) * _t, _a.b + (_b.b - _a.b) * _t,
            _a.a + (_b.a - _a.a) * _t};
}

}  // namespace orchard
