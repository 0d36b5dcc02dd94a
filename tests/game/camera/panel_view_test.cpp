/*
 * Checks that the upgrade handler's panels and the camera change together. Opening activates a
 * panel, starts its fade-in and sends the camera to the fixed view at once. Closing only starts a
 * fade-out; the panel is deactivated and the camera released when that fade completes. The fixture
 * wires three hidden panels to the handler before Start, and their order in the list is the index
 * that the cases use.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "game/camera/camera_controller.h"
#include "game/construction/upgrade_handler.h"
#include "platform/ui/canvas_group.h"
#include "support/scene_fixture.h"

namespace orchard::test {
namespace {

// The upgrade panels' opening and closing, and the camera view that goes with them.
class PanelViewTest : public SceneFixture {
protected:
    PanelViewTest() {
        player = &scene->CreateObject("Player");
        player->GetTransform().SetPosition({10, 0, 10});
        camera = &scene->CreateObject("Camera").AddComponent<CameraController>();
        camera->player = player;
        camera->cameraOffset = {0, 14, -12};
        handler = &scene->CreateObject("Upgrades").AddComponent<UpgradeHandler>();
        GameObject& canvas = scene->CreateObject("MainUI");
        for (const char* name : {"UpgradeCanvas", "WorkerCanvas", "FarmCanvas"}) {
            GameObject& panel = scene->CreateObject(name, &canvas);
            CanvasGroup& group = panel.AddComponent<CanvasGroup>();
            // Transparent and inactive is also the state in which a completed close leaves a
            // panel.
            group.alpha = 0.0f;
            panel.SetActive(false);
            panels.push_back(&group);
        }
        handler->upgradeCanvas = panels[0];
        handler->workerCanvas = panels[1];
        handler->farmCanvas = panels[2];
        Start();
    }

    GameObject* player = nullptr;
    CameraController* camera = nullptr;
    UpgradeHandler* handler = nullptr;
    std::vector<CanvasGroup*> panels;
};

TEST_F(PanelViewTest, EachPanelOpensWithTheCameraViewAndClosesBackToFollowing) {
    struct Case {
        std::function<void()> open;
        std::function<void()> close;
        size_t panel;
    };
    // A local copy of the pointer lets the lambdas capture it by value without capturing the
    // fixture.
    UpgradeHandler* h = handler;
    const Case cases[] = {
        {[h] { h->OpenUpgradeCanvas(); }, [h] { h->CloseUpgradeCanvas(); }, 0},
        {[h] { h->OpenWorkerCanvas(); }, [h] { h->CloseWorkerCanvas(); }, 1},
        {[h] { h->OpenFarmCanvas(); }, [h] { h->CloseFarmCanvas(); }, 2},
    };
    for (const Case& c : cases) {
        CanvasGroup& panel = *panels[c.panel];
        c.open();
        EXPECT_TRUE(panel.Owner().ActiveSelf());
        EXPECT_TRUE(camera->upgrade);
        ASSERT_TRUE(camera->cameraDestination.has_value());
        EXPECT_NEAR(camera->cameraDestination->x, -4.0f, 1e-4f);
        EXPECT_NEAR(camera->cameraDestination->y, 21.0f, 1e-4f);
        // The fade is under way at 0.25 s and done by 0.55 s, so the two steps look at it on both
        // sides of its end.
        Step(0.25f);
        EXPECT_GT(panel.alpha, 0.0f);
        EXPECT_LT(panel.alpha, 1.0f);
        Step(0.3f);
        EXPECT_FLOAT_EQ(panel.alpha, 1.0f);
        // The other panels stay hidden.
        for (size_t k = 0; k < panels.size(); ++k) {
            if (k != c.panel) {
                EXPECT_FALSE(panels[k]->Owner().ActiveSelf());
            }
        }

        c.close();
        Step(0.25f);
        EXPECT_TRUE(panel.Owner().ActiveSelf());  // still fading
        // The camera keeps the panel view as long as the panel can still be seen.
        EXPECT_TRUE(camera->upgrade);
        Step(0.3f);
        EXPECT_FLOAT_EQ(panel.alpha, 0.0f);
        EXPECT_FALSE(panel.Owner().ActiveSelf());
        EXPECT_FALSE(camera->upgrade);
        ASSERT_TRUE(camera->cameraDestination.has_value());
        EXPECT_NEAR(camera->cameraDestination->z, -2.0f, 1e-4f);  // the player's spot + offset
    }
}

// Opening does not stop a running fade-out: its completion still hides the
// panel and unfocuses the camera.
TEST_F(PanelViewTest, OpeningDuringAFadeOutIsUndoneWhenTheFadeOutCompletes) {
    handler->OpenUpgradeCanvas();
    Step(0.6f);
    handler->CloseUpgradeCanvas();
    Step(0.2f);
    handler->OpenUpgradeCanvas();
    EXPECT_TRUE(camera->upgrade);
    // The fade-out began 0.2 + 0.35 = 0.55 s ago and has completed, although the panel was opened
    // again only 0.35 s ago.
    Step(0.35f);
    EXPECT_FALSE(panels[0]->Owner().ActiveSelf());
    EXPECT_FALSE(camera->upgrade);
}

// Compares addresses, so the lookup must return the very component that the fixture added, not
// another handler.
TEST_F(PanelViewTest, InstanceFindsTheSceneHandler) { EXPECT_EQ(&UpgradeHandler::Instance(*scene), handler); }

}  // namespace
}  // namespace orchard::test
