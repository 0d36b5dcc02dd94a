#include "tooling/autopilot/autopilot.h"

#include <gtest/gtest.h>

#include "game/player/stickman_controller.h"
#include "platform/physics/collider.h"
#include "platform/ui/virtual_joystick.h"
#include "support/scene_fixture.h"

namespace orchard::test {
namespace {

class AutopilotTest : public SceneFixture {
protected:
    StickmanController& MakePlayer(bool _withJoystick) {
        GameObject& player = scene->CreateObject("Player");
        player.SetTag("Player");
        StickmanController& controller = player.AddComponent<StickmanController>();
        if (_withJoystick) controller.joystick = &scene->CreateObject("Joystick").AddComponent<VirtualJoystick>();
        pilot = &player.AddComponent<Autopilot>();
        return controller;
    }
    Autopilot* pilot = nullptr;
};

// Without a joystick there is no thumb's work to do; nothing breaks.
TEST_F(AutopilotTest, APlayerWithoutAJoystickIsLeftAlone) {
    StickmanController& player = MakePlayer(false);
    Start();
    Step(1.0f);
    EXPECT_EQ(pilot->goal, AutopilotGoal::IDLE);
    EXPECT_EQ(pilot->presses, 0);
    EXPECT_FLOAT_EQ(player.GetTransform().Position().x, 0.0f);
}

// A scene with nothing to harvest, sell or buy, and no ground to map: the stick stays at rest.
TEST_F(AutopilotTest, WithNothingToDoTheStickRests) {
    StickmanController& player = MakePlayer(true);
    Start();
    Step(2.0f);
    EXPECT_EQ(pilot->goal, AutopilotGoal::IDLE);
    EXPECT_EQ(player.joystick->Direction(), Vec2());
    EXPECT_TRUE(pilot->standing);
}

}  // namespace
}  // namespace orchard::test
