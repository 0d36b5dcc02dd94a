#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/quat.h"
#include "support/player_world.h"

namespace orchard::test {
namespace {

constexpr float kHalfSqrt2 = 0.70710678f;

class MovementTest : public PlayerWorld {};

TEST_F(MovementTest, AtRestNothingMovesAndTheHeightIsPinned) {
    Place({2, 0.4f, -3}, 30.0f);
    Start();
    const Quat rotation = playerObject->GetTransform().Rotation();
    Step(0.5f);
    EXPECT_FALSE(player->IsMoving());
    EXPECT_FALSE(animator->Enabled());
    EXPECT_NEAR(Position().x, 2.0f, 1e-5f);
    EXPECT_NEAR(Position().z, -3.0f, 1e-5f);
    EXPECT_FLOAT_EQ(Position().y, 0.0f);
    EXPECT_LT(Angle(playerObject->GetTransform().Rotation(), rotation), 1e-3f);
}

// Screen up drives towards +x and +z equally, screen right towards +x and -z.
TEST_F(MovementTest, StickDirectionMapsToTheWorldTurnedBy45Degrees) {
    struct Case {
        Vec2 stick;
        Vec3 heading;
    };
    const Case cases[] = {
        {{0, 1}, {kHalfSqrt2, 0, kHalfSqrt2}},
        {{1, 0}, {kHalfSqrt2, 0, -kHalfSqrt2}},
        {{-1, 0}, {-kHalfSqrt2, 0, kHalfSqrt2}},
        {{0, -1}, {-kHalfSqrt2, 0, -kHalfSqrt2}},
        {{kHalfSqrt2, kHalfSqrt2}, {1, 0, 0}},
        {{-kHalfSqrt2, kHalfSqrt2}, {0, 0, 1}},
    };
    Start();
    for (const Case& c : cases) {
        Place({0, 0, 0}, 0.0f);
        Stick(c.stick);
        Frames(1);
        // Faces the stick at once, trailing it by at most 20 * dt degrees.
        const float trail = std::acos(std::clamp(Dot(Forward(), c.heading), -1.0f, 1.0f)) * 180.0f / 3.14159265f;
        EXPECT_LE(trail, 20.0f / 60.0f + 1e-2f) << c.stick.x << "," << c.stick.y;
        const Vec3 moved = Position();
        EXPECT_GT(Dot(moved, c.heading), 0.0f);
        EXPECT_NEAR(moved.Length(), player->stickmanSpeed / 60.0f, 1e-3f);
    }
}

TEST_F(MovementTest, TheTurnTrailsTheStickByAtMost20DegreesTimesDt) {
    Place({0, 0, 0}, 0.0f);
    Start();
    Step(0.2f);
    Stick({kHalfSqrt2, -kHalfSqrt2});  // straight towards -z... from facing +z: a half turn
    scene->Frame(0.25f);
    const Vec3 target{0, 0, -1};
    const float trail = std::acos(std::clamp(Dot(Forward(), target), -1.0f, 1.0f)) * 180.0f / 3.14159265f;
    EXPECT_NEAR(trail, 5.0f, 0.05f);  // 20 * 0.25 s, not a slow turn towards the target
}

TEST_F(MovementTest, SpeedDoesNotDependOnHowFarTheStickIsPushed) {
    Start();
    Step(0.2f);  // levels applied: 8 units per second at speed level 0
    float distances[2];
    const float pushes[2] = {1.0f, 0.15f};
    for (int i = 0; i < 2; ++i) {
        Place({0, 0, -6}, 45.0f);
        Stick({0, pushes[i]});
        Step(1.0f);
        distances[i] = Distance(Position(), {0, 0, -6});
    }
    EXPECT_NEAR(distances[0], 8.0f, 1e-2f);
    EXPECT_NEAR(distances[1], distances[0], 1e-3f);
}

TEST_F(MovementTest, TheSceneSpeedHoldsFor0Point1SecondsThenTheLevelsApply) {
    player->stickmanSpeed = 4.0f;
    player->speedLevel = 1;
    Place({0, 0, -6}, 45.0f);
    Start();
    Stick({0, 1});
    Frames(6);  // 0.1 s at the scene's speed; the levels apply at the end of the sixth frame
    EXPECT_NEAR(Distance(Position(), {0, 0, -6}), 0.4f, 1e-3f);
    EXPECT_FLOAT_EQ(player->stickmanSpeed, 9.0f);
    Frames(60);
    EXPECT_NEAR(Distance(Position(), {0, 0, -6}), 9.4f, 1e-2f);
}

TEST_F(MovementTest, AtTheShoreTheVehicleTurnsToTheWaterAndStays) {
    Place({34, 0, 0}, -90.0f);  // facing inland, the water behind
    Start();
    Step(0.2f);
    Stick({kHalfSqrt2, kHalfSqrt2});  // towards +x, the water
    Step(0.5f);
    EXPECT_GT(Dot(Forward(), {1, 0, 0}), 0.999f);
    EXPECT_NEAR(Position().x, 34.0f, 1e-4f);
    EXPECT_NEAR(Position().z, 0.0f, 1e-4f);
    EXPECT_TRUE(player->IsMoving());
    EXPECT_FALSE(animator->Enabled());
}

TEST_F(MovementTest, DrivingTowardsTheWaterStopsWhereTheProbeLeavesTheGround) {
    Place({28, 0, 0}, 90.0f);
    Start();
    Stick({kHalfSqrt2, kHalfSqrt2});
    Step(0.05f);
    EXPECT_TRUE(animator->Enabled());
    Step(2.0f);
    // The probe meets flat ground 1 2/3 units ahead, so the vehicle halts within
    // one frame's travel past 1 2/3 units before the edge at 35.
    EXPECT_GT(Position().x, 35.0f - 5.0f / 3.0f);
    EXPECT_LE(Position().x, 35.0f - 5.0f / 3.0f + 8.0f / 60.0f + 1e-3f);
    EXPECT_FALSE(animator->Enabled());
    // Turning away, it drives again.
    Stick({-kHalfSqrt2, -kHalfSqrt2});
    Step(0.25f);
    EXPECT_LT(Position().x, 32.0f);
    EXPECT_TRUE(animator->Enabled());
}

// Lifts and throws the player during the per-frame step, as a collision might.
class Pusher : public Behaviour {
public:
    void Update(float) override {
        if (!target) return;
        Transform& t = target->GetTransform();
        t.SetPosition(t.Position() + Vec3{0.5f, 1.5f, 0});
        if (Rigidbody* rb = target->GetComponent<Rigidbody>()) {
            rb->SetVelocity({3, 4, 0});
            rb->SetAngularVelocity({0, 2, 0});
        }
    }
    Ref<GameObject> target;
};

TEST_F(MovementTest, APushIsUndoneAtTheEndOfTheSameFrame) {
    Place({0, 0, 0}, 0.0f);
    scene->CreateObject("Pusher").AddComponent<Pusher>().target = playerObject;
    Start();
    scene->Frame(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(Position().y, 0.0f);
    EXPECT_NEAR(Position().x, 0.5f, 1e-4f);  // x and z stay where the push left them
    EXPECT_EQ(body->Velocity(), Vec3::Zero());
    EXPECT_EQ(body->AngularVelocity(), Vec3::Zero());
}

}  // namespace
}  // namespace orchard::test
