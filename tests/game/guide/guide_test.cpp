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
#include "game/harvest/fruit_spawner.h"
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
#include "tooling/guide_follower/guide_follower.h"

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
    // It learnt the loop from the steps: one place of each, each near what it stands for.
    ASSERT_EQ(follower.Fields().size(), 1u);
    ASSERT_EQ(follower.Intakes().size(), 1u);
    ASSERT_EQ(follower.Lines().size(), 1u);
    ASSERT_EQ(follower.Stalls().size(), 1u);
    ASSERT_EQ(follower.CashPiles().size(), 1u);
    const StallScript* stall = farm.scene.FindObjectOfType<StallScript>();
    const BlenderScript* blender = farm.scene.FindObjectOfType<BlenderScript>();
    EXPECT_LT(Flat(follower.Stalls()[0].point, stall->GetTransform().Position()), 0.1f);
    EXPECT_EQ(follower.Stalls()[0].kind, ItemType::SMOOTHIE);
    EXPECT_LT(Flat(follower.CashPiles()[0], stall->moneyPoint->GetTransform().Position()), 0.1f);
    EXPECT_LT(Flat(follower.Lines()[0].point, blender->GetTransform().Position()), 6.0f);
    EXPECT_LT(Flat(follower.Intakes()[0].point, blender->GetTransform().Position()), 6.0f);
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

// ---- what is built later, shown once ----

// A new cash object lying on _stall's pile once its flight there is over.
void PutCash(Farm& _f, StallScript& _stall) {
    GameObject& cash = _f.scene.CreateObject("Cash");
    cash.GetTransform().SetPosition(_stall.GetTransform().Position());
    cash.AddComponent<CoinScript>();
    _stall.AddCash(cash);
}

// Each building raised after the farm's start is shown once, before any
// purchase the wallet could pay: where to use it, with a line naming it; a
// machine's first products and a stall's first cash follow once they are
// there. Each goes once the player gets there, and does not come back.
TEST(GuideNewsTest, EachNewBuildingIsShownOnceThenItsFirstProductsOrCash) {
    struct Case {
        const char* zone;
        const char* line;
        const char* followUp;  // or null
        const char* builtFirst;  // a zone built before the guide's first look (part of the farm), or null
    };
    const Case cases[] = {
        {"RaspberryZone", "Harvest the raspberries", nullptr, nullptr},
        {"IcecreamMachineZone", "Stop at the ice cream machine", "Pick up the ice creams", "IcecreamStallZone1"},
        {"SmoothieStallZone2", "Bring the smoothies here", "Collect the cash", nullptr},
        {"IcecreamStallZone1", "Bring the ice creams here", "Collect the cash", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        Farm farm;
        ASSERT_TRUE(farm.run.Ok()) << farm.run.Errors();
        if (c.builtFirst) {
            GameObject* first = farm.scene.FindByPath(c.builtFirst);
            ASSERT_NE(first, nullptr);
            first->GetComponent<BuildScript>()->BuildAtOnce();
        }
        farm.guide->SetStep(GuideStep::DONE);
        farm.Frames(70);
        // The farm's own plot, blender and stall are no news.
        EXPECT_FALSE(farm.guide->Target().shown);
        farm.player->SetWallet(100000);
        GameObject* zoneObject = farm.scene.FindByPath(c.zone);
        ASSERT_NE(zoneObject, nullptr);
        BuildScript* zone = zoneObject->GetComponent<BuildScript>();
        const Vec3 zoneAt = zoneObject->GetTransform().Position();
        std::vector<Ref<GameObject>> before;
        for (GameObject* o : farm.scene.Objects()) before.push_back(Ref<GameObject>(*o));
        zone->BuildAtOnce();
        farm.Frames(70);
        EXPECT_EQ(farm.guide->StepText(), c.line);
        ASSERT_TRUE(farm.guide->Target().shown);
        // It points at the new building's own place: a fruit of the plot (or the plot), the machine's intake, the stall.
        GameObject* built = nullptr;
        for (GameObject* o : farm.scene.Objects())
            if ((o->GetComponent<FruitSpawner>() || o->GetComponent<BlenderScript>() || o->GetComponent<StallScript>()) &&
                std::none_of(before.begin(), before.end(), [&](const Ref<GameObject>& _b) { return _b.Get() == o; }))
                built = o;
        ASSERT_NE(built, nullptr);
        std::vector<Vec3> places{built->GetTransform().Position()};
        if (const FruitSpawner* plot = built->GetComponent<FruitSpawner>())
            for (const Ref<ItemScript>& f : plot->currentFruits)
                if (f) places.push_back(f->GetTransform().Position());
        if (built->GetComponent<BlenderScript>())
            for (Transform* child : built->GetTransform().Children())
                if (child->Owner().Tag() == names::STOCK) places = {TriggerMiddle(child->Owner())};
        float nearest = 1e9f;
        for (const Vec3& p : places) nearest = std::min(nearest, Flat(p, farm.guide->Target().point));
        EXPECT_LT(nearest, 0.1f);
        EXPECT_LT(Flat(built->GetTransform().Position(), zoneAt), 15.0f) << "the building stands by its zone";
        EXPECT_TRUE(farm.guide->banner->Owner().ActiveInHierarchy());
        auto arrive = [&] {
            const Vec3 p = farm.guide->Target().point;
            farm.player->GetTransform().SetPosition(Vec3{p.x, farm.player->GetTransform().Position().y, p.z});
            farm.Frames(3);
        };
        arrive();
        EXPECT_NE(farm.guide->StepText(), c.line);
        if (c.followUp) {
            // Nothing to show yet: the purchase the wallet can pay instead.
            farm.Frames(70);
            EXPECT_TRUE(farm.guide->StepText().empty()) << farm.guide->StepText();
            if (BlenderScript* machine = farm.scene.FindObjectOfType<BlenderScript>(); std::string(c.followUp).starts_with("Pick")) {
                for (BlenderScript* m : farm.scene.FindObjectsOfType<BlenderScript>())
                    if (m->Production() && m->Production()->GetType() == ItemType::ICECREAM) machine = m;
                ASSERT_EQ(machine->Production()->GetType(), ItemType::ICECREAM);
                machine->Production()->Spawn(2);
            } else {
                StallScript* stall = nullptr;
                for (StallScript* s : farm.scene.FindObjectsOfType<StallScript>())
                    if (std::none_of(before.begin(), before.end(), [&](const Ref<GameObject>& _b) { return _b.Get() == &s->Owner(); }))
                        stall = s;
                ASSERT_NE(stall, nullptr);
                PutCash(farm, *stall);
            }
            farm.Frames(90);
            EXPECT_EQ(farm.guide->StepText(), c.followUp);
            ASSERT_TRUE(farm.guide->Target().shown);
            arrive();
            EXPECT_NE(farm.guide->StepText(), c.followUp);
        }
        // Once shown, gone: the purchase pointer (no line) again.
        for (int s = 0; s < 3; ++s) {
            farm.Frames(60);
            EXPECT_TRUE(farm.guide->StepText().empty()) << farm.guide->StepText();
        }
        EXPECT_TRUE(farm.guide->Target().shown);
    }
}

// A machine's first products wait to be news until a stall that sells them stands.
TEST(GuideNewsTest, ProductsNoStallSellsAreNoNewsUntilOneIsBuilt) {
    Farm farm;
    ASSERT_TRUE(farm.run.Ok()) << farm.run.Errors();
    farm.guide->SetStep(GuideStep::DONE);
    farm.Frames(70);
    farm.player->SetWallet(100000);
    farm.scene.FindByPath("IcecreamMachineZone")->GetComponent<BuildScript>()->BuildAtOnce();
    farm.Frames(70);
    ASSERT_EQ(farm.guide->StepText(), "Stop at the ice cream machine");
    const Vec3 intake = farm.guide->Target().point;
    farm.player->GetTransform().SetPosition(Vec3{intake.x, farm.player->GetTransform().Position().y, intake.z});
    farm.Frames(3);
    BlenderScript* machine = nullptr;
    for (BlenderScript* m : farm.scene.FindObjectsOfType<BlenderScript>())
        if (m->Production() && m->Production()->GetType() == ItemType::ICECREAM) machine = m;
    ASSERT_NE(machine, nullptr);
    machine->Production()->Spawn(2);
    farm.Frames(90);
    EXPECT_NE(farm.guide->StepText(), "Pick up the ice creams") << "no stall sells ice creams yet";
    farm.scene.FindByPath("IcecreamStallZone1")->GetComponent<BuildScript>()->BuildAtOnce();
    farm.Frames(90);
    EXPECT_EQ(farm.guide->StepText(), "Pick up the ice creams");
}

// A new plot's news also goes on its own event: slices reach the container.
TEST(GuideNewsTest, ANewPlotGoesOnceItsFruitIsCut) {
    Farm farm;
    ASSERT_TRUE(farm.run.Ok()) << farm.run.Errors();
    farm.guide->SetStep(GuideStep::DONE);
    farm.Frames(70);
    farm.scene.FindByPath("RaspberryZone")->GetComponent<BuildScript>()->BuildAtOnce();
    farm.Frames(70);
    ASSERT_EQ(farm.guide->StepText(), "Harvest the raspberries");
    NewSlice(farm).ArriveAtOnce(*farm.player->container);
    farm.Frames(3);
    EXPECT_TRUE(farm.guide->StepText().empty()) << farm.guide->StepText();
}

}  // namespace
}  // namespace orchard::test
