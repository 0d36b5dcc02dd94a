/*
 * Checks how the camera follows a player, eases to a destination and switches to a fixed view
 * while a panel is open. The cases set positions directly, call Start once, then advance frames
 * and compare the camera with the player's position plus an offset. The optional cameraDestination
 * links the steps: leaving the dead zone or changing the view fills it, and later frames ease
 * towards it. Cases that run in a loop clear it first, since a leftover destination would keep the
 * camera moving.
 */
#include <gtest/gtest.h>

#include "game/camera/camera_controller.h"
#include "platform/core/quat.h"
#include "support/scene_fixture.h"

namespace orchard::test {
namespace {

// Compares each component by itself. The default suits positions that are set or computed in one
// go; callers that wait for easing to settle pass 1e-3.
void ExpectNear(const Vec3& _a, const Vec3& _b, float _tolerance = 1e-4f) {
    EXPECT_NEAR(_a.x, _b.x, _tolerance);
    EXPECT_NEAR(_a.y, _b.y, _tolerance);
    EXPECT_NEAR(_a.z, _b.z, _tolerance);
}

class CameraControllerTest : public SceneFixture {
protected:
    // Leaves Start to each test, so that a test can still change the setting, the offset or the
    // player's place before start-up reads them. Index 0 picks the only entry: offset {0, 14,
    // -12}, pitch 48 degrees.
    CameraControllerTest() {
        // The longest frame used below is 2 s, which stays under this cap.
        scene->MutableSettings().maxFrameTime = 5.0f;  // long frames pin the easing limit
        player = &scene->CreateObject("Player");
        cameraObject = &scene->CreateObject("Camera");
        camera = &cameraObject->AddComponent<CameraController>();
        camera->player = player;
        camera->settings = {CameraSettings{{0, 14, -12}, {48, 0, 0}}};
        camera->cameraSettings = 0;
    }
    Vec3 CameraPosition() const { return cameraObject->GetTransform().Position(); }
    void MovePlayer(const Vec3& _p) { player->GetTransform().SetPosition(_p); }

    GameObject* player = nullptr;
    GameObject* cameraObject = nullptr;
    CameraController* camera = nullptr;
};

TEST_F(CameraControllerTest, StartUpPlacesTheCameraOnThePlayerWithTheSetting) {
    MovePlayer({3, 0, -6});
    Start();
    // Player plus offset: 3 + 0, 0 + 14, -6 - 12.
    ExpectNear(CameraPosition(), {3, 14, -18});
    ExpectNear(camera->cameraOffset, {0, 14, -12});
    EXPECT_LT(Angle(cameraObject->GetTransform().Rotation(), Quat::FromEuler({48, 0, 0})), 0.01f);
    // Start-up puts the camera in place at once, so there is nothing left to ease towards.
    EXPECT_FALSE(camera->cameraDestination.has_value());
}

// The dead zone is tested per axis, along x and z only.
TEST_F(CameraControllerTest, DeadZoneHoldsTheCameraUntilAnAxisLeavesIt) {
    Start();
    const Vec3 rest = CameraPosition();
    struct Case {
        Vec3 player;
        bool moves;
    };
    // The limit lies between 1.9 and 2.1 units. The first case is about 2.12 units away on the
    // diagonal and must still hold, which a test of the plain distance would get wrong.
    const Case cases[] = {
        {{1.5f, 0, 1.5f}, false},   // inside on both axes
        {{-1.9f, 0, 1.9f}, false},  // still inside
        {{0, 10, 0}, false},        // height never leaves the dead zone
        {{2.5f, 0, 1.5f}, true},    // one more unit along x
        {{1.5f, 0, 2.5f}, true},    // one more unit along z
        {{0, 0, -2.1f}, true},
    };
    for (const Case& c : cases) {
        // Undoes the previous case: a destination once set is followed even inside the dead zone,
        // so it has to go along with the moved camera.
        cameraObject->GetTransform().SetPosition(rest);
        camera->cameraDestination.reset();
        MovePlayer(c.player);
        Frames(3);
        if (c.moves) {
            ASSERT_TRUE(camera->cameraDestination.has_value()) << c.player.x << "," << c.player.z;
            // The destination is the full new spot, y included.
            ExpectNear(*camera->cameraDestination, c.player + Vec3{0, 14, -12});
            EXPECT_GT(Distance(CameraPosition(), rest), 0.01f);
        } else {
            EXPECT_FALSE(camera->cameraDestination.has_value()) << c.player.x << "," << c.player.z;
            ExpectNear(CameraPosition(), rest);
        }
    }
}

TEST_F(CameraControllerTest, KeepsEasingToTheLastDestinationOnceInsideTheDeadZone) {
    Start();
    MovePlayer({4, 0, 0});
    // Ten seconds in frames of 0.1 s give the easing time to settle.
    Step(10.0f, 0.1f);
    // Arrived at the destination, although the dead zone alone would have stopped it 2 units short.
    ExpectNear(CameraPosition(), {4, 14, -12}, 1e-3f);
}

TEST_F(CameraControllerTest, EasingFactorIsSpeedTimesFrameTimeLimitedToOne) {
    struct Case {
        float speed;
        float dt;
        float fraction;  // of the remaining way covered in one frame
    };
    // The factor is min(1, speed * dt): 1 * 0.5 covers half the way, 1 * 2 and 3 * 0.5 are cut to
    // 1 so that the camera cannot overshoot, and 0.5 * 0.2 covers a tenth. Over 10 units along x
    // that is 5, 10, 10 and 1.
    const Case cases[] = {{1.0f, 0.5f, 0.5f}, {1.0f, 2.0f, 1.0f}, {3.0f, 0.5f, 1.0f}, {0.5f, 0.2f, 0.1f}};
    Start();
    for (const Case& c : cases) {
        camera->cameraSpeed = c.speed;
        MovePlayer({0, 0, 0});
        cameraObject->GetTransform().SetPosition({0, 14, -12});
        camera->cameraDestination.reset();
        MovePlayer({10, 0, 0});
        const Vec3 before = CameraPosition();
        scene->Frame(c.dt);
        ExpectNear(CameraPosition(), before + (Vec3{10, 14, -12} - before) * c.fraction);
    }
}

TEST_F(CameraControllerTest, PanelViewEasesToAFixedPointAndIgnoresThePlayer) {
    Start();
    MovePlayer({10, 0, 10});
    // One frame outside the dead zone sets a follow destination first, which the panel view then
    // has to replace.
    Frames(1);
    camera->FocusOnPlayerUpgrade();
    EXPECT_TRUE(camera->upgrade);
    ASSERT_TRUE(camera->cameraDestination.has_value());
    ExpectNear(*camera->cameraDestination, {-4, 21, -4});
    const Quat orientation = cameraObject->GetTransform().Rotation();

    // Far outside the dead zone, where following would have set a new destination.
    MovePlayer({30, 0, -20});
    Step(15.0f, 0.1f);
    ExpectNear(*camera->cameraDestination, {-4, 21, -4});
    ExpectNear(CameraPosition(), {-4, 21, -4}, 1e-3f);
    EXPECT_LT(Angle(cameraObject->GetTransform().Rotation(), orientation), 0.01f);
}

TEST_F(CameraControllerTest, UnfocusReturnsToThePlayerAndResetsTheOrientation) {
    Start();
    camera->FocusOnPlayerUpgrade();
    cameraObject->GetTransform().SetEuler({10, 20, 0});  // turned away meanwhile
    MovePlayer({5, 0, 5});
    Frames(2);
    camera->Unfocus();
    EXPECT_FALSE(camera->upgrade);
    ASSERT_TRUE(camera->cameraDestination.has_value());
    // Unfocus fills the destination itself, before another frame runs: {5, 0, 5} + {0, 14, -12}.
    // The orientation is restored at once too, while the position eases.
    ExpectNear(*camera->cameraDestination, {5, 14, -7});
    EXPECT_LT(Angle(cameraObject->GetTransform().Rotation(), Quat::FromEuler({48, 0, 0})), 0.01f);
    const Vec3 before = CameraPosition();
    Frames(1);
    // Eases, does not jump.
    EXPECT_GT(Distance(CameraPosition(), {5, 14, -7}), 0.5f * Distance(before, {5, 14, -7}));
    Step(15.0f, 0.1f);
    ExpectNear(CameraPosition(), {5, 14, -7}, 1e-3f);
}

// Index -1 means no setting: start-up, focusing and unfocusing must all leave the offset and the
// orientation as they were given here.
TEST_F(CameraControllerTest, WithoutASettingTheSceneOffsetAndOrientationStay) {
    camera->cameraSettings = -1;
    camera->cameraOffset = {2, 10, -8};
    cameraObject->GetTransform().SetEuler({30, 15, 0});
    const Quat sceneOrientation = cameraObject->GetTransform().Rotation();
    Start();
    ExpectNear(CameraPosition(), {2, 10, -8});
    camera->FocusOnPlayerUpgrade();
    Step(2.0f, 0.1f);
    EXPECT_LT(Angle(cameraObject->GetTransform().Rotation(), sceneOrientation), 0.01f);
    camera->Unfocus();
    ExpectNear(camera->cameraOffset, {2, 10, -8});
    EXPECT_LT(Angle(cameraObject->GetTransform().Rotation(), sceneOrientation), 0.01f);
}

// An index past the list's end counts as no setting rather than reading past it.
TEST_F(CameraControllerTest, ASettingIndexPastTheListIsNone) {
    // The fixture's list has one entry, so 0 is the only index that picks a setting.
    camera->cameraSettings = 3;
    camera->cameraOffset = {1, 9, -7};
    Start();
    ExpectNear(camera->cameraOffset, {1, 9, -7});
    ExpectNear(CameraPosition(), {1, 9, -7});
}

TEST_F(CameraControllerTest, AnAbsentPlayerStopsTheCamera) {
    Start();
    camera->FocusOnPlayerUpgrade();
    const Vec3 before = CameraPosition();
    // The panel view's destination is a fixed point that does not depend on the player, yet losing
    // the player must stop the camera on its way there.
    scene->Remove(*player);
    Step(1.0f, 0.1f);
    ExpectNear(CameraPosition(), before);
}

}  // namespace
}  // namespace orchard::test
