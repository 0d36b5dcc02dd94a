#include <gtest/gtest.h>

#include "platform/render/camera.h"
#include "platform/render/frame_builder.h"
#include "support/scene_fixture.h"

namespace orchard::test {
namespace {

class ProjectionTest : public SceneFixture {
protected:
    Camera& MakeCamera(const Vec3& _position, const Vec3& _euler) {
        GameObject& o = scene->CreateObject("Camera");
        o.GetTransform().SetPosition(_position);
        o.GetTransform().SetEuler(_euler);
        Camera& c = o.AddComponent<Camera>();
        c.screenSize = {540, 960};
        return c;
    }
};

struct ScreenCase {
    const char* what;
    Vec3 cameraEuler;
    Vec3 point;
    int side;     // -1 left half, +1 right half, 0 centre column
    int height;   // -1 upper half, +1 lower half, 0 centre row
};

TEST_F(ProjectionTest, LeftHandedScreenSides) {
    const ScreenCase cases[] = {
        {"+x looking along +z is on the right", {0, 0, 0}, {3, 0, 10}, 1, 0},
        {"-x looking along +z is on the left", {0, 0, 0}, {-3, 0, 10}, -1, 0},
        {"+y is up (smaller pixel rows)", {0, 0, 0}, {0, 3, 10}, 0, -1},
        {"straight ahead is the centre", {0, 0, 0}, {0, 0, 10}, 0, 0},
        // Turned to look along +x, the camera's right is -z.
        {"looking along +x, -z is on the right", {0, 90, 0}, {10, 0, -3}, 1, 0},
        // A follow camera tilted down: the ground in front is below the centre.
        {"tilted down, near ground is low", {40, 0, 0}, {0, 0, 2}, 0, 1},
    };
    for (const ScreenCase& c : cases) {
        scene = std::make_unique<Scene>();
        Camera& cam = MakeCamera({0, c.cameraEuler.x != 0 ? 5.0f : 0.0f, 0}, c.cameraEuler);
        Vec3 s = cam.WorldToScreen(c.point);
        EXPECT_GT(s.z, 0.0f) << c.what;
        auto sideOf = [](float _v, float _mid) { return std::abs(_v - _mid) < 0.5f ? 0 : (_v > _mid ? 1 : -1); };
        EXPECT_EQ(sideOf(s.x, 270), c.side) << c.what << " x=" << s.x;
        EXPECT_EQ(sideOf(s.y, 480), c.height) << c.what << " y=" << s.y;
    }
}

TEST_F(ProjectionTest, BehindTheCameraHasNegativeDepth) {
    Camera& cam = MakeCamera({0, 0, 0}, {0, 0, 0});
    EXPECT_LT(cam.WorldToScreen({0, 0, -5}).z, 0.0f);
    EXPECT_NEAR(cam.WorldToScreen({1, 2, 7}).z, 7.0f, 1e-4f);
}

TEST_F(ProjectionTest, ScreenPointsMatchTheRenderersMatrices) {
    Camera& cam = MakeCamera({3, 8, -12}, {35, -20, 0});
    Start();
    RenderFrame frame;
    FrameBuilder::Build(*scene, cam.screenSize, frame);
    ASSERT_TRUE(frame.hasCamera);
    for (Vec3 p : {Vec3{0, 0, 0}, Vec3{5, 1, 3}, Vec3{-4, 2, 8}}) {
        Vec3 ndc = frame.viewProjection.TransformPoint(p);
        Vec3 s = cam.WorldToScreen(p);
        EXPECT_NEAR(s.x, (ndc.x * 0.5f + 0.5f) * 540.0f, 1e-2f);
        EXPECT_NEAR(s.y, (0.5f - ndc.y * 0.5f) * 960.0f, 1e-2f);
        EXPECT_GT(ndc.z, -1.0f);  // inside the depth range
        EXPECT_LT(ndc.z, 1.0f);
    }
}

TEST_F(ProjectionTest, MainCameraPrefersTheTaggedOne) {
    MakeCamera({0, 0, 0}, {0, 0, 0});
    Camera& tagged = MakeCamera({1, 0, 0}, {0, 0, 0});
    tagged.Owner().SetTag("MainCamera");
    EXPECT_EQ(Camera::Main(*scene), &tagged);
    tagged.Owner().SetActive(false);
    EXPECT_NE(Camera::Main(*scene), &tagged);
}

}  // namespace
}  // namespace orchard::test
