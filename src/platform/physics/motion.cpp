#include "platform/physics/motion.h"

#include <cmath>

namespace orchard::physics {

namespace {

struct D3 {
    double x = 0, y = 0, z = 0;
};
D3 Add(D3 _a, D3 _b) { return {_a.x + _b.x, _a.y + _b.y, _a.z + _b.z}; }
D3 Sub(D3 _a, D3 _b) { return {_a.x - _b.x, _a.y - _b.y, _a.z - _b.z}; }
D3 Mul(D3 _a, double _s) { return {_a.x * _s, _a.y * _s, _a.z * _s}; }
D3 CrossD(D3 _a, D3 _b) { return {_a.y * _b.z - _a.z * _b.y, _a.z * _b.x - _a.x * _b.z, _a.x * _b.y - _a.y * _b.x}; }
D3 FromVec(const Vec3& _v) { return {_v.x, _v.y, _v.z}; }
Vec3 ToVec(D3 _v) { return {float(_v.x), float(_v.y), float(_v.z)}; }

}  // namespace

std::optional<Twist> TwistBetween(const Pose& _from, const Pose& _to, float _seconds) {
    if (!(_seconds > 0.0f)) return std::nullopt;
    D3 pFrom = FromVec(_from.position);
    D3 travel = Sub(FromVec(_to.position), pFrom);
    double travelSq = travel.x * travel.x + travel.y * travel.y + travel.z * travel.z;
    if (travelSq > double(kMaxStepTravel) * kMaxStepTravel) return std::nullopt;

    // Rotation of the step, R = to * from^-1, as angle and axis (shortest way).
    Quat r = (_to.rotation * _from.rotation.Inverse()).Normalized();
    double qw = r.w, qx = r.x, qy = r.y, qz = r.z;
    if (qw < 0) {
        qw = -qw;
        qx = -qx;
        qy = -qy;
        qz = -qz;
    }
    double s = std::sqrt(qx * qx + qy * qy + qz * qz);
    double angle = 2.0 * std::atan2(s, qw);
    if (angle > double(kMaxStepTurnDegrees) * 3.14159265358979323846 / 180.0) return std::nullopt;
    D3 phi = s > 1e-12 ? Mul(D3{qx, qy, qz}, angle / s) : D3{2 * qx, 2 * qy, 2 * qz};

    // The anchor (the body's old position) moves by 'travel' along the screw.
    // Screw: translation t = V(phi) v, so the anchor's screw velocity is
    // v = V^-1 t / dt with V^-1 = I - phi^/2 + c phi^2.
    double c;
    if (angle < 1e-4) {
        c = 1.0 / 12.0;
    } else {
        c = (1.0 - angle * std::sin(angle) / (2.0 * (1.0 - std::cos(angle)))) / (angle * angle);
    }
    D3 phiT = CrossD(phi, travel);
    D3 v = Add(Sub(travel, Mul(phiT, 0.5)), Mul(CrossD(phi, phiT), c));
    double inv = 1.0 / _seconds;
    return Twist{ToVec(Mul(phi, inv)), ToVec(Mul(v, inv)), _from.position};
}

Twist ScrewOf(const Pose& _motion, float _seconds) {
    // The world origin is carried to _motion.position: anchor the field there.
    Pose origin;
    Quat r = _motion.rotation;
    D3 travel = FromVec(_motion.position);
    double qw = r.w, qx = r.x, qy = r.y, qz = r.z;
    if (qw < 0) {
        qw = -qw;
        qx = -qx;
        qy = -qy;
        qz = -qz;
    }
    double s = std::sqrt(qx * qx + qy * qy + qz * qz);
    double angle = 2.0 * std::atan2(s, qw);
    D3 phi = s > 1e-12 ? Mul(D3{qx, qy, qz}, angle / s) : D3{2 * qx, 2 * qy, 2 * qz};
    double c = angle < 1e-4 ? 1.0 / 12.0
                            : (1.0 - angle * std::sin(angle) / (2.0 * (1.0 - std::cos(angle)))) / (angle * angle);
    D3 phiT = CrossD(phi, travel);
    D3 v = Add(Sub(travel, Mul(phiT, 0.5)), Mul(CrossD(phi, phiT), c));
    double inv = _seconds > 0.0f ? 1.0 / _seconds : 0.0;
    return Twist{ToVec(Mul(phi, inv)), ToVec(Mul(v, inv)), origin.position};
}

Pose Power(const Pose& _motion, float _fraction) {
    if (_fraction <= 0.0f) return Pose{};
    if (_fraction >= 1.0f) return _motion;
    Quat r = _motion.rotation.Normalized();
    double qw = r.w, qx = r.x, qy = r.y, qz = r.z;
    if (qw < 0) {
        qw = -qw;
        qx = -qx;
        qy = -qy;
        qz = -qz;
    }
    double s = std::sqrt(qx * qx + qy * qy + qz * qz);
    double angle = 2.0 * std::atan2(s, qw);
    D3 axis = s > 1e-12 ? Mul(D3{qx, qy, qz}, 1.0 / s) : D3{0, 1, 0};
    D3 t = FromVec(_motion.position);
    // Screw: t = V(phi) v for phi = angle * axis; the share f moves by V(f phi) (f v).
    D3 phi = Mul(axis, angle);
    double c;
    if (angle < 1e-4) {
        c = 1.0 / 12.0;
    } else {
        c = (1.0 - angle * std::sin(angle) / (2.0 * (1.0 - std::cos(angle)))) / (angle * angle);
    }
    D3 phiT = CrossD(phi, t);
    D3 v = Add(Sub(t, Mul(phiT, 0.5)), Mul(CrossD(phi, phiT), c));
    double f = _fraction;
    D3 psi = Mul(phi, f);
    D3 fv = Mul(v, f);
    double a = angle * f;
    double b1, b2;
    if (a < 1e-4) {
        b1 = 0.5;
        b2 = 1.0 / 6.0;
    } else {
        b1 = (1.0 - std::cos(a)) / (a * a);
        b2 = (a - std::sin(a)) / (a * a * a);
    }
    D3 psiV = CrossD(psi, fv);
    D3 moved = Add(Add(fv, Mul(psiV, b1)), Mul(CrossD(psi, psiV), b2));
    double half = 0.5 * a;
    double sh = std::sin(half);
    Quat q{float(axis.x * sh), float(axis.y * sh), float(axis.z * sh), float(std::cos(half))};
    return {ToVec(moved), q};
}

bool IsIdentity(const Pose& _motion) {
    const Quat& q = _motion.rotation;
    return _motion.position.SqrLength() < 1e-14f && q.x * q.x + q.y * q.y + q.z * q.z < 1e-14f;
}

}  // namespace orchard::physics
