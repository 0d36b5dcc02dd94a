// A machine's work kept in a saved farm: slices held come back in the machine,
// and a batch stopped at any moment makes the same products after the resume.
#include <gtest/gtest.h>

#include <string>

#include "game/construction/build_script.h"
#include "game/construction/upgrade_script.h"
#include "game/core/farm_tally.h"
#include "game/harvest/slice_script.h"
#include "game/processing/blender_script.h"
#include "game/processing/icecream_machine_script.h"
#include "game/processing/production_script.h"
#include "game/processing/smoothie_script.h"
#include "game/save/farm_capture.h"
#include "game/save/farm_restore.h"
#include "game/save/farm_save.h"
#include "platform/scene/scene.h"
#include "platform/ui/text.h"
#include "support/autopilot_session.h"

namespace orchard::test {
namespace {

// The built-in farm, nobody at the wheel; with _buildAll every zone is built.
struct Farm {
    explicit Farm(bool _buildAll) {
        if (!_buildAll) return;
        for (BuildScript* zone : scene.FindObjectsOfType<BuildScript>(true))
            if (!dynamic_cast<UpgradeScript*>(zone) && !zone->built) zone->BuildAtOnce();
        scene.RunPendingStartups();
    }
    BlenderScript* Machine(bool _icecream) {
        for (BlenderScript* m : scene.FindObjectsOfType<BlenderScript>())
            if ((dynamic_cast<IcecreamMachineScript*>(m) != nullptr) == _icecream) return m;
        return nullptr;
    }
    // One frame; the products are taken off the lines, so that no line fills up.
    void Frame() {
        run.Session().Frame(1.0f / 60.0f);
        for (ProductionScript* line : scene.FindObjectsOfType<ProductionScript>())
            while (SmoothieScript* item = line->GetItem()) {
                line->RemoveItem(*item);
                scene.Remove(item->Owner());
            }
    }
    double Time() { return scene.GetTime().time; }
    int32_t Made() { return FarmTally::Instance(scene).productsMade; }
    // _n strawberry slices handed to _machine at once.
    void Hold(BlenderScript& _machine, int _n) {
        // The first single slice of that picture, as a resumed farm takes.
        const GameObject* slice = nullptr;
        for (GameObject* t : scene.Templates())
            for (SliceScript* s : t->GetComponentsInChildren<SliceScript>())
                if (!slice && s->sprite == "strawberry" && s->Owner().GetComponentsInChildren<SliceScript>().size() == 1)
                    slice = &s->Owner();
        ASSERT_NE(slice, nullptr);
        for (int i = 0; i < _n; ++i) {
            GameObject& copy = scene.Instantiate(*slice, _machine.GetTransform().Position(), {});
            _machine.HoldAtOnce(*copy.GetComponent<SliceScript>());
        }
    }

    AutopilotSession run{AutopilotSession::Options(1, false)};
    Scene& scene = run.GetScene();
};

TEST(MachineSaveTest, ABatchStoppedAtAnyMomentMakesTheSameProductsAfterTheResume) {
    // 30 slices: the blender waits 1.5 s, fills its jar over 1.5 s while it
    // consumes them for 3 s, and draws 12 smoothies; the ice-cream machine
    // waits 1 s, consumes for 3 s and makes 15 ice creams.
    const struct {
        bool icecream;
        double at;  // seconds after the batch was turned on
        const char* moment;
    } cases[] = {
        {false, 0.5, "before it begins"},        {false, 2.0, "filling and consuming"},
        {false, 4.0, "consuming, the jar full"}, {false, 5.5, "the first smoothies drawn"},
        {false, 9.0, "most smoothies drawn"},    {true, 0.5, "before it begins"},
        {true, 2.5, "consuming"},                {true, 5.0, "the first ice creams made"},
        {true, 9.0, "most ice creams made"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.icecream ? "ice-cream machine, " : "blender, ") + c.moment);
        Farm played(true);
        ASSERT_TRUE(played.run.Ok()) << played.run.Errors();
        BlenderScript* machine = played.Machine(c.icecream);
        ASSERT_NE(machine, nullptr);
        played.Hold(*machine, 30);
        machine->TurnOn();
        const double end = played.Time() + c.at;
        while (played.Time() + 1e-6 < end) played.Frame();
        ASSERT_TRUE(machine->on);
        const FarmSave save = CaptureFarm(played.scene);
        ASSERT_EQ(save.machines.size(), 1u);
        const SavedMachine& kept = save.machines[0];
        // Before its start a batch is its slices; after it, the products it still makes.
        EXPECT_EQ(kept.starting, machine->Starting());
        EXPECT_EQ(kept.slices.size(), machine->Starting() ? 30u : 0u);
        EXPECT_EQ(kept.owed > 0, !machine->Starting());
        const Color color = machine->ProductColor();

        const int32_t madeBefore = played.Made();
        for (int frame = 0; machine->on && frame < 60 * 60; ++frame) played.Frame();
        ASSERT_FALSE(machine->on);
        const int32_t madeOn = played.Made() - madeBefore;
        EXPECT_GT(madeOn, 0);

        Farm resumed(false);
        std::string problem;
        ASSERT_TRUE(RestoreFarm(resumed.scene, save, problem)) << problem;
        BlenderScript* again = resumed.Machine(c.icecream);
        ASSERT_NE(again, nullptr);
        EXPECT_TRUE(again->on);
        if (!c.icecream) {
            EXPECT_EQ(again->ProductColor(), color);
        }
        const int32_t madeAtResume = resumed.Made();
        for (int frame = 0; again->on && frame < 60 * 60; ++frame) resumed.Frame();
        EXPECT_FALSE(again->on);
        EXPECT_EQ(resumed.Made() - madeAtResume, madeOn);
        // Idle again, it takes slices.
        EXPECT_TRUE(again->HasSpace());
    }
}

TEST(MachineSaveTest, HeldSlicesComeBackInTheMachine) {
    // A machine holds slices while the player stands at its intake; a full one starts at once.
    const struct {
        int held;
        bool runs;
    } cases[] = {{20, false}, {50, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.held) + " slices held");
        Farm played(false);
        ASSERT_TRUE(played.run.Ok()) << played.run.Errors();
        BlenderScript* blender = played.Machine(false);
        ASSERT_NE(blender, nullptr);
        played.Hold(*blender, c.held);
        const FarmSave save = CaptureFarm(played.scene);
        ASSERT_EQ(save.machines.size(), 1u);
        EXPECT_EQ(save.machines[0].slices, std::vector<std::string>(size_t(c.held), "strawberry"));
        EXPECT_FALSE(save.machines[0].starting);

        Farm resumed(false);
        std::string problem;
        ASSERT_TRUE(RestoreFarm(resumed.scene, save, problem)) << problem;
        BlenderScript* again = resumed.Machine(false);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->on, c.runs);
        EXPECT_EQ(again->sliceText->GetText(), std::to_string(c.held) + "/50");
        // Dropped into the machine, they settle there: none falls out and is lost.
        for (int frame = 0; frame < 60; ++frame) resumed.Frame();
        if (!c.runs) {
            EXPECT_EQ(again->SliceCount(), c.held);
            for (const Ref<SliceScript>& s : again->slices) EXPECT_TRUE(s);
        }
    }
}

}  // namespace
}  // namespace orchard::test
