#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "platform/physics/motion.h"

namespace orchard::physics {
namespace {

bool Near(const Vec3& _a, const Vec3& _b, float _eps) { return (_a - _b).Length() < _eps; }
bool Near(const Quat& _p, const Quat& _q, float _eps) {
    Vec3 d{_p.x - _q.x, _p.y - _q.y, _p.z - _q.z};
    Vec3 s{_p.x + _q.x, _p.y + _q.y, _p.z + _q.z};
    return std::min(d.SqrLength() + (_p.w - _q.w) * (_p.w - _q.w), s.SqrLength() + (_p.w + _q.w) * (_p.w + _q.w)) <
           _eps * _eps;
}
bool Near(const Pose& _a, const Pose& _b, float _eps) {
    return Near(_a.position, _b.position, _eps) && Near(_a.rotation, _b.rotation, _eps);
}

Pose RandomMotion(std::mt19937& _rng, float _maxDegrees, float _maxTravel) {
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    Vec3 axis{u(_rng), u(_rng), u(_rng)};
    Quat r = Quat::AngleAxis(_maxDegrees * u(_rng), axis);
    return {Vec3{u(_rng), u(_rng), u(_rng)} * _maxTravel, r};
}

// Bodies moved together by one rigid motion get one velocity field: at any
// point, the field seen from one body's twist equals the other's. This is
// what keeps a pile at rest in a turning container, even in a sharp turn.
TEST(Motion, BodiesMovedTogetherShareOneField) {
    std::mt19937 rng(7);
    for (int i = 0; i < 200; ++i) {
        // A sharp turn about a pivot among the bodies (a vehicle turning on the spot).
        Pose turn = RandomMotion(rng, 85.0f, 0.1f);
        Vec3 pivot{1, 0.75f, 1};
        Pose d = Pose{pivot, {}} * turn * Pose{-pivot, {}};
        Pose a{{1.5f, 1, 0.5f}, Quat::AngleAxis(30, {0, 1, 0})};
        Pose b{{0.2f, 0.6f, 1.6f}, Quat::AngleAxis(-50, {1, 0, 1})};
        auto ta = TwistBetween(a, d * a, 0.02f);
        auto tb = TwistBetween(b, d * b, 0.02f);
        ASSERT_TRUE(ta && tb);
        for (Vec3 p : {Vec3{0, 0, 0}, Vec3{2, 2, 2}, Vec3{-5, 1, 3}}) {
            Vec3 va = ta->VelocityAt(p);
            Vec3 vb = tb->VelocityAt(p);
            EXPECT_TRUE(Near(va, vb, 1e-3f * (1.0f + va.Length())))
                << va.x << " " << va.y << " " << va.z << " vs " << vb.x << " " << vb.y << " " << vb.z;
        }
        EXPECT_TRUE(Near(ta->angular, tb->angular, 1e-3f));
    }
}

TEST(Motion, TwistOfAPureSlideAndAPureTurn) {
    auto slide = TwistBetween({{1, 0, 0}, {}}, {{1.2f, 0, 0}, {}}, 0.02f);
    ASSERT_TRUE(slide);
    EXPECT_TRUE(Near(slide->VelocityAt({50, 3, -7}), {10, 0, 0}, 1e-3f));
    // A quarter turn less a little about the y axis through (2, 0, 0), in one step.
    Quat turn = Quat::AngleAxis(80, {0, 1, 0});
    Pose from{{2, 0, 0}, {}};
    auto spin = TwistBetween(from, {{2, 0, 0}, turn}, 0.5f);
    ASSERT_TRUE(spin);
    EXPECT_NEAR(spin->angular.y, 80.0f / 57.29578f / 0.5f, 1e-3f);
    EXPECT_TRUE(Near(spin->VelocityAt({2, 5, 0}), {0, 0, 0}, 1e-4f));  // on the axis: at rest
}

TEST(Motion, JumpsAreNotMotion) {
    EXPECT_FALSE(TwistBetween({}, {{2.5f, 0, 0}, {}}, 0.02f));
    EXPECT_FALSE(TwistBetween({}, {{}, Quat::AngleAxis(120, {0, 1, 0})}, 0.02f));
    EXPECT_FALSE(TwistBetween({}, {{0.1f, 0, 0}, {}}, 0.0f));
    EXPECT_TRUE(TwistBetween({}, {{1.9f, 0, 0}, Quat::AngleAxis(89, {0, 1, 0})}, 0.02f));
}

TEST(Motion, PowersComposeAlongTheScrew) {
    std::mt19937 rng(11);
    for (int i = 0; i < 200; ++i) {
        Pose d = RandomMotion(rng, 170.0f, 3.0f);
        EXPECT_TRUE(Near(Power(d, 1.0f), d, 1e-5f));
        EXPECT_TRUE(IsIdentity(Power(d, 0.0f)));
        Pose half = Power(d, 0.5f);
        EXPECT_TRUE(Near(half * half, d, 1e-4f));
        Pose third = Power(d, 0.3f);
        Pose rest = Power(d, 1.0f) * Power(d, 0.3f).Inverse();
        EXPECT_TRUE(Near(rest * third, d, 1e-4f));
    }
}

// Part of a turn about a far pivot follows the arc, not a straight chord.
TEST(Motion, PartOfATurnFollowsTheArc) {
    Vec3 pivot{100, 0, 0};
    Quat r = Quat::AngleAxis(20, {0, 1, 0});
    Pose turnAboutPivot{pivot - r * pivot, r};
    Pose half = Power(turnAboutPivot, 0.5f);
    EXPECT_TRUE(Near((half * Pose{pivot, {}}).position, pivot, 1e-3f));
    Vec3 rim = pivot + Vec3{0, 0, 10};
    Vec3 rimHalf = (half * Pose{rim, {}}).position;
    EXPECT_NEAR(Distance(rimHalf, pivot), 10.0f, 1e-3f);
}

}  // namespace
}  // namespace orchard::physics
