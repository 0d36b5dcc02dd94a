#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/game_session.h"
#include "game/player/stickman_controller.h"
#include "platform/render/camera.h"
#include "platform/ui/virtual_joystick.h"

namespace orchard::test {
namespace {

// The built-in farm as a player sees it: where the vehicle goes on the screen
// when the stick is pushed one way, through the follow camera's projection.
class SteeringOnScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<std::string> errors;
        ASSERT_TRUE(session.Open(AppOptions{}, errors)) << (errors.empty() ? "" : errors[0]);
        Step(1.0f);  // levels applied, camera settled
    }
    void Step(float _seconds) {
        for (int i = 0; i < static_cast<int>(_seconds * 60.0f + 0.5f); ++i) session.Frame(1.0f / 60.0f);
    }
    Vec3 PlayerOnScreen() {
        Scene& s = session.GetScene();
        Camera* camera = Camera::Main(s);
        return camera->WorldToScreen(StickmanController::Instance(s).GetTransform().Position());
    }
    void Push(Vec2 _stick, float _seconds) {
        session.GetScene().FindObjectOfType<VirtualJoystick>()->SetDirection(_stick);
        Step(_seconds);
        session.GetScene().FindObjectOfType<VirtualJoystick>()->SetDirection({});
    }

    GameSession session;
};

// Screen y grows downwards; the camera trails the player, so compare the
// first frames of a push, before it catches up.
TEST_F(SteeringOnScreenTest, TheVehicleGoesWhereTheStickPoints) {
    struct Case {
        const char* name;
        Vec2 stick;
        float dx;  // sign of the screen motion along x, 0 for none to speak of
        float dy;
    } cases[] = {
        {"right", {1, 0}, 1, 0},
        {"left", {-1, 0}, -1, 0},
        {"up", {0, 1}, 0, -1},
        {"down", {0, -1}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vec3 before = PlayerOnScreen();
        Push(c.stick, 0.25f);
        Vec3 after = PlayerOnScreen();
        float moveX = after.x - before.x, moveY = after.y - before.y;
        float along = c.dx != 0 ? moveX * c.dx : moveY * c.dy;
        float across = c.dx != 0 ? moveY : moveX;
        EXPECT_GT(along, 10.0f) << "pixels towards the stick";
        EXPECT_LT(std::abs(across), along * 0.5f) << "mostly along the stick";
        Step(1.5f);
    }
}

}  // namespace
}  // namespace orchard::test
