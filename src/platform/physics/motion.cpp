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

// A rotation as angle (radians, 0 to pi, the shortest way) and rotation
// vector phi = angle * axis; the axis is unit, or +y for no turn.
struct Turn {
    double angle = 0;
    D3 phi, axis{0, 1, 0};
};
Turn TurnOf(const Quat& _r) {
    double qw = _r.w, qx = _r.x, qy = _r.y, qz = _r.z;
    if (qw < 0) {
        qw = -qw;
        qx = -qx;
        qy = -qy;
        qz = -qz;
    }
    const double s = std::sqrt(qx * qx + qy * qy + qz * qz);
    Turn t;
    t.angle = 2.0 * std::atan2(s, qw);
    t.phi = s > 1e-12 ? Mul(D3{qx, qy, qz}, t.angle / s) : D3{2 * qx, 2 * qy, 2 * qz};
    if (s > 1e-12) t.axis = Mul(D3{qx, qy, qz}, 1.0 / s);
    return t;
}

// The screw velocity v of a motion that turns by _turn and carries the anchor
// by _travel: _travel = V(phi) v, so v = V^-1 _travel with V^-1 = I - phi^/2 + c phi^2.
D3 ScrewVelocity(const Turn& _turn, D3 _travel) {
    const double a = _turn.angle;
    const double c = a < 1e-4 ? 1.0 / 12.0 : (1.0 - a * std::sin(a) / (2.0 * (1.0 - std::cos(a)))) / (a * a);
    const D3 phiT = CrossD(_turn.phi, _travel);
    return Add(Sub(_travel, Mul(phiT, 0.5)), Mul(CrossD(_turn.phi, phiT), c));
}

}  // namespace

std::optional<Twist> TwistBetween(const Pose& _from, const Pose& _to, float _seconds) {
    if (!(_seconds > 0.0f)) return std::nullopt;
    D3 pFrom = FromVec(_from.position);
    D3 travel = Sub(FromVec(_to.position), pFrom);
    double travelSq = travel.x * travel.x + travel.y * travel.y + travel.z * travel.z;
    if (travelSq > double(kMaxStepTravel) * kMaxStepTravel) return std::nullopt;

    // Rotation of the step, R = to * from^-1; the anchor (the body's old
    // position) moves by 'travel' along the screw.
    const Turn turn = TurnOf((_to.rotation * _from.rotation.Inverse()).Normalized());
    if (turn.angle > double(kMaxStepTurnDegrees) * 3.14159265358979323846 / 180.0) return std::nullopt;
    const D3 phi = turn.phi;
    const D3 v = ScrewVelocity(turn, travel);
    double inv = 1.0 / _seconds;
    return Twist{ToVec(Mul(phi, inv)), ToVec(Mul(v, inv)), _from.position};
}

bool IsJump(const Pose& _from, const Pose& _to) {
    D3 travel = Sub(FromVec(_to.position), FromVec(_from.position));
    double travelSq = travel.x * travel.x + travel.y * travel.y + travel.z * travel.z;
    if (travelSq > double(kMaxStepTravel) * kMaxStepTravel) return true;
    const Turn turn = TurnOf((_to.rotation * _from.rotation.Inverse()).Normalized());
    return turn.angle > double(kMaxStepTurnDegrees) * 3.14159265358979323846 / 180.0;
}

Twist ScrewOf(const Pose& _motion, float _seconds) {
    // The world origin is carried to _motion.position: anchor the field there.
    Pose origin;
    const Turn turn = TurnOf(_motion.rotation);
    const D3 phi = turn.phi;
    const D3 v = ScrewVelocity(turn, FromVec(_motion.position));
    double inv = _seconds > 0.0f ? 1.0 / _seconds : 0.0;
    return Twist{ToVec(Mul(phi, inv)), ToVec(Mul(v, inv)), origin.position};
}

Pose Power(const Pose& _motion, float _fraction) {
    if (_fraction <= 0.0f) return Pose{};
    if (_fraction >= 1.0f) return _motion;
    // Screw: t = V(phi) v; the share f moves by V(f phi) (f v).
    const Turn turn = TurnOf(_motion.rotation.Normalized());
    const double angle = turn.angle;
    const D3 axis = turn.axis;
    const D3 phi = turn.phi;
    const D3 v = ScrewVelocity(turn, FromVec(_motion.position));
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
