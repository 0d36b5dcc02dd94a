// Writes the timelines under tests/app/scenarios/ from the scene as it is now:
//   ORCHARD_RECORD_SCENARIOS=1 build/bin/test_app_replays --gtest_filter=ScenarioRecording.*
// The autopilot plays until each scenario's point is reached, then lets go of
// the stick; the recorder (--record-input) writes what it did. Without the
// variable these cases are skipped; ScenarioTest replays the committed files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "game/construction/build_script.h"
#include "game/construction/upgrade_handler.h"
#include "game/construction/upgrade_script.h"
#include "game/player/stickman_controller.h"
#include "game/processing/blender_script.h"
#include "game/processing/production_script.h"
#include "game/sales/stall_script.h"
#include "platform/ui/virtual_joystick.h"
#include "scenarios.h"
#include "support/autopilot_session.h"
#include "tooling/autopilot/autopilot.h"

namespace orchard::test {
namespace {

class ScenarioRecording : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("ORCHARD_RECORD_SCENARIOS")) GTEST_SKIP() << "set ORCHARD_RECORD_SCENARIOS=1 to write the scenario files";
    }

    // Plays with the autopilot until _reached holds (at most _limit seconds),
    // then rests the stick for the scenario's tail and writes the timeline.
    void Record(const Scenario& _scenario, double _limit, const std::function<bool(Scene&, Autopilot&)>& _reached,
                const std::string& _firstPurchase = "") {
        AppOptions o = AutopilotSession::Options(1);
        o.recordPath = ScenarioPath(_scenario);
        AutopilotSession run(o);
        ASSERT_TRUE(run.Ok()) << run.Errors();
        Scene& scene = run.GetScene();
        Autopilot& pilot = *run.Session().GetAutopilot();
        pilot.firstPurchase = _firstPurchase;
        bool reached = false;
        while (!reached && scene.GetTime().time < _limit) {
            run.Session().Frame(1.0f / 60.0f);
            reached = _reached(scene, pilot);
        }
        ASSERT_TRUE(reached) << _scenario.name << ": not reached within " << _limit << " s";
        LetGo(run);
        run.RunUntil(scene.GetTime().time + _scenario.tail);
        std::vector<std::string> errors;
        ASSERT_TRUE(run.Session().WriteOutputs(errors)) << (errors.empty() ? "" : errors[0]);
        std::printf("%s: %zu events, point reached at %.2f s\n", _scenario.name, run.Session().Recorder()->EventCount(),
                    scene.GetTime().time - _scenario.tail);
    }

    static void LetGo(AutopilotSession& _run) {
        Scene& scene = _run.GetScene();
        if (Autopilot* pilot = _run.Session().GetAutopilot()) scene.RemoveComponent(*pilot);
        Stick(scene, Vec2{});
    }
    static void Stick(Scene& _scene, Vec2 _d) { _scene.FindObjectOfType<VirtualJoystick>(true)->SetDirection(_d); }
    static StickmanController& Player(Scene& _scene) { return *_scene.FindObjectOfType<StickmanController>(true); }
};

TEST_F(ScenarioRecording, Shore) {
    // No autopilot here: the stick is pushed screen-up-left (world +z) until the
    // vehicle stands at the shore for a second, then right along it.
    AppOptions o = AutopilotSession::Options(1);
    o.recordPath = ScenarioPath(kShore);
    AutopilotSession run(o);
    ASSERT_TRUE(run.Ok()) << run.Errors();
    Scene& scene = run.GetScene();
    LetGo(run);
    const Vec2 north{-0.707f, 0.707f};
    const Vec2 east{0.707f, 0.707f};
    Stick(scene, north);
    double still = 0.0;
    Vec3 last = Player(scene).GetTransform().Position();
    while (still < 1.0 && scene.GetTime().time < 30.0) {
        run.Session().Frame(1.0f / 60.0f);
        const Vec3 now = Player(scene).GetTransform().Position();
        still = Distance(now, last) < 1e-4f ? still + 1.0 / 60.0 : 0.0;
        last = now;
    }
    ASSERT_GE(still, 1.0) << "the vehicle never stopped";
    Stick(scene, east);
    run.RunUntil(scene.GetTime().time + 1.5);
    Stick(scene, Vec2{});
    run.RunUntil(scene.GetTime().time + kShore.tail);
    std::vector<std::string> errors;
    ASSERT_TRUE(run.Session().WriteOutputs(errors)) << (errors.empty() ? "" : errors[0]);
}

TEST_F(ScenarioRecording, HarvestBlendCarry) {
    Record(kHarvestBlend, 120.0, [](Scene& _s, Autopilot&) { return Player(_s).GetSmoothies() >= 3; });
}

TEST_F(ScenarioRecording, HarvestToCoins) {
    Record(kToCoins, 180.0, [](Scene& _s, Autopilot&) { return Player(_s).coins >= 25; });
}

TEST_F(ScenarioRecording, BuildAndUpgrade) {
    double boughtAt = -1.0;
    Record(kBuildUpgrade, 600.0, [&](Scene& _s, Autopilot&) {
        const StickmanController& p = Player(_s);
        bool built = false;
        for (BuildScript* z : _s.FindObjectsOfType<BuildScript>(true))
            built = built || (!dynamic_cast<UpgradeScript*>(z) && z->built);
        if (boughtAt < 0.0 && p.speedLevel + p.manipLevel + p.containerLevel > 0) boughtAt = _s.GetTime().time;
        // Until the bought button's tilt has ended and its label shows the next price.
        return built && boughtAt >= 0.0 && _s.GetTime().time > boughtAt + 0.5;
    });
}

TEST_F(ScenarioRecording, WorkerCarries) {
    // The autopilot saves for a worker first; after the hire it plays on, through
    // the first building (the sounds of paying and building come from this
    // timeline), until products are coming out of a line while it is out of
    // reach of every line (3 units) and every stall (6.5); there it lets go,
    // and only the worker can stock a shelf (with one stall for the first
    // twenty minutes the player's stack is seldom empty; what it holds stays there).
    // Some seconds after the building, once its rise and the nudge out of its zone are over.
    double builtAt = -1.0;
    Record(kWorker, 900.0, [&](Scene& _s, Autopilot&) {
        UpgradeHandler* h = _s.FindObjectOfType<UpgradeHandler>();
        const StickmanController& p = Player(_s);
        if (!h || h->WorkerCount() == 0) return false;
        if (builtAt < 0.0)
            for (BuildScript* z : _s.FindObjectsOfType<BuildScript>(true))
                if (!dynamic_cast<UpgradeScript*>(z) && z->built) builtAt = _s.GetTime().time;
        if (builtAt < 0.0 || _s.GetTime().time < builtAt + 5.0) return false;
        const Vec3 at = p.GetTransform().Position();
        bool producing = false;
        for (ProductionScript* line : _s.FindObjectsOfType<ProductionScript>()) {
            const BlenderScript* machine = line->Owner().GetComponent<BlenderScript>();
            producing = producing || (machine && machine->on) || line->GetItem();
            const GameObject* parent = line->Owner().Parent();
            for (int32_t i = 0; i < line->maxAmount; ++i) {
                const Vec3 slot = parent ? parent->GetTransform().TransformPoint(line->SlotPosition(i)) : line->SlotPosition(i);
                if (Distance(slot, at) < 4.0f) return false;
            }
        }
        for (StallScript* stall : _s.FindObjectsOfType<StallScript>())
            if (Distance(stall->GetTransform().Position(), at) < 8.0f) return false;
        return producing;
    }, "SpawnWorker");
}

TEST_F(ScenarioRecording, MachineLevel) {
    // The autopilot plays, cheapest purchase first, until a machine's first
    // level is bought and the machine has bounced to its new size.
    Record(kMachineLevel, 2400.0, [](Scene& _s, Autopilot&) {
        for (UpgradeScript* zone : _s.FindObjectsOfType<UpgradeScript>(true))
            if (zone->level > 0 && !zone->building) return true;
        return false;
    });
}

}  // namespace
}  // namespace orchard::test
