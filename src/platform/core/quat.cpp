/*
 * Builds rotations from an axis, Euler angles or a view direction, and combines, measures and
 * blends them. The formulas rely on unit length, so the builders normalise their input or result.
 * A quaternion and its negative are the same rotation, which Angle and Slerp both allow for.
 */
#include "platform/core/quat.h"

#include <algorithm>
#include <cmath>

namespace orchard {

namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
constexpr float kRadToDeg = 180.0f / 3.14159265358979323846f;

// Brings an angle into (-180, 180]: 270 becomes -90, and -180 becomes 180.
float WrapDegrees(float _d) {
    _d = std::fmod(_d, 360.0f);
    if (_d > 180.0f) _d -= 360.0f;
    if (_d <= -180.0f) _d += 360.0f;
    return _d;
}
}  // namespace

Quat Quat::AngleAxis(float _degrees, const Vec3& _axis) {
    Vec3 a = _axis.Normalized();
    float half = _degrees * kDegToRad * 0.5f;
    float s = std::sin(half);
    return {a.x * s, a.y * s, a.z * s, std::cos(half)};
}

Quat Quat::FromEuler(const Vec3& _degrees) {
    // The rightmost factor turns a vector first, hence z, then x, then y. ToEuler undoes exactly
    // this order.
    return AngleAxis(_degrees.y, Vec3::Up()) * AngleAxis(_degrees.x, Vec3::Right()) *
           AngleAxis(_degrees.z, Vec3::Forward());
}

Quat Quat::LookRotation(const Vec3& _forward, const Vec3& _up) {
    Vec3 f = _forward.Normalized();
    if (f.SqrLength() < 1e-12f) return Identity();
    Vec3 r = Cross(_up, f);
    // An _up parallel to f leaves no sideways direction, so another axis stands in: world up, or
    // world forward when f itself is nearly vertical.
    if (r.SqrLength() < 1e-12f) r = Cross(std::abs(f.y) < 0.99f ? Vec3::Up() : Vec3::Forward(), f);
    r = r.Normalized();
    Vec3 u = Cross(f, r);
    // Columns r, u, f form the rotation matrix m[row][col].
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quat q;
    // Each branch divides by s, four times the component it takes from the diagonal, and the
    // choice keeps s well away from zero. A half turn about y has the diagonal -1, 1, -1, so the
    // third branch gets s = 4 and y = 1.
    if (trace > 0.0f) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.Normalized();
}

Vec3 Quat::ToEuler() const {
    // Matrix entries of R = Ry * Rx * Rz that the decomposition needs.
    float m02 = 2.0f * (x * z + w * y);
    float m22 = 1.0f - 2.0f * (x * x + y * y);
    float m12 = 2.0f * (y * z - w * x);
    float m10 = 2.0f * (x * y + w * z);
    float m11 = 1.0f - 2.0f * (x * x + z * z);
    float m00 = 1.0f - 2.0f * (y * y + z * z);
    float m20 = 2.0f * (x * z - w * y);
    // Rounding can push the sine just past 1, where asin gives NaN.
    float sx = std::clamp(-m12, -1.0f, 1.0f);
    float ex = std::asin(sx);
    float ey, ez;
    if (std::abs(sx) < 0.99999f) {
        ey = std::atan2(m02, m22);
        ez = std::atan2(m10, m11);
    } else {
        // Looking almost straight up or down, y and z turn about the same line and can't be told
        // apart; z is set to 0 and y takes the whole turn.
        ey = std::atan2(-m20, m00);
        ez = 0.0f;
    }
    return {WrapDegrees(ex * kRadToDeg), WrapDegrees(ey * kRadToDeg), WrapDegrees(ez * kRadToDeg)};
}

Quat Quat::Normalized() const {
    float len = std::sqrt(x * x + y * y + z * z + w * w);
    if (len < 1e-12f) return Identity();
    return {x / len, y / len, z / len, w / len};
}

Quat Quat::operator*(const Quat& _o) const {
    return {w * _o.x + x * _o.w + y * _o.z - z * _o.y, w * _o.y - x * _o.z + y * _o.w + z * _o.x,
            w * _o.z + x * _o.y - y * _o.x + z * _o.w, w * _o.w - x * _o.x - y * _o.y - z * _o.z};
}

Vec3 Quat::operator*(const Vec3& _v) const {
    Vec3 u{x, y, z};
    // Same result as q * v * inverse(q) with fewer multiplications, but only for a unit
    // quaternion.
    Vec3 t = Cross(u, _v) * 2.0f;
    return _v + t * w + Cross(u, t);
}

float Angle(const Quat& _a, const Quat& _b) {
    // The dot product is the cosine of half the angle; abs picks the shorter way round.
    float d = std::abs(_a.x * _b.x + _a.y * _b.y + _a.z * _b.z + _a.w * _b.w);
    d = std::min(d, 1.0f);
    return 2.0f * std::acos(d) * kRadToDeg;
}

Quat Slerp(const Quat& _a, const Quat& _b, float _t) {
    float d = _a.x * _b.x + _a.y * _b.y + _a.z * _b.z + _a.w * _b.w;
    Quat b = _b;
    // Negating one end keeps its rotation but makes the blend take the shorter arc.
    if (d < 0.0f) {
        d = -d;
        b = {-b.x, -b.y, -b.z, -b.w};
    }
    // Under about 3.6 degrees apart, sin(theta) gets too small to divide by well, so a straight
    // blend, normalised again, replaces the arc.
    if (d > 0.9995f) {
        return Quat{_a.x + (b.x - _a.x) * _t, _a.y + (b.y - _a.y) * _t, _a.z + (b.z - _a.z) * _t,
                    _a.w + (b.w - _a.w) * _t}
            .Normalized();
    }
    float theta = std::acos(d);
    float s = std::sin(theta);
    float wa = std::sin((1.0f - _t) * theta) / s;
    float wb = std::sin(_t * theta) / s;
    return {_a.x * wa + b.x * wb, _a.y * wa + b.y * wb, _a.z * wa + b.z * wb, _a.w * wa + b.w * wb};
}

Quat RotateTowards(const Quat& _from, const Quat& _to, float _maxDegrees) {
    float angle = Angle(_from, _to);
    if (angle <= _maxDegrees || angle < 1e-6f) return _to;
    // With 90 degrees to go and a limit of 30, this goes a third of the way.
    return Slerp(_from, _to, _maxDegrees / angle);
}

}  // namespace orchard
