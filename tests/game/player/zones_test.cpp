#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/camera/camera_controller.h"
#include "game/construction/upgrade_handler.h"
#include "game/harvest/container_script.h"
#include "game/harvest/slice_script.h"
#include "game/processing/blender_script.h"
#include "platform/ui/canvas_group.h"
#include "support/player_world.h"

namespace orchard::test {
namespace {

constexpr float kStep = 0.02f;  // one frame = one physics step
constexpr float kHalfSqrt2 = 0.70710678f;

class StockZoneTest : public PlayerWorld {
protected:
    // A machine whose intake ("Stock") is a trigger box of 6 x 4 x 6 around _at.
    BlenderScript& MakeMachine(const std::string& _name, const Vec3& _at) {
        GameObject& machine = scene->CreateObject(_name);
        machine.GetTransform().SetPosition(_at + Vec3{0, 0, 5});
        BlenderScript& blender = machine.AddComponent<BlenderScript>();
        blender.maxAmount = 50;
        GameObject& zone = MakeBox(_name + "Stock", "Default", {0, 1, -5}, {6, 4, 6}, true, &machine);
        zone.SetTag("Stock");
        return blender;
    }
    void FillContainer(int _slices) {
        ContainerScript& box = *player->container;
        for (int i = 0; i < _slices; ++i) {
            GameObject& o = scene->CreateObject("Slice" + std::to_string(i), box.sliceTarget.Get());
            box.AddSlice(o.AddComponent<SliceScript>());
        }
    }
    int Held() const { return player->container->SliceCount(); }
    // Steps one physics step per frame and records the container count after each.
    std::vector<int> Trace(int _steps) {
        std::vector<int> counts;
        for (int i = 0; i < _steps; ++i) {
            scene->Frame(kStep);
            counts.push_back(Held());
        }
        return counts;
    }
    // Steps at which the count fell.
    static std::vector<int> Moves(const std::vector<int>& _trace, int _start) {
        std::vector<int> at;
        int before = _start;
        for (size_t i = 0; i < _trace.size(); ++i) {
            if (_trace[i] < before) at.push_back(static_cast<int>(i));
            EXPECT_GE(before - _trace[i], 0);
            EXPECT_LE(before - _trace[i], 1) << "more than one slice in one physics step";
            before = _trace[i];
        }
        return at;
    }
};

// The timer counts 60 per second and is reset to 3 sixtieths: with 0.02 s steps
// one slice moves every third step, the first one on the first step in the zone.
TEST_F(StockZoneTest, StandingStillHandsOverOneSliceEveryThirdStepNewestFirst) {
    BlenderScript& blender = MakeMachine("Blender", {0, 0, -6});
    FillContainer(5);
    std::vector<Ref<SliceScript>> held = player->container->slices;
    Start();
    const std::vector<int> moves = Moves(Trace(20), 5);
    ASSERT_EQ(moves.size(), 5u);
    EXPECT_LE(moves[0], 1);
    for (size_t i = 1; i < moves.size(); ++i) EXPECT_EQ(moves[i] - moves[i - 1], 3);
    ASSERT_EQ(blender.slices.size(), 5u);
    EXPECT_EQ(blender.slices[0], held[4]);  // the most recent one went first
    EXPECT_EQ(blender.slices[4], held[0]);
    EXPECT_EQ(slicesText->GetText(), "0/50");
    EXPECT_TRUE(blender.on);  // the container ran empty
}

TEST_F(StockZoneTest, NoSliceMovesWhileTheStickIsDeflected) {
    // At the shore, facing the water: the stick is deflected but the vehicle cannot advance.
    Place({34, 0, 0}, 90.0f);
    MakeMachine("Blender", {34, 0, 0});
    FillContainer(4);
    Start();
    Stick({kHalfSqrt2, kHalfSqrt2});
    const std::vector<int> still = Trace(15);
    EXPECT_EQ(still.back(), 4);
    EXPECT_NEAR(Position().x, 34.0f, 1e-4f);
    Stick({0, 0});
    const std::vector<int> moves = Moves(Trace(12), 4);
    ASSERT_FALSE(moves.empty());
    EXPECT_LE(moves[0], 1);  // released: the transfer starts at once
}

TEST_F(StockZoneTest, TheTimerKeepsItsValueBetweenVisits) {
    MakeMachine("First", {0, 0, -6});
    MakeMachine("Second", {0, 0, 10});
    FillContainer(6);
    Start();
    const std::vector<int> first = Moves(Trace(2), 6);  // one slice, then one step more
    ASSERT_EQ(first.size(), 1u);
    EXPECT_FLOAT_EQ(player->waitTimer, 3.0f - 60.0f * kStep * static_cast<float>(1 - first[0]));
    const float kept = player->waitTimer;
    Place({0, 0, 10});  // over to the other machine's intake
    const int before = Held();
    const std::vector<int> second = Moves(Trace(6), before);
    ASSERT_FALSE(second.empty());
    // A fresh timer would move a slice on the first step; the kept one needs more.
    EXPECT_GT(kept, 60.0f * kStep);
    EXPECT_GE(second[0], 1);
}

TEST_F(StockZoneTest, LeavingTurnsTheMachineOnEvenWithoutAHandOver) {
    BlenderScript& holding = MakeMachine("Holding", {0, 0, 10});
    BlenderScript& empty = MakeMachine("Empty", {0, 0, 20});
    FillContainer(3);
    Place({0, 0, 4}, 0.0f);
    Start();
    GameObject& extra = scene->CreateObject("Extra");
    holding.AddSlice(extra.AddComponent<SliceScript>());  // the container still holds slices: it stays off
    EXPECT_FALSE(holding.on);
    Step(0.2f, kStep);
    // Drive through both intakes without stopping.
    Stick({-kHalfSqrt2, kHalfSqrt2});  // straight along +z
    Step(3.0f, kStep);
    Stick({0, 0});
    EXPECT_GT(Position().z, 24.0f);
    EXPECT_EQ(Held(), 3);
    EXPECT_TRUE(holding.on);
    EXPECT_FALSE(empty.on);  // nothing to start with
}

class PanelZoneTest : public PlayerWorld {
protected:
    PanelZoneTest() {
        camera = &scene->CreateObject("Camera").AddComponent<CameraController>();
        camera->player = playerObject;
        camera->cameraOffset = {0, 14, -12};
        handler = &scene->CreateObject("Upgrades").AddComponent<UpgradeHandler>();
        for (const char* name : {"UpgradeCanvas", "WorkerCanvas", "FarmCanvas"}) {
            GameObject& panel = scene->CreateObject(name);
            CanvasGroup& group = panel.AddComponent<CanvasGroup>();
            group.alpha = 0.0f;
            panel.SetActive(false);
            panels.push_back(&group);
        }
        handler->upgradeCanvas = panels[0];
        handler->workerCanvas = panels[1];
        handler->farmCanvas = panels[2];
        const char* tags[] = {"Upgrade", "Workerupgrade", "Farmupgrade"};
        for (int i = 0; i < 3; ++i)
            MakeBox(std::string(tags[i]) + "Zone", "Default", {-10.0f + 10.0f * i, 1, 10}, {3, 3, 3}, true)
                .SetTag(tags[i]);
        Place({-10, 0, 0}, 0.0f);
        Start();
        Step(0.2f, kStep);
    }
    bool Shown(int _panel) const { return panels[static_cast<size_t>(_panel)]->Owner().ActiveSelf(); }
    void DriveZ(float _seconds, float _sign) {
        Stick(Vec2{-kHalfSqrt2, kHalfSqrt2} * _sign);
        Step(_seconds, kStep);
        Stick({0, 0});
    }

    CameraController* camera = nullptr;
    UpgradeHandler* handler = nullptr;
    std::vector<CanvasGroup*> panels;
};

TEST_F(PanelZoneTest, DrivingThroughOpensNothingStoppingOpensOnceLeavingRearms) {
    DriveZ(2.5f, 1.0f);  // from z 0 to z 20, through the "Upgrade" zone at z 10
    EXPECT_GT(Position().z, 15.0f);
    Step(0.5f, kStep);
    EXPECT_FALSE(Shown(0));
    EXPECT_FALSE(camera->upgrade);

    DriveZ(1.25f, -1.0f);  // back to z 10 and stop inside
    EXPECT_NEAR(Position().z, 10.0f, 0.5f);
    Step(0.1f, kStep);
    EXPECT_TRUE(Shown(0));
    EXPECT_TRUE(camera->upgrade);
    EXPECT_FALSE(player->upgradeOpen);

    handler->CloseUpgradeCanvas();
    Step(1.0f, kStep);
    EXPECT_FALSE(Shown(0));  // standing still does not open it again
    EXPECT_FALSE(camera->upgrade);

    DriveZ(0.75f, 1.0f);   // out
    DriveZ(0.75f, -1.0f);  // and back in
    Step(0.1f, kStep);
    EXPECT_TRUE(Shown(0));
}

TEST_F(PanelZoneTest, EachZoneOpensItsOwnPanel) {
    for (int i = 0; i < 3; ++i) {
        Place({-10.0f + 10.0f * i, 0, 0}, 0.0f);
        Step(0.1f, kStep);
        DriveZ(1.25f, 1.0f);
        Step(0.1f, kStep);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(Shown(k), k <= i) << "zone " << i << " panel " << k;
    }
}

}  // namespace
}  // namespace orchard::test
