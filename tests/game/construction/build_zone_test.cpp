#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "construction_fixture.h"
#include "game/core/navmesh_baker.h"
#include "platform/navigation/nav_mesh_surface.h"
#include "platform/navigation/nav_obstacle.h"
#include "platform/navigation/nav_source.h"
#include "platform/render/sprite_renderer.h"

namespace orchard::test {
namespace {

const Vec2 kAlongZ{-kHalfSqrt2, kHalfSqrt2};   // the stick that drives the vehicle towards +z
const Vec2 kAlongMinusZ{kHalfSqrt2, -kHalfSqrt2};

class BuildZoneTest : public ConstructionFixture {
protected:
    // A zone at (0, 0, 0); the player stands still in its middle with _coins.
    BuildScript& StandIn(int32_t _price, int32_t _coins, BuildType _type = BuildType::SMOOTHIESTALL) {
        BuildScript& zone = MakeZone("Zone", _type, _price, {0, 0, 0});
        player->coins = _coins;
        Place({0, 0, 0});
        Start();
        return zone;
    }
    // Steps one physics step per frame until the zone is paid or _maxSteps pass;
    // returns the number of steps taken.
    int StepUntilPaid(BuildScript& _zone, int _maxSteps = 2000) {
        for (int i = 1; i <= _maxSteps; ++i) {
            scene->Frame(kStep);
            if (_zone.capacity >= _zone.maxCapacity) return i;
        }
        return -1;
    }
    // The steps, counted from the first, at which the wallet fell, with the coins taken each time.
    struct Payment {
        int step;
        int coins;
    };
    std::vector<Payment> Trace(int _steps) {
        std::vector<Payment> out;
        int before = player->coins;
        for (int i = 1; i <= _steps; ++i) {
            scene->Frame(kStep);
            if (player->coins != before) out.push_back({i, before - player->coins});
            before = player->coins;
        }
        return out;
    }
};

TEST_F(BuildZoneTest, StartUpTakesTheEntryOfTheZonesTypeAndShowsItsPicture) {
    BuildScript& zone = MakeZone("Zone", BuildType::CHERRY, 300, {0, 0, 10});
    zone.capacity = 40;
    Start();
    EXPECT_EQ(zone.maxCapacity, 300);
    EXPECT_EQ(zone.buildIcon->sprite, "stall");
    EXPECT_EQ(Label(zone), "260$");  // found the "Capacity" child: price less what is already paid
    EXPECT_FLOAT_EQ(zone.buildTimer, 100.0f);
    EXPECT_FALSE(zone.creoTest);
}

TEST_F(BuildZoneTest, A250ZonePaysExactly250OneCoinPerBillWithTheLabelCountingDown) {
    BuildScript& zone = StandIn(250, 400);
    std::vector<std::string> labels{Label(zone)};
    std::set<std::pair<uint32_t, uint32_t>> bills;  // every bill copy seen
    for (int i = 0; i < 400 && !zone.built; ++i) {
        scene->Frame(kStep);
        for (GameObject* o : scene->Objects())
            if (o->IsAlive() && o->Name() == "Money") bills.insert({o->HandleIndex(), o->HandleGeneration()});
        EXPECT_EQ(player->coins + zone.capacity, 400) << "the wallet drops by one coin per coin paid in";
        EXPECT_EQ(Label(zone), std::to_string(250 - zone.capacity) + "$");
        if (labels.back() != Label(zone)) labels.push_back(Label(zone));
    }
    EXPECT_TRUE(zone.built);
    EXPECT_EQ(zone.capacity, 250);
    EXPECT_EQ(player->coins, 150);
    EXPECT_EQ(coinText->GetText(), "150$");
    ASSERT_GE(labels.size(), 3u);
    EXPECT_EQ(labels[0], "250$");
    EXPECT_EQ(labels[1], "249$");  // the first step pays one coin
    EXPECT_EQ(labels.back(), "0$");
    EXPECT_EQ(bills.size(), 250u);
    Step(0.5f, kStep);
    EXPECT_EQ(Count("Money"), 0) << "every bill is removed when it arrives";
}

// The step that completes the price takes no coin beyond it, even where that
// step would take several (k / 10 + 1 coins at step count k).
TEST_F(BuildZoneTest, TheCompletingStepTakesNothingBeyondThePrice) {
    // Several zones in a row, paid one after the other; each price ends inside a
    // step that would take more (1, 2, 4, 7 and 11 coins per step).
    const int32_t prices[] = {1, 11, 31, 61, 101};
    std::vector<BuildScript*> zones;
    for (int i = 0; i < 5; ++i)
        zones.push_back(&MakeZone("Zone" + std::to_string(i), BuildType::SMOOTHIESTALL, prices[i], {12.0f * i - 24, 0, 0}));
    player->coins = 1000;
    Start();
    int32_t spent = 0;
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(prices[i]);
        Place({12.0f * i - 24, 0, 0});
        ASSERT_GT(StepUntilPaid(*zones[size_t(i)]), 0);
        scene->Frame(kStep);
        spent += prices[i];
        EXPECT_EQ(zones[size_t(i)]->capacity, prices[i]);
        EXPECT_EQ(player->coins, 1000 - spent);
        EXPECT_TRUE(zones[size_t(i)]->built);
        Step(1.0f, kStep);
        EXPECT_EQ(player->coins, 1000 - spent) << "nothing is taken once the price is paid";
    }
}

TEST_F(BuildZoneTest, TheFirstCoinFallsAfter34StepsThenOneCoinEveryThirdStep) {
    StandIn(250, 400);
    const std::vector<Payment> paid = Trace(64);
    ASSERT_EQ(paid.size(), 10u);
    // The entry comes with the first physics step; 34 stay steps later (100 at 3
    // per step, 0.68 s) the first coin falls.
    EXPECT_EQ(paid[0].step, 35);
    EXPECT_EQ(paid[0].coins, 1);
    for (size_t i = 1; i < paid.size(); ++i) {
        EXPECT_EQ(paid[i].coins, 1);
        EXPECT_EQ(paid[i].step - paid[i - 1].step, 3);  // 7 - 0.069 k at about 3 per step
    }
}

// With a 0.02 s physics step a 250 zone is paid after about 3.4 s of standing
// still (game time, counted in physics steps).
TEST_F(BuildZoneTest, A250ZoneIsPaidAfterAbout3Point4SecondsOfGameTime) {
    BuildScript& zone = StandIn(250, 1000);
    const int steps = StepUntilPaid(zone);
    ASSERT_GT(steps, 0);
    const float seconds = float(steps) * kStep;
    EXPECT_NEAR(seconds, 3.4f, 0.15f);
    // Coins per step reach 7 at step count 60.
    EXPECT_GE(zone.buildCount, 61);
}

TEST_F(BuildZoneTest, ThreeCoinsPayThreeAndThePaceGoesOnWhereItStoppedWhenCoinsCome) {
    BuildScript& zone = StandIn(250, 3);
    Step(2.0f, kStep);
    EXPECT_EQ(player->coins, 0);
    EXPECT_EQ(zone.capacity, 3);
    EXPECT_EQ(Label(zone), "247$");
    EXPECT_EQ(zone.buildCount, 3);
    const float timer = zone.buildTimer;
    Step(1.0f, kStep);
    EXPECT_EQ(zone.buildCount, 3) << "no step runs without coins";
    EXPECT_FLOAT_EQ(zone.buildTimer, timer) << "the timer does not run down without coins";
    player->coins = 50;
    // The next coin comes on the pace reached: timer / (150 + 0.3) per second, not the 0.68 s of a fresh entry.
    const std::vector<Payment> paid = Trace(20);
    ASSERT_FALSE(paid.empty());
    const int expected = int(std::ceil(timer / (150.3f * kStep) - 1e-4f));
    EXPECT_EQ(paid[0].step, expected);
    EXPECT_LT(paid[0].step, 34);
    EXPECT_EQ(zone.capacity, 3 + int(paid.size()));
}

TEST_F(BuildZoneTest, CoinsRunningOutInAStepEndItEarlyButTheStepCounts) {
    BuildScript& zone = StandIn(250, 11);
    // Steps 0-9 take one coin each; step 10 would take two but finds one.
    Step(3.0f, kStep);
    EXPECT_EQ(zone.capacity, 11);
    EXPECT_EQ(player->coins, 0);
    EXPECT_EQ(zone.buildCount, 11);
    EXPECT_FLOAT_EQ(zone.buildTimer, 7.0f - 0.069f * 10.0f);
}

TEST_F(BuildZoneTest, DrivingInCirclesInsideTakesNothingAndStoppingGoesOnAtThePaceReached) {
    BuildScript& zone = MakeZone("Zone", BuildType::SMOOTHIESTALL, 250, {0, 0, 0}, false, 24.0f);
    player->coins = 100;
    Place({0, 0, 0});
    Start();
    Step(0.4f, kStep);  // the entry step and 19 stay steps: the timer is at 43
    EXPECT_NEAR(zone.buildTimer, 43.0f, 1e-3f);
    const float timer = zone.buildTimer;
    // Two turns of a circle of radius 4 (the stick turns at 2 radians per second).
    for (int i = 0; i < 300; ++i) {
        const float a = 2.0f * kStep * float(i);
        Stick({std::cos(a), std::sin(a)});
        scene->Frame(kStep);
        ASSERT_LT(std::abs(Position().x), 11.0f);
        ASSERT_LT(std::abs(Position().z), 11.0f);
    }
    Stick({0, 0});
    EXPECT_EQ(player->coins, 100);
    EXPECT_EQ(zone.capacity, 0);
    EXPECT_FLOAT_EQ(zone.buildTimer, timer);
    const std::vector<Payment> paid = Trace(20);
    ASSERT_FALSE(paid.empty());
    EXPECT_EQ(paid[0].step, 15);  // the 15 steps left of the first wait, not 34
}

TEST_F(BuildZoneTest, LeavingAndEnteringAgainStartsOverButKeepsWhatWasPaid) {
    BuildScript& zone = MakeZone("Zone", BuildType::SMOOTHIESTALL, 250, {0, 0, 0});
    player->coins = 200;
    Place({0, 0, -8});
    Start();
    // Drive in (z -8 to 0 at 8 units per second) and stop.
    Stick(kAlongZ);
    Step(1.0f, kStep);
    Stick({0, 0});
    ASSERT_NEAR(Position().z, 0.0f, 0.3f);
    Step(2.0f, kStep);
    const int paid = zone.capacity;
    ASSERT_GT(paid, 12);
    ASSERT_GT(zone.buildCount, 10);
    // Out and back in.
    Stick(kAlongMinusZ);
    Step(1.0f, kStep);
    EXPECT_LT(Position().z, -6.0f);
    Stick(kAlongZ);
    Step(1.0f, kStep);
    Stick({0, 0});
    EXPECT_EQ(zone.buildCount, 0);
    EXPECT_FLOAT_EQ(zone.buildTimer, 100.0f);
    EXPECT_EQ(zone.capacity, paid);
    const std::vector<Payment> again = Trace(45);
    ASSERT_GE(again.size(), 3u);
    EXPECT_EQ(again[0].step, 34);  // the entry came while driving in: 34 stay steps
    for (const Payment& p : again) EXPECT_EQ(p.coins, 1);
    EXPECT_EQ(Label(zone), std::to_string(250 - zone.capacity) + "$");
}

TEST_F(BuildZoneTest, InTheCreoSceneOneCoinBuildsAnyZoneAndIsKept) {
    scene->MutableSettings().name = "CreoScene";
    BuildScript& zone = StandIn(250, 1);
    EXPECT_TRUE(zone.creoTest);
    const std::vector<Payment> none = Trace(1);
    EXPECT_TRUE(none.empty());
    const int steps = StepUntilPaid(zone);
    ASSERT_GT(steps, 0);
    EXPECT_NEAR(float(steps + 1) * kStep, 2.3f, 0.15f);  // at 250 per second
    EXPECT_TRUE(zone.built);
    EXPECT_EQ(player->coins, 1);
    Step(1.0f, kStep);
    EXPECT_EQ(Count("Building"), 1);
    EXPECT_EQ(player->coins, 1);
}

TEST_F(BuildZoneTest, InTheCreoSceneAPlayerWithoutCoinsBuildsNothing) {
    scene->MutableSettings().name = "CreoScene";
    BuildScript& zone = StandIn(250, 0);
    Step(3.0f, kStep);
    EXPECT_EQ(zone.capacity, 0);
    EXPECT_FALSE(zone.built);
}

TEST_F(BuildZoneTest, ALockedZoneTakesNothingUntilUnlocked) {
    BuildScript& zone = MakeZone("Zone", BuildType::ICECREAMSTALL, 300, {0, 0, 0}, true);
    player->coins = 100;
    Place({0, 0, 0});
    Start();
    EXPECT_TRUE(zone.lockSprite->ActiveSelf());
    EXPECT_FALSE(zone.buildSprite->ActiveSelf());
    Step(3.0f, kStep);
    EXPECT_EQ(player->coins, 100);
    EXPECT_EQ(zone.capacity, 0);
    EXPECT_EQ(Label(zone), "300$");
    zone.Unlock();
    EXPECT_FALSE(zone.locked);
    EXPECT_FALSE(zone.lockSprite->ActiveSelf());
    EXPECT_TRUE(zone.buildSprite->ActiveSelf());
    Step(2.0f, kStep);
    EXPECT_GT(zone.capacity, 0);
    EXPECT_EQ(player->coins + zone.capacity, 100);
}

TEST_F(BuildZoneTest, AnUnlockedZoneKeepsThePicturesTheSceneGaveIt) {
    BuildScript& zone = MakeZone("Zone", BuildType::SMOOTHIESTALL, 300, {0, 0, 0});
    zone.lockSprite->SetActive(false);
    Start();
    EXPECT_FALSE(zone.lockSprite->ActiveSelf());
    EXPECT_TRUE(zone.buildSprite->ActiveSelf());
}

struct NudgeCase {
    BuildType type;
    Vec3 nudge;
};

class BuildZoneNudgeTest : public BuildZoneTest, public ::testing::WithParamInterface<NudgeCase> {};

// The last coin nudges the player at once; 0.5 s later the building rises at the
// entry's place with a scale and height bounce, light, confetti and a notice.
TEST_P(BuildZoneNudgeTest, TheLastCoinNudgesAndTheBuildingRisesHalfASecondLater) {
    const NudgeCase c = GetParam();
    BuildScript& zone = MakeZone("Zone", c.type, 5, {4, 0, 6});
    zone.GetTransform().SetEuler({0, 30, 0});
    player->coins = 20;
    Place({4, 0, 6});
    Start();
    Vec3 before = Position();
    int steps = 0;
    while (zone.capacity < 5 && steps < 300) {
        before = Position();
        scene->Frame(kStep);
        ++steps;
    }
    ASSERT_TRUE(zone.built);
    const Vec3 after = Position();
    EXPECT_NEAR(after.x - before.x, c.nudge.x, 1e-4f);
    EXPECT_NEAR(after.z - before.z, c.nudge.z, 1e-4f);
    EXPECT_EQ(player->coins, 15);

    // Shrinking: nothing built yet, the zone scales down.
    Step(0.3f, kStep);
    EXPECT_EQ(Count("Building"), 0);
    EXPECT_LT(zone.GetTransform().LocalScale().x, 1.0f);
    EXPECT_TRUE(zone.Owner().ActiveSelf());
    EXPECT_EQ(player->coins, 15);

    int wait = 0;
    while (!Find("Building") && wait < 20) {
        scene->Frame(kStep);
        ++wait;
    }
    // The shrink advances already in the frame of the last coin: 25 frames of 0.02 s.
    EXPECT_EQ(1 + 15 + wait, 25) << "the building comes 0.5 s after the last coin";
    GameObject* building = Find("Building");
    ASSERT_NE(building, nullptr);
    EXPECT_FALSE(zone.Owner().ActiveSelf());
    EXPECT_EQ(Count("Light"), 1);
    EXPECT_EQ(Count("Confetti"), 1);
    EXPECT_EQ(noticeLabel->GetText(), "Built!");
    const Vec3 at{5, 0.25f, 8};  // zone x + 1, height 0.25, zone z + 2
    EXPECT_NEAR(building->GetTransform().Position().x, at.x, 1e-4f);
    EXPECT_NEAR(building->GetTransform().Position().z, at.z, 1e-4f);
    EXPECT_NEAR(building->GetTransform().Euler().y, 90.0f, 1e-3f);
    EXPECT_NEAR(Find("Light")->GetTransform().Position().x, at.x, 1e-4f);
    EXPECT_NEAR(Find("Confetti")->GetTransform().Position().z, at.z, 1e-4f);

    // The bounce: scale 0.8 -> 1.1 -> 0.9 -> 1.05 -> 1 of 2; height +0.6, -0.05, then rest.
    float maxScale = 0.0f, minScale = 10.0f, maxY = -10.0f, minY = 10.0f;
    for (int i = 0; i < 40; ++i) {
        scene->Frame(kStep);
        const float s = building->GetTransform().LocalScale().x;
        const float y = building->GetTransform().Position().y;
        maxScale = std::max(maxScale, s);
        minScale = std::min(minScale, s);
        maxY = std::max(maxY, y);
        minY = std::min(minY, y);
    }
    EXPECT_GT(maxScale, 2.0f * 1.05f);
    EXPECT_LE(maxScale, 2.0f * 1.1f + 1e-4f);
    EXPECT_NEAR(minScale, 2.0f * 0.8f, 1e-3f);
    EXPECT_NEAR(maxY, 0.25f + 0.6f, 0.05f);
    EXPECT_LT(minY, 0.25f);
    EXPECT_FLOAT_EQ(building->GetTransform().LocalScale().x, 2.0f);
    EXPECT_NEAR(building->GetTransform().Position().y, 0.25f, 1e-4f);
    EXPECT_EQ(Count("Building"), 1) << "a zone builds once";
    EXPECT_EQ(player->coins, 15);
}

INSTANTIATE_TEST_SUITE_P(Types, BuildZoneNudgeTest,
                         ::testing::Values(NudgeCase{BuildType::SMOOTHIESTALL, {0, 0, 1}},
                                           NudgeCase{BuildType::RASP, {0, 0, 1}},
                                           NudgeCase{BuildType::ICECREAMMACHINE, {-1, 0, 0}}));

TEST_F(BuildZoneTest, BuildingTheIcecreamMachineUnlocksEveryIcecreamStallZoneAndNoOther) {
    UpgradeHandler& handler = scene->CreateObject("Upgrades").AddComponent<UpgradeHandler>();
    BuildScript& machine = MakeZone("MachineZone", BuildType::ICECREAMMACHINE, 3, {0, 0, 0});
    BuildScript& stallA = MakeZone("StallA", BuildType::ICECREAMSTALL, 300, {10, 0, 10}, true);
    BuildScript& stallB = MakeZone("StallB", BuildType::ICECREAMSTALL, 300, {-10, 0, 10}, true);
    BuildScript& other = MakeZone("Plum", BuildType::PLUM, 300, {10, 0, -10}, true);
    player->coins = 10;
    Place({0, 0, 0});
    Start();
    for (int i = 0; i < 200 && !machine.built; ++i) scene->Frame(kStep);
    ASSERT_TRUE(machine.built);
    Step(0.4f, kStep);
    EXPECT_TRUE(stallA.locked);  // not before the machine stands
    Step(0.2f, kStep);
    EXPECT_FALSE(stallA.locked);
    EXPECT_FALSE(stallB.locked);
    EXPECT_TRUE(stallA.buildSprite->ActiveSelf());
    EXPECT_FALSE(stallB.lockSprite->ActiveSelf());
    EXPECT_TRUE(other.locked);
    EXPECT_TRUE(other.lockSprite->ActiveSelf());
    EXPECT_TRUE(handler.icecreamUnlocked);
}

}  // namespace
}  // namespace orchard::test

namespace orchard::test {
namespace {

// The construction asks the navigation service for a refresh, which starts 0.1 s later.
TEST_F(BuildZoneTest, TheConstructionRefreshesTheNavigationMeshATenthOfASecondLater) {
    GameObject* ground = Find("Ground");
    ground->AddComponent<NavSource>();
    NavMeshSurface& surface = ground->AddComponent<NavMeshSurface>();
    surface.tileUpdatesPerFrame = 1;  // spread the refresh over frames so that it can be seen running
    scene->CreateObject("Navigation").AddComponent<NavmeshBaker>().surface = &surface;
    NavObstacle& obstacle = buildingTemplate->AddComponent<NavObstacle>();
    obstacle.fromCollider = false;
    obstacle.size = {3, 2, 3};
    BuildScript& zone = StandIn(2, 10);
    ASSERT_TRUE(surface.IsUpToDate());
    while (!Find("Building") && scene->FrameCount() < 400) scene->Frame(kStep);
    ASSERT_NE(Find("Building"), nullptr);
    EXPECT_FALSE(zone.Owner().ActiveSelf());
    int upToDate = 0;
    for (int i = 0; i < 4; ++i) {
        scene->Frame(kStep);
        upToDate += surface.IsUpToDate();
    }
    EXPECT_EQ(upToDate, 4) << "nothing is refreshed before 0.1 s";
    bool refreshing = false;
    for (int i = 0; i < 4; ++i) {
        scene->Frame(kStep);
        refreshing |= !surface.IsUpToDate();
    }
    EXPECT_TRUE(refreshing);
    Step(2.0f, kStep);
    EXPECT_TRUE(surface.IsUpToDate());
}

}  // namespace
}  // namespace orchard::test
