#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "game/construction/upgrade_handler.h"
#include "game/harvest/fruit_spawner.h"
#include "game/harvest/item_script.h"
#include "game/player/stickman_controller.h"
#include "game/processing/production_script.h"
#include "game/processing/smoothie_script.h"
#include "game/sales/visitor_script.h"
#include "platform/scene/scene.h"
#include "platform/ui/virtual_joystick.h"
#include "support/autopilot_session.h"
#include "tooling/autopilot/autopilot.h"
#include "tooling/watch/invariant_watch.h"

namespace orchard::test {
namespace {

StickmanController& Player(Scene& _scene) { return *_scene.FindObjectOfType<StickmanController>(true); }

SmoothieScript* Carried(Scene& _scene) {
    for (const Ref<SmoothieScript>& r : Player(_scene).items)
        if (r) return r.Get();
    return nullptr;
}

SmoothieScript* OnALine(Scene& _scene) {
    for (ProductionScript* line : _scene.FindObjectsOfType<ProductionScript>())
        if (SmoothieScript* s = line->GetItem()) return s;
    return nullptr;
}

// A state of the game in which one rule is broken on purpose.
struct Breach {
    const char* name;
    // The moment to break it: the autopilot plays until this holds.
    std::function<bool(Scene&)> ready;
    std::function<void(Scene&)> breakIt;
    const char* invariant;  // the rule that must report it
};

bool CarriesAndHasCoins(Scene& _scene) { return Carried(_scene) && Player(_scene).coins >= 5; }

const Breach kBreaches[] = {
    {"CoinsAddedWithoutCash", CarriesAndHasCoins, [](Scene& _s) { Player(_s).coins += 7; },
     InvariantWatch::kCoinsAccounted},
    {"CoinsTakenForNothing", CarriesAndHasCoins, [](Scene& _s) { Player(_s).coins -= 3; },
     InvariantWatch::kCoinsAccounted},
    // Far enough below zero that cash arriving within the 3 s watched cannot lift it back.
    {"WalletBelowZero", CarriesAndHasCoins, [](Scene& _s) { Player(_s).coins = -1000; },
     InvariantWatch::kWalletNotNegative},
    {"NanInATransform", CarriesAndHasCoins,
     [](Scene& _s) {
         _s.CreateObject("Probe").GetTransform().SetLocalPosition(
             {0.0f, std::numeric_limits<float>::quiet_NaN(), 0.0f});
     },
     InvariantWatch::kFiniteTransforms},
    {"InfiniteScale", CarriesAndHasCoins,
     [](Scene& _s) {
         _s.CreateObject("Probe").GetTransform().SetLocalScale({1.0f, std::numeric_limits<float>::infinity(), 1.0f});
     },
     InvariantWatch::kFiniteTransforms},
    {"ProductRemovedWhileCarried", CarriesAndHasCoins, [](Scene& _s) { _s.Remove(Carried(_s)->Owner()); },
     InvariantWatch::kNothingLost},
    {"ProductRemovedFromALine", [](Scene& _s) { return OnALine(_s) != nullptr; },
     [](Scene& _s) { _s.Remove(OnALine(_s)->Owner()); }, InvariantWatch::kNothingLost},
    {"ProductOnNoList", CarriesAndHasCoins,
     [](Scene& _s) {
         StickmanController& p = Player(_s);
         p.items.erase(p.items.begin());
     },
     InvariantWatch::kNothingLost},
    {"ProductListedTwice", CarriesAndHasCoins,
     [](Scene& _s) {
         StickmanController& p = Player(_s);
         p.items.push_back(p.items.front());
     },
     InvariantWatch::kNothingLost},
    {"ProductHandedOverThatNeverGoes", CarriesAndHasCoins,
     [](Scene& _s) {
         StickmanController& p = Player(_s);
         SmoothieScript* s = p.items.front().Get();
         p.items.erase(p.items.begin());
         s->SetState(ItemState::PRODUCTION);
     },
     InvariantWatch::kNoLeak},
    {"CashOnNoPile", CarriesAndHasCoins,
     [](Scene& _s) {
         // A cash object made the way a visitor makes one, but never put on a pile.
         VisitorScript* v = _s.FindObjectOfType<VisitorScript>();
         ASSERT_TRUE(v && v->money);
         _s.Instantiate(*v->money, Vec3{0.0f, -50.0f, 0.0f}, Quat::Identity());
     },
     InvariantWatch::kNoLeak},
    {"MoreFruitThanThePlotsHold", CarriesAndHasCoins,
     [](Scene& _s) {
         int32_t room = 0;
         for (FruitSpawner* plot : _s.FindObjectsOfType<FruitSpawner>(true)) room += plot->maxCount;
         ItemScript* fruit = _s.FindObjectOfType<ItemScript>();
         ASSERT_TRUE(fruit && fruit->spawner);
         // Copies keep their plot; far below the ground, where nothing touches them.
         for (int32_t i = 0; i <= room; ++i) _s.Instantiate(fruit->Owner(), Vec3{0.0f, -80.0f, 0.0f}, Quat::Identity());
     },
     InvariantWatch::kNoLeak},
};

class InvariantBreachTest : public ::testing::TestWithParam<Breach> {};

// Each rule holds while the autopilot plays, and reports the state that breaks it.
TEST_P(InvariantBreachTest, TheBrokenRuleIsReported) {
    const Breach& b = GetParam();
    AutopilotSession run(AutopilotSession::Options(2));
    ASSERT_TRUE(run.Ok()) << run.Errors();
    Scene& scene = run.GetScene();
    const InvariantWatch* watch = run.Session().Invariants();
    ASSERT_NE(watch, nullptr) << "an autopilot session checks the invariants";
    while (!b.ready(scene) && scene.GetTime().time < 150.0) run.RunUntil(scene.GetTime().time + 0.1);
    ASSERT_TRUE(b.ready(scene)) << "the game never came to the state to break";
    ASSERT_TRUE(watch->Holds()) << watch->Describe();

    const double at = scene.GetTime().time;
    b.breakIt(scene);
    if (::testing::Test::HasFatalFailure()) return;
    run.RunUntil(at + 3.0);
    ASSERT_FALSE(watch->Holds()) << "nothing reported";
    bool found = false;
    for (const InvariantFailure& f : watch->Failures()) {
        found = found || f.invariant == b.invariant;
        EXPECT_GE(f.time, at - 1e-9) << "reported before it was broken: " << watch->Describe();
        EXPECT_FALSE(f.figures.empty());
    }
    EXPECT_TRUE(found) << "expected \"" << b.invariant << "\" among:\n" << watch->Describe();
    std::printf("%s", watch->Describe().c_str());
}

INSTANTIATE_TEST_SUITE_P(Breaches, InvariantBreachTest, ::testing::ValuesIn(kBreaches),
                         [](const ::testing::TestParamInfo<Breach>& _i) { return std::string(_i.param.name); });

// The figures of a failure say what was seen: coins added by hand show as a
// surplus of exactly that many coins once the cash has counted in.
TEST(InvariantWatchTest, ACoinSurplusNamesTheWalletAndTheExpectedCoins) {
    AutopilotSession run(AutopilotSession::Options(2));
    ASSERT_TRUE(run.Ok()) << run.Errors();
    Scene& scene = run.GetScene();
    const InvariantWatch* watch = run.Session().Invariants();
    run.RunUntil(40.0);
    ASSERT_TRUE(watch->Holds()) << watch->Describe();
    // Let go, so that nothing is bought or collected while the figures are read.
    scene.RemoveComponent(*run.Session().GetAutopilot());
    Player(scene).joystick->SetDirection(Vec2{});
    run.RunUntil(42.0);
    ASSERT_TRUE(watch->Holds()) << watch->Describe();
    const int64_t expected = watch->StartCoins() + InvariantWatch::kCashWorth * watch->CashArrived() - watch->CoinsSpent();
    EXPECT_EQ(expected, Player(scene).coins);
    Player(scene).coins += 11;
    run.RunUntil(42.5);
    ASSERT_EQ(watch->Failures().size(), 1u) << watch->Describe();
    const std::string& figures = watch->Failures()[0].figures;
    EXPECT_NE(figures.find("wallet " + std::to_string(expected + 11) + ", expected " + std::to_string(expected)),
              std::string::npos)
        << figures;
}

// The farm scene with a wallet that starts full.
std::string RichScene(int32_t _coins) {
    const char* dir = std::getenv("ORCHARD_SOURCE_DIR");
    std::ifstream in(std::string(dir ? dir : ".") + "/assets/scenes/farm.json");
    nlohmann::json scene = nlohmann::json::parse(in);
    std::function<void(nlohmann::json&)> walk = [&](nlohmann::json& _objects) {
        for (nlohmann::json& o : _objects) {
            if (o.contains("components"))
                for (nlohmann::json& c : o["components"])
                    if (c["type"] == "StickmanController") c["coins"] = _coins;
            if (o.contains("children")) walk(o["children"]);
        }
    };
    walk(scene["objects"]);
    const std::string path = ::testing::TempDir() + "invariant_watch_rich_farm.json";
    std::ofstream(path) << scene.dump();
    return path;
}

// Two presses of a worker or farm button within the button's tilt are both
// charged the price from before the first took effect; that is the game's
// rule, so the coins stay accounted for.
TEST(InvariantWatchTest, AQuickSecondPressAtTheOldPriceIsNoFailure) {
    using Press = void (UpgradeHandler::*)(GameObject&);
    const Press presses[] = {&UpgradeHandler::SpawnWorker, &UpgradeHandler::UpgradeFarms,
                             &UpgradeHandler::UpgradeWorkers, &UpgradeHandler::UpgradeCapacity};
    const std::string scenePath = RichScene(2000);
    for (Press press : presses) {
        AppOptions options = AutopilotSession::Options(2);
        options.scenePath = scenePath;
        AutopilotSession run(options);
        ASSERT_TRUE(run.Ok()) << run.Errors();
        Scene& scene = run.GetScene();
        scene.RemoveComponent(*run.Session().GetAutopilot());
        run.RunUntil(1.5);
        UpgradeHandler& handler = *scene.FindObjectOfType<UpgradeHandler>(true);
        GameObject& button = scene.CreateObject("Button");
        (handler.*press)(button);
        run.RunUntil(1.6);
        (handler.*press)(button);
        run.RunUntil(3.0);
        const InvariantWatch& watch = *run.Session().Invariants();
        EXPECT_EQ(Player(scene).coins, 1500) << "both presses cost the first level's 250";
        EXPECT_EQ(watch.CoinsSpent(), 500);
        EXPECT_TRUE(watch.Holds()) << watch.Describe();
    }
}

}  // namespace
}  // namespace orchard::test
