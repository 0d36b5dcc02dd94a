#include <gtest/gtest.h>


#include "platform/render/matrix4.h"
#include "support/vec_checks.h"

namespace orchard::test {
namespace {

struct ViewCase {
    const char* what;
    Vec3 eye;
    Vec3 target;
    Vec3 up;
    Vec3 point;
    Vec3 expected;  // in view space: x to the right of the screen, y up, z the distance into it
};

// The view is left-handed: seen from the eye, +x is to the right of the
// screen, +y up and +z into it, so a camera at the origin looking along +z
// sees the world as it is (a right-handed view would mirror x and z).
TEST(ScreenMapping, ViewSpaceIsLeftHanded) {
    const ViewCase cases[] = {
        {"looking along +z, the world as it is", {0, 0, 0}, {0, 0, 1}, Vec3::Up(), {1, 2, 3}, {1, 2, 3}},
        {"looking along +x, -z is on the right", {0, 0, 0}, {1, 0, 0}, Vec3::Up(), {5, 1, -2}, {2, 1, 5}},
        {"looking along -z, -x is on the right", {0, 0, 10}, {0, 0, 0}, Vec3::Up(), {-1, 0, 0}, {1, 0, 10}},
        {"looking down with +z up on the screen, +x stays on the right", {0, 10, 0}, {0, 0, 0}, Vec3::Forward(),
         {3, 0, 4}, {3, 4, 10}},
    };
    for (const ViewCase& c : cases) {
        Vec3 got = Matrix4::LookAt(c.eye, c.target, c.up).TransformPoint(c.point);
        EXPECT_LT((got - c.expected).Length(), 1e-4f) << c.what << ": got " << Show(got);
    }
}

struct ProjectionCase {
    const char* what;
    Matrix4 projection;
};

// Both projections keep the view's sides (right stays right, up stays up)
// and take depth from -1 at the near plane to +1 at the far one.
TEST(ScreenMapping, ProjectionsKeepSidesAndDepthRunsIntoTheScreen) {
    const ProjectionCase cases[] = {
        {"perspective", Matrix4::Perspective(60, 0.5625f, 0.5f, 100)},
        {"orthographic", Matrix4::Orthographic(-5, 5, -8, 8, 0.5f, 100)},
    };
    for (const ProjectionCase& c : cases) {
        const Matrix4& p = c.projection;
        EXPECT_GT(p.TransformPoint({1, 0, 10}).x, 0.0f) << c.what << ": right is right";
        EXPECT_LT(p.TransformPoint({-1, 0, 10}).x, 0.0f) << c.what << ": left is left";
        EXPECT_GT(p.TransformPoint({0, 1, 10}).y, 0.0f) << c.what << ": up is up";
        EXPECT_NEAR(p.TransformPoint({0, 0, 0.5f}).z, -1.0f, 1e-4f) << c.what << ": the near plane";
        EXPECT_NEAR(p.TransformPoint({0, 0, 100}).z, 1.0f, 1e-4f) << c.what << ": the far plane";
        EXPECT_LT(p.TransformPoint({0, 0, 5}).z, p.TransformPoint({0, 0, 50}).z) << c.what << ": farther is deeper";
    }
    // The perspective's w is the distance into the screen.
    EXPECT_NEAR(cases[0].projection.ClipW({2, 3, 7}), 7.0f, 1e-4f);
}

}  // namespace
}  // namespace orchard::test
