#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "game/construction/build_script.h"
#include "game/construction/upgrade_handler.h"
#include "game/construction/upgrade_script.h"
#include "game/core/scene_names.h"
#include "game/guide/guide.h"
#include "game/guide/guide_purchase.h"
#include "game/harvest/container_script.h"
#include "game/harvest/item_script.h"
#include "game/harvest/slice_script.h"
#include "game/player/stickman_controller.h"
#include "game/processing/blender_script.h"
#include "game/processing/production_script.h"
#include "game/processing/smoothie_script.h"
#include "game/sales/coin_script.h"
#include "game/sales/stall_script.h"
#include "game/save/farm_capture.h"
#include "game/save/farm_restore.h"
#include "game/ui/pause_panel.h"
#include "platform/scene/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/text.h"
#include "platform/ui/virtual_joystick.h"
#include "support/autopilot_session.h"
#include "tooling/autopilot/drive_map.h"
#include "tooling/autopilot/stick_mapping.h"

namespace orchard::test {
namespace {

float Flat(const Vec3& _a, const Vec3& _b) { return std::hypot(_a.x - _b.x, _a.z - _b.z); }

// The built-in farm, headless, without the autopilot.
struct Farm {
    AutopilotSession run{AutopilotSession::Options(1, false)};
    Scene& scene = run.GetScene();
    Guide* guide = scene.FindObjectOfType<Guide>();
    StickmanController* player = scene.FindObjectOfType<StickmanController>();

    void Frames(int _n) {
        for (int i = 0; i < _n; ++i) run.Session().Frame(1.0f / 60.0f);
    }
};

// A player who sees only what the guide shows: it drives towards the guide's
// target round the buildings (as a thumb following the arrow or the edge
// pointer does), stops once it is within the ring, and presses a panel button
// only while the guide highlights it.
class GuideFollower {
public:
    explicit GuideFollower(Scene& _scene) : scene(_scene) {}

    void Act(const Guide& _guide, StickmanController& _player) {
        VirtualJoystick& stick = *_player.joystick;
        const double now = scene.GetTime().time;
        const GuideTarget& t = _guide.Target();
        if (_guide.Step() == GuideStep::DRAG) {
            stick.SetDirection({0.0f, 0.6f});  // the drag the hand shows
            return;
        }
        if (!t.button.empty()) {
            stick.SetDirection({});
            if (now - pressedAt > 0.6) {
                if (GameObject* o = scene.FindByPath(t.button))
                    if (Button* b = o->GetComponent<Button>()) b->Press();
                pressedAt = now;
            }
            return;
        }
        const Vec3 at = _player.GetTransform().Position();
        if (!t.shown || Flat(at, t.point) <= t.reach * 0.8f) {
            stick.SetDirection({});
            return;
        }
        if (mapAt < 0.0 || now - mapAt > 2.0) {
            LayerMask ignored{0};
            for (int layer : {_player.Owner().Layer(), scene.LayerIndex("Slice"), scene.LayerIndex("UI")})
                if (layer >= 0) ignored.bits |= 1u << layer;
            DriveMap::Settings settings;
            settings.clearance = 1.8f;
            map.Scan(scene, scene.LayerIndex(names::LOCATION_LAYER), ignored, settings);
            mapAt = now;
            plannedAt = -1.0;
        }
        if (plannedAt < 0.0 || now - plannedAt > 1.0 || Flat(goal, t.point) > 0.5f) {
            goal = t.point;
            if (!map.Ready() || !map.FindPath(at, goal, path)) path.assign(1, goal);
            plannedAt = now;
        }
        while (path.size() > 1 && Flat(at, path.front()) < 0.8f) path.erase(path.begin());
        const Vec3 to = path.front();
        const float d = Flat(at, to);
        if (d < 1e-3f) {
            stick.SetDirection({});
            return;
        }
        stick.SetDirection(autopilot::StickForWorld(Vec3{(to.x - at.x) / d, 0.0f, (to.z - at.z) / d}) * 0.999f);
    }

private:
    Scene& scene;
    DriveMap map;
    std::vector<Vec3> path;
    Vec3 goal;
    double mapAt = -1.0, plannedAt = -1.0, pressedAt = -1.0;
};

TEST(GuideFollowerTest, FinishesTheOnboardingAndPaysForTheFirstBuildWithinThreeMinutes) {
    Farm farm;
    ASSERT_TRUE(farm.run.Ok()) << farm.run.Errors();
    ASSERT_NE(farm.guide, nullptr);
    ASSERT_NE(farm.player, nullptr);
    GuideFollower follower(farm.scene);
    std::vector<GuideStep> seen{farm.guide->Step()};
    std::vector<std::string> texts;
    farm.run.RunUntil(180.0, [&] {
        if (farm.guide->Step() != seen.back()) seen.push_back(farm.guide->Step());
        if (farm.guide->Onboarding() && !farm.guide->StepText().empty() &&
            (texts.empty() || texts.back() != farm.guide->StepText()))
            texts.push_back(farm.guide->StepText());
        if (farm.guide->Onboarding()) follower.Act(*farm.guide, *farm.player);
        else farm.player->joystick->SetDirection({});
    });
    EXPECT_EQ(farm.guide->Step(), GuideStep::DONE) << "texts seen: " << ::testing::PrintToString(texts);
    // Every step in order, none skipped.
    std::vector<GuideStep> all;
    for (int s = 0; s <= int(GuideStep::DONE); ++s) all.push_back(GuideStep(s));
    EXPECT_EQ(seen, all);
    int32_t paid = 0;
    for (BuildScript* zone : farm.scene.FindObjectsOfType<BuildScript>(true))
        if (!dynamic_cast<UpgradeScript*>(zone)) paid += zone->built ? zone->maxCapacity : zone->capacity;
    EXPECT_GT(paid, 0);
}

// What makes each step's event happen, by direct calls on the built-in farm.
struct Action {
    const char* what;
    std::function<void(Farm&)> run;
};

SliceScript& NewSlice(Farm& _f) {
    ItemScript* fruit = _f.scene.FindObjectOfType<ItemScript>();
    GameObject& copy = _f.scene.Instantiate(fruit->slice->Owner(), _f.player->GetTransform().Position(), Quat::Identity());
    return *copy.GetComponent<SliceScript>();
}

const std::vector<Action>& Actions() {
    static const std::vector<Action> actions{
        {"drag", [](Farm& _f) { _f.player->joystick->SetDirection({0.0f, 1.0f}); _f.Frames(1); _f.player->joystick->SetDirection({}); }},
        {"slices into the container", [](Farm& _f) { NewSlice(_f).ArriveAtOnce(*_f.player->container); }},
        {"a slice into the blender", [](Farm& _f) { _f.scene.FindObjectOfType<BlenderScript>()->AddSlice(NewSlice(_f)); }},
        {"a product picked up",
         [](Farm& _f) {
             ProductionScript* line = _f.scene.FindObjectOfType<BlenderScript>()->Production();
             GameObject& copy = _f.scene.Instantiate(line->item->Owner(), _f.player->GetTransform().Position(), Quat::Identity());
             _f.player->PickItem(*copy.GetComponent<SmoothieScript>());
         }},
        {"a product onto a stall's shelf",
         [](Farm& _f) {
             if (_f.player->items.empty()) return;
             StallScript* stall = _f.scene.FindObjectOfType<StallScript>();
             _f.player->RemoveResources(_f.player->items.back()->itemType, stall->Owner());
         }},
        {"cash into the wallet",
         [](Farm& _f) {
             // A cash object already on its way to the vehicle, as one picked off a pile.
             GameObject& cash = _f.scene.CreateObject("Cash");
             cash.GetTransform().SetPosition(_f.player->GetTransform().Position());
             cash.AddComponent<CoinScript>().picked = true;
         }},
        {"a coin into a build zone",
         [](Farm& _f) {
             _f.player->SetWallet(_f.player->GetDollars() + 1);
             for (BuildScript* zone : _f.scene.FindObjectsOfType<BuildScript>())
                 if (!dynamic_cast<UpgradeScript*>(zone) && !zone->built && !zone->locked) {
                     zone->AddMoney(_f.player->Owner());
                     return;
                 }
         }},
    };
    return actions;
}

// Each step, from a fresh farm: every other step's event leaves it where it
// is; its own event moves the guide on to the next step.
TEST(GuideStepsTest, EachStepEndsOnItsOwnEventAndNoOther) {
    for (int s = 0; s < int(GuideStep::DONE); ++s) {
        SCOPED_TRACE(EnumNames<GuideStep>::kNames[s]);
        Farm farm;
        ASSERT_TRUE(farm.run.Ok()) << farm.run.Errors();
        farm.guide->SetStep(GuideStep(s));
        farm.Frames(2);
        // A product in hand first, so that handing one over can happen at all.
        if (GuideStep(s) == GuideStep::DELIVER) {
            Actions()[size_t(GuideStep::PICK_UP)].run(farm);
            farm.Frames(2);
        }
        for (size_t a = 0; a < Actions().size(); ++a) {
            if (a == size_t(s)) continue;
            SCOPED_TRACE(Actions()[a].what);
            Actions()[a].run(farm);
            farm.Frames(20);
            ASSERT_EQ(farm.guide->Step(), GuideStep(s));
        }
        Actions()[size_t(s)].run(farm);
        farm.Frames(20);
        EXPECT_EQ(farm.guide->Step(), GuideStep(s + 1)) << Actions()[size_t(s)].what;
    }
}

// The pause panel's "Skip guide", pressed between frames as a touch does.
TEST(GuideStepsTest, SkipGuideOnThePausePanelEndsTheOnboardingAndGoes) {
    Farm farm;
    ASSERT_TRUE(farm.run.Ok()) << farm.run.Errors();
    farm.guide->SetStep(GuideStep::FEED);
    farm.Frames(2);
    ASSERT_TRUE(farm.guide->Target().shown);
    GameObject* skip = farm.guide->skipButton.Get();
    ASSERT_NE(skip, nullptr);
    EXPECT_TRUE(skip->ActiveSelf());
    PausePanel* pause = farm.scene.FindObjectOfType<PausePanel>();
    ASSERT_NE(pause, nullptr);
    pause->Open();
    ASSERT_TRUE(skip->ActiveInHierarchy());
    ASSERT_TRUE(skip->GetComponentsInChildren<Button>().front()->Press());
    pause->Resume();
    farm.Frames(2);
    EXPECT_EQ(farm.guide->Step(), GuideStep::DONE);
    EXPECT_FALSE(farm.guide->banner->Owner().ActiveInHierarchy());
    EXPECT_FALSE(farm.guide->dragHint->Owner().ActiveInHierarchy());
    // Nothing to pay with: nothing pointed at.
    EXPECT_FALSE(farm.guide->Target().shown);
    EXPECT_FALSE(skip->ActiveSelf());
}

// A farm saved mid-onboarding resumes at its step; what the save brings back
// (cash earned, products carried) is no event of that step.
TEST(GuideSaveTest, AResumedFarmGoesOnAtItsStep) {
    for (GuideStep step : {GuideStep::DRAG, GuideStep::PICK_UP, GuideStep::COLLECT, GuideStep::DONE}) {
        SCOPED_TRACE(EnumNames<GuideStep>::kNames[size_t(step)]);
        Farm played;
        ASSERT_TRUE(played.run.Ok()) << played.run.Errors();
        played.guide->SetStep(step);
        played.Frames(2);
        FarmSave save = CaptureFarm(played.scene);
        EXPECT_EQ(save.guideStep, int32_t(step));
        save.coinsEarned = 500;
        save.carried = {ItemType::SMOOTHIE};
        Farm resumed;
        ASSERT_TRUE(resumed.run.Ok()) << resumed.run.Errors();
        std::string problem;
        ASSERT_TRUE(RestoreFarm(resumed.scene, save, problem)) << problem;
        resumed.Frames(30);
        EXPECT_EQ(resumed.guide->Step(), step);
    }
}

// ---- after the onboarding: the cheapest purchase the wallet can pay ----

class PurchaseTest : public ::testing::Test {
protected:
    PurchaseTest() {
        canvas = &scene.CreateObject("UpgradePanel").AddComponent<CanvasGroup>();
        handler = &scene.CreateObject("Handler").AddComponent<UpgradeHandler>();
        handler->upgradeCanvas = canvas;
        spot = &scene.CreateObject("VehicleSpot");
        spot->SetTag(std::string(names::UPGRADE));
        spot->GetTransform().SetPosition({0, 0, 30});
    }
    BuildScript& Zone(const char* _name, int32_t _price, float _x) {
        BuildScript& z = scene.CreateObject(_name).AddComponent<BuildScript>();
        z.maxCapacity = _price;
        z.GetTransform().SetPosition({_x, 0, 0});
        zones.push_back(&z);
        return z;
    }
    UpgradeScript& Upgrade(const char* _name, int32_t _price, int32_t _level, int32_t _max) {
        UpgradeScript& u = scene.CreateObject(_name).AddComponent<UpgradeScript>();
        u.maxCapacity = _price;
        u.level = _level;
        u.maxLevel = _max;
        zones.push_back(&u);
        return u;
    }
    Button& PanelButton(const char* _name, const char* _label, const char* _operation) {
        GameObject& o = scene.CreateObject(_name, &canvas->Owner());
        Button& b = o.AddComponent<Button>();
        b.operation = _operation;
        scene.CreateObject("Price", &o).AddComponent<Text>().SetText(_label);
        return b;
    }
    std::string Pick(int32_t _coins) {
        GuidePurchase p;
        if (!CheapestAffordable(zones, {spot}, handler, _coins, Vec3{0, 0, 0}, p)) return "nothing";
        return p.button ? p.button->Owner().Name() : p.place->Name();
    }

    Scene scene;
    CanvasGroup* canvas = nullptr;
    UpgradeHandler* handler = nullptr;
    GameObject* spot = nullptr;
    std::vector<BuildScript*> zones;
};

TEST_F(PurchaseTest, PointsAtTheCheapestAffordableNeverLockedBuiltOrAtTheTop) {
    Zone("LockedCheap", 50, 1).locked = true;
    Zone("BuiltCheap", 60, 2).built = true;
    Upgrade("TopMachine", 70, 2, 2);
    Upgrade("RaisingMachine", 75, 0, 2).building = true;
    PanelButton("Maxed", "MAX", "UpgradeWheels");
    PanelButton("Close", "$1", "CloseUpgradeCanvas");
    Zone("Stall", 300, 5).capacity = 100;  // 200 still to pay
    Upgrade("Blender", 200, 0, 2);
    PanelButton("Arms", "$180", "UpgradeManipulators");
    Zone("FarZone", 400, 40);
    Zone("NearZone", 400, 10);
    const struct {
        int32_t coins;
        const char* expected;
    } cases[] = {
        {0, "nothing"},
        {179, "nothing"},     // the locked, built, top and raising ones and the close button never count
        {180, "Arms"},        // a panel purchase, the only one the wallet covers
        {399, "Arms"},        // the cheapest, not the dearest the wallet covers
    };
    for (const auto& c : cases) EXPECT_EQ(Pick(c.coins), c.expected) << c.coins << " coins";
    // At the same cost a building before a machine level.
    canvas->Owner().GetComponentsInChildren<Button>()[2]->interactable = false;
    EXPECT_EQ(Pick(250), "Stall");
    // Of equal buildings, the nearer one.
    for (BuildScript* z : zones)
        if (z->Owner().Name() != "FarZone" && z->Owner().Name() != "NearZone") z->built = !dynamic_cast<UpgradeScript*>(z);
    for (BuildScript* z : zones)
        if (UpgradeScript* u = dynamic_cast<UpgradeScript*>(z)) u->level = u->maxLevel;
    for (Button* b : canvas->Owner().GetComponentsInChildren<Button>()) b->interactable = false;
    EXPECT_EQ(Pick(1000), "NearZone");
}

// On the built-in farm once the onboarding is over: quiet while the wallet
// can pay nothing, then the cheapest affordable purchase until the player is there.
TEST(GuideAfterOnboardingTest, QuietUntilTheWalletCanPayThenGoneOnArrival) {
    Farm farm;
    ASSERT_TRUE(farm.run.Ok()) << farm.run.Errors();
    farm.guide->SetStep(GuideStep::DONE);
    farm.Frames(70);
    EXPECT_FALSE(farm.guide->Target().shown);
    EXPECT_TRUE(farm.guide->StepText().empty());
    farm.player->SetWallet(100000);
    farm.Frames(70);
    ASSERT_TRUE(farm.guide->Target().shown);
    // The cheapest of everything the scene sells.
    std::vector<BuildScript*> zones = farm.scene.FindObjectsOfType<BuildScript>();
    int32_t cheapest = 1 << 30;
    for (BuildScript* z : zones) {
        const UpgradeScript* u = dynamic_cast<UpgradeScript*>(z);
        if (z->locked || (u ? u->level >= u->maxLevel : z->built)) continue;
        cheapest = std::min(cheapest, z->maxCapacity - z->capacity);
    }
    GuidePurchase p;
    std::vector<GameObject*> spots;
    for (const char* tag : {"Upgrade", "Workerupgrade", "Farmupgrade"})
        for (GameObject* s : farm.scene.FindAllWithTag(tag)) spots.push_back(s);
    ASSERT_TRUE(CheapestAffordable(zones, spots, farm.scene.FindObjectOfType<UpgradeHandler>(), 100000,
                                   farm.player->GetTransform().Position(), p));
    EXPECT_LE(p.cost, cheapest);
    EXPECT_LT(Flat(farm.guide->Target().point, p.point), 0.01f);
    // Standing there: the pointer goes.
    farm.player->GetTransform().SetPosition(Vec3{p.point.x, farm.player->GetTransform().Position().y, p.point.z});
    farm.Frames(3);
    EXPECT_TRUE(!farm.guide->Target().shown || !farm.guide->Target().button.empty());
}

}  // namespace
}  // namespace orchard::test
