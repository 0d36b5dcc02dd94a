/*
 * Checks the autopilot's stick mapping twice for each of twelve headings: in arithmetic, by
 * mapping there and back, and in practice, by driving the built-in scene's vehicle and comparing
 * its movement with the wanted direction.
 */
#include "tooling/autopilot/stick_mapping.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/player/stickman_controller.h"
#include "platform/data/builtin_scene.h"
#include "platform/data/scene_loader.h"
#include "platform/ui/virtual_joystick.h"
#include "support/scene_fixture.h"

namespace orchard::test {
namespace {

class StickMappingTest : public SceneFixture {};

// The stick that the autopilot pushes for a wanted direction drives the real
// vehicle of the built-in scene that way.
TEST_F(StickMappingTest, TheInverseMappingDrivesTheVehicleTheWantedWay) {
    SceneLoadResult loaded = LoadBuiltinScene(SceneLoadOptions());
    ASSERT_TRUE(loaded.Ok());
    // This loaded scene is separate from the fixture's own, so it is stepped directly; Step and
    // Frames would advance the other one.
    Scene& s = *loaded.scene;
    StickmanController* player = s.FindObjectOfType<StickmanController>();
    ASSERT_NE(player, nullptr);
    VirtualJoystick* stick = player->joystick.Get();
    ASSERT_NE(stick, nullptr);
    for (int i = 0; i < 360; i += 30) {
        const float a = float(i) * 3.14159265f / 180.0f;
        const Vec3 wanted{std::cos(a), 0.0f, std::sin(a)};
        const Vec2 d = autopilot::StickForWorld(wanted);
        EXPECT_NEAR(d.Length(), 1.0f, 1e-5f);
        const Vec3 back = autopilot::WorldForStick(d);
        EXPECT_NEAR(back.x, wanted.x, 1e-5f);
        EXPECT_NEAR(back.z, wanted.z, 1e-5f);

        const Vec3 before = player->GetTransform().Position();
        stick->SetDirection(d);
        for (int f = 0; f < 6; ++f) s.Frame(1.0f / 60.0f);
        Vec3 moved = player->GetTransform().Position() - before;
        // Only ground movement is judged, so a change in height cannot tilt the direction.
        moved.y = 0.0f;
        // Six frames last 0.1 s; the minimum distance also gives Normalized a meaningful
        // direction.
        ASSERT_GT(moved.Length(), 0.1f) << i << " degrees";
        // For unit vectors the dot product is the cosine of the angle between them, so this allows
        // less than one degree of deviation.
        EXPECT_GT(Dot(moved.Normalized(), wanted), std::cos(1.0f * 3.14159265f / 180.0f)) << i << " degrees";
        // Back to where it was, the same way.
        stick->SetDirection(autopilot::StickForWorld(-wanted));
        for (int f = 0; f < 6; ++f) s.Frame(1.0f / 60.0f);
    }
}

}  // namespace
}  // namespace orchard::test
