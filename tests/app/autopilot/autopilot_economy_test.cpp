#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/construction/upgrade_handler.h"
#include "game/player/stickman_controller.h"
#include "game/processing/blender_script.h"
#include "platform/data/builtin_scene.h"
#include "platform/data/state_dump.h"
#include "platform/physics/collider.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/virtual_joystick.h"
#include "support/autopilot_session.h"
#include "tooling/autopilot/autopilot.h"
#include "tooling/watch/economy_watch.h"

namespace orchard::test {
namespace {

StickmanController& Player(Scene& _scene) { return *_scene.FindObjectOfType<StickmanController>(true); }

// Whether _p lies over the box of _collider (upright), grown by _margin.
bool Over(const BoxCollider& _collider, const Vec3& _p, float _margin) {
    const Transform& t = _collider.GetTransform();
    const Vec3 c = t.TransformPoint(_collider.Center());
    const Vec3 half = _collider.size.Scaled(t.LossyScale()) * 0.5f;
    return std::fabs(_p.x - c.x) <= half.x + _margin && std::fabs(_p.z - c.z) <= half.z + _margin;
}

// Rules of driving checked after every frame: the vehicle never drives
// through a machine, and leaves a machine's "Stock" zone only when its
// container is empty or the machine is on or full.
class DrivingRules {
public:
    void Check(Scene& _scene) {
        StickmanController& p = Player(_scene);
        const Vec3 at = p.GetTransform().Position();
        const bool resting = p.joystick->Direction().SqrLength() == 0.0f;
        for (BlenderScript* machine : _scene.FindObjectsOfType<BlenderScript>()) {
            for (BoxCollider* box : machine->Owner().GetComponents<BoxCollider>())
                if (!box->IsTrigger() && Over(*box, at, -0.3f)) ++throughMachine;
            for (Transform* child : machine->GetTransform().Children()) {
                BoxCollider* zone = child->Owner().GetComponent<BoxCollider>();
                if (child->Owner().Tag() != "Stock" || !zone || !Over(*zone, at, 0.0f)) continue;
                const bool done = p.ContainerEmpty() || machine->on || !machine->HasSpace();
                if (wasResting && !resting && !done) ++leftTooEarly;
                if (resting && !done) ++feedingFrames;
            }
        }
        wasResting = resting;
    }
    int throughMachine = 0;  // frames with the vehicle's centre inside a machine
    int leftTooEarly = 0;    // times it drove off a Stock zone with slices left for a machine with room
    int feedingFrames = 0;   // frames stood feeding a machine
private:
    bool wasResting = false;
};

// Five game minutes of the built-in scene played by the autopilot at 60 frames a second.
TEST(AutopilotEconomyTest, FiveMinutesGoFromTheFirstSliceToPanelPurchases) {
    AutopilotSession run(AutopilotSession::Options(1));
    ASSERT_TRUE(run.Ok()) << run.Errors();
    Scene& scene = run.GetScene();
    const int32_t startCoins = Player(scene).coins;
    EconomyWatch watch;
    DrivingRules rules;
    std::vector<std::string> pressed;
    run.Session().GetAutopilot()->SetPressListener([&](const std::string& _path) { pressed.push_back(_path); });
    watch.Begin(scene);
    run.RunUntil(300.0, [&] {
        watch.Observe(scene);
        rules.Check(scene);
    });
    std::printf("%s", watch.Report().c_str());
    EXPECT_EQ(rules.throughMachine, 0) << "the vehicle drove through a machine";
    EXPECT_EQ(rules.leftTooEarly, 0) << "the vehicle left a Stock zone before its slices were handed over";
    EXPECT_GT(rules.feedingFrames, 0) << "the vehicle never stood feeding a machine";

    // The road from a fruit to a coin, in its order.
    ASSERT_TRUE(watch.firstSlice && watch.firstSmoothie && watch.firstSale && watch.firstCoin && watch.firstBuilt)
        << watch.Report();
    EXPECT_LT(*watch.firstSlice, *watch.firstSmoothie);
    EXPECT_LT(*watch.firstSmoothie, *watch.firstSale);
    EXPECT_LE(*watch.firstSale, *watch.firstCoin);
    EXPECT_LT(*watch.firstCoin, *watch.firstBuilt);
    EXPECT_LT(*watch.firstSlice, 15.0);
    EXPECT_LT(*watch.firstSale, 60.0);
    EXPECT_LT(*watch.firstBuilt, 150.0) << "the first build zone is paid and built within two and a half minutes";

    // Something bought after the first building, and a purchase on a panel.
    bool later = false, onPanel = false;
    for (const EconomyWatch::Milestone& m : watch.Purchases()) {
        later = later || m.time > *watch.firstBuilt;
        onPanel = onPanel || m.what.rfind("Upgrade", 0) == 0 || m.what.rfind("SpawnWorker", 0) == 0;
    }
    EXPECT_TRUE(later) << watch.Report();
    EXPECT_TRUE(onPanel) << watch.Report();

    // The only buttons it touched are those of the upgrade panels.
    const UpgradeHandler* handler = scene.FindObjectOfType<UpgradeHandler>();
    ASSERT_NE(handler, nullptr);
    EXPECT_FALSE(pressed.empty());
    for (const std::string& path : pressed) {
        const GameObject* button = scene.FindByPath(path);
        ASSERT_NE(button, nullptr) << path;
        EXPECT_NE(button->GetComponent<Button>(), nullptr) << path;
        bool underPanel = false;
        for (const Ref<CanvasGroup>& panel : {handler->upgradeCanvas, handler->workerCanvas, handler->farmCanvas})
            underPanel = underPanel || (panel && button->GetTransform().IsChildOf(panel->GetTransform()));
        EXPECT_TRUE(underPanel) << path;
    }

    EXPECT_GE(watch.SlicesHarvested(), 200);
    EXPECT_GE(watch.SmoothiesMade(), 40);
    EXPECT_GE(watch.ProductsSold(), 40);
    EXPECT_GE(5 * watch.CashArrived(), 1000);

    // Coins came only from cash and went only to the game's prices: the
    // autopilot let go and the last coins counted in, wallet and purchases add up.
    scene.RemoveComponent(*run.Session().GetAutopilot());
    Player(scene).joystick->SetDirection(Vec2{});
    run.RunUntil(305.0, [&] { watch.Observe(scene); });
    EXPECT_EQ(startCoins + 5 * int64_t(watch.CashArrived()), Player(scene).coins + watch.Spent(scene)) << watch.Report();

    // Every rule of the economy held through the whole game.
    const InvariantWatch* invariants = run.Session().Invariants();
    ASSERT_NE(invariants, nullptr);
    EXPECT_TRUE(invariants->Holds()) << invariants->Describe();
    EXPECT_EQ(invariants->CashArrived(), watch.CashArrived());
    EXPECT_EQ(invariants->CoinsSpent(), watch.Spent(scene));
    EXPECT_EQ(invariants->ProductsMade(ItemType::SMOOTHIE), watch.SmoothiesMade());
}

// The wallet, and every other field, after the same seed and frame count.
TEST(AutopilotEconomyTest, TheSameSeedGivesTheSameGameFrameForFrame) {
    struct Play {
        std::vector<int32_t> wallets;
        std::string snapshots;
    };
    auto play = [](uint64_t _seed) {
        AutopilotSession run(AutopilotSession::Options(_seed));
        EXPECT_TRUE(run.Ok()) << run.Errors();
        Play p;
        StateDump dump(std::string(kBuiltinSceneFileName), _seed, 1.0f / 60.0f);
        for (double t : {30.0, 60.0, 90.0}) {
            run.RunUntil(t);
            p.wallets.push_back(Player(run.GetScene()).coins);
            dump.Capture(run.GetScene(), t);
        }
        p.snapshots = GameSnapshots(dump.Text());
        return p;
    };
    const Play a = play(7);
    const Play b = play(7);
    const Play c = play(8);
    // (The wallet may stand at 0 right after a payment, so any of the three counts.)
    EXPECT_GT(*std::max_element(a.wallets.begin(), a.wallets.end()), 0)
        << "the comparison is about a game in which coins were earned";
    EXPECT_EQ(a.wallets, b.wallets);
    EXPECT_TRUE(a.snapshots == b.snapshots) << "the same seed played differently";
    EXPECT_FALSE(a.snapshots == c.snapshots) << "another seed played the very same game";
}

}  // namespace
}  // namespace orchard::test
