#pragma once

#include <cmath>

#include "platform/core/vec2.h"

namespace orchard {

// A 2D affine map p -> (a x + c y + tx, b x + d y + ty): the placement of a
// screen element's local rectangle in canvas units.
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static Affine2 Translate(Vec2 _t) { return {1, 0, 0, 1, _t.x, _t.y}; }
    static Affine2 Scale(Vec2 _s) { return {_s.x, 0, 0, _s.y, 0, 0}; }
    // Counter-clockwise on a screen with y up.
    static Affine2 Rotate(float _radians) {
        float s = std::sin(_radians), co = std::cos(_radians);
        return {co, s, -s, co, 0, 0};
    }

    Vec2 Apply(Vec2 _p) const { return {a * _p.x + c * _p.y + tx, b * _p.x + d * _p.y + ty}; }
    Affine2 operator*(const Affine2& _o) const {
        return {a * _o.a + c * _o.b, b * _o.a + d * _o.b, a * _o.c + c * _o.d,
                b * _o.c + d * _o.d, a * _o.tx + c * _o.ty + tx, b * _o.tx + d * _o.ty + ty};
    }
    float Determinant() const { return a * d - b * c; }
    // False when the map collapses the plane (a zero scale): nothing to hit.
    bool Inverse(Affine2& _out) const {
        float det = Determinant();
        if (std::abs(det) < 1e-12f) return false;
        float inv = 1.0f / det;
        _out = {d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
        return true;
    }
};

}  // namespace orchard
