#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "construction_fixture.h"
#include "game/processing/blender_script.h"

namespace orchard::test {
namespace {

class UpgradeZoneTest : public ConstructionFixture {
protected:
    UpgradeScript& StandIn(int32_t _firstPrice, std::vector<int32_t> _capacities, int32_t _maxLevel, int32_t _coins) {
        UpgradeScript& zone = MakeUpgradeZone("Upgrade", {0, 0, 0}, {0, 0, 6}, _firstPrice, std::move(_capacities), _maxLevel);
        player->coins = _coins;
        Place({0, 0, 0});
        Start();
        return zone;
    }
    BlenderScript& Machine(UpgradeScript& _zone) { return *_zone.blender; }
    // Steps until the zone's level rises (returns the steps) or _maxSteps pass (-1).
    int StepUntilLevel(UpgradeScript& _zone, int32_t _level, int _maxSteps = 1500) {
        for (int i = 1; i <= _maxSteps; ++i) {
            scene->Frame(kStep);
            if (_zone.level >= _level) return i;
        }
        return -1;
    }
};

TEST_F(UpgradeZoneTest, StartUpWritesTheFirstPriceAndShowsTheBuyPicture) {
    UpgradeScript& zone = StandIn(300, {200, 400}, 1, 0);
    EXPECT_EQ(Label(zone), "300$");  // the scene's first price, not a Builds entry
    EXPECT_TRUE(zone.buildSprite->ActiveSelf());
    EXPECT_FALSE(zone.lockSprite->ActiveSelf());
    EXPECT_FALSE(zone.creoTest);
}

TEST_F(UpgradeZoneTest, APaidPriceUpgradesTheMachineOnceAndTheTopLevelTakesNothingMore) {
    UpgradeScript& zone = StandIn(300, {200, 400}, 1, 1000);
    const Vec3 cameraAt = cameraObject->GetTransform().Position();
    ASSERT_GT(StepUntilLevel(zone, 1), 0);
    EXPECT_EQ(player->coins, 700);
    EXPECT_EQ(Machine(zone).level, 1);
    EXPECT_EQ(Machine(zone).maxAmount, 100);
    EXPECT_TRUE(zone.building);
    EXPECT_TRUE(zone.lockSprite->ActiveSelf());
    EXPECT_FALSE(zone.buildSprite->ActiveSelf());
    EXPECT_EQ(zone.capacity, 0);
    EXPECT_EQ(zone.maxCapacity, 400);  // capacities at the new level
    EXPECT_EQ(Label(zone), "400$");
    EXPECT_EQ(Count("Confetti"), 1);
    EXPECT_EQ(noticeLabel->GetText(), "Built!");
    EXPECT_TRUE(zone.Owner().ActiveSelf()) << "an upgrade zone stays";
    // The camera shakes for 0.5 s and settles where it was.
    float shaken = 0.0f;
    for (int i = 0; i < 30; ++i) {
        scene->Frame(kStep);
        shaken = std::max(shaken, (cameraObject->GetTransform().Position() - cameraAt).Length());
    }
    EXPECT_GT(shaken, 0.01f);
    EXPECT_LE(shaken, 0.2f * 1.8f);
    EXPECT_LT((cameraObject->GetTransform().Position() - cameraAt).Length(), 1e-3f);
    EXPECT_FALSE(zone.building);
    Step(3.0f, kStep);
    EXPECT_EQ(player->coins, 700);
    EXPECT_EQ(zone.capacity, 0);
    EXPECT_EQ(zone.level, 1);
}

struct PriceCase {
    std::vector<int32_t> capacities;
    int32_t secondPrice;
};

class UpgradeZonePriceTest : public UpgradeZoneTest, public ::testing::WithParamInterface<PriceCase> {};

// The next price is capacities[level reached], or 250 where the list ends.
TEST_P(UpgradeZonePriceTest, TheSecondUpgradeCostsTheEntryAtTheLevelReached) {
    const PriceCase c = GetParam();
    UpgradeScript& zone = StandIn(100, c.capacities, 2, 5000);
    ASSERT_GT(StepUntilLevel(zone, 1), 0);
    EXPECT_EQ(zone.maxCapacity, c.secondPrice);
    EXPECT_EQ(Label(zone), std::to_string(c.secondPrice) + "$");
    EXPECT_TRUE(zone.buildSprite->ActiveSelf());
    ASSERT_GT(StepUntilLevel(zone, 2), 0);
    EXPECT_EQ(player->coins, 5000 - 100 - c.secondPrice);
    EXPECT_EQ(Machine(zone).level, 2);
    EXPECT_TRUE(zone.lockSprite->ActiveSelf());
    Step(3.0f, kStep);
    EXPECT_EQ(player->coins, 5000 - 100 - c.secondPrice);
}

INSTANTIATE_TEST_SUITE_P(Ladders, UpgradeZonePriceTest,
                         ::testing::Values(PriceCase{{}, 250}, PriceCase{{200}, 250}, PriceCase{{200, 400}, 400},
                                           PriceCase{{0, 330, 999}, 330}));

TEST_F(UpgradeZoneTest, NoCoinIsTakenDuringTheBounceAndPaymentResumesAtThePaceReached) {
    UpgradeScript& zone = StandIn(20, {500}, 2, 1000);
    ASSERT_GT(StepUntilLevel(zone, 1), 0);
    const int count = zone.buildCount;
    const int coins = player->coins;
    EXPECT_EQ(coins, 980);
    int bouncing = 0;
    while (zone.building && bouncing < 100) {
        scene->Frame(kStep);
        ++bouncing;
        ASSERT_EQ(player->coins, coins) << "a coin was taken during the bounce";
    }
    EXPECT_GE(bouncing, 25);  // 0.5 s of bounce and the frames between its tweens
    EXPECT_EQ(zone.buildCount, count) << "the pace is not reset by the upgrade";
    EXPECT_FLOAT_EQ(Machine(zone).Owner().GetTransform().LocalScale().x, 1.5f);
    // The timer kept running down only while payment was possible: the next coin
    // comes at the step count reached, not after a fresh 0.68 s.
    int steps = 0;
    while (player->coins == coins && steps < 100) {
        scene->Frame(kStep);
        ++steps;
    }
    EXPECT_LT(steps, 34);
    EXPECT_EQ(zone.buildCount, count + 1);
}

TEST_F(UpgradeZoneTest, TheCompletingStepTakesNothingBeyondThePrice) {
    // Price 61: the step that pays the last coin would take 4.
    UpgradeScript& zone = StandIn(61, {}, 1, 500);
    ASSERT_GT(StepUntilLevel(zone, 1), 0);
    EXPECT_EQ(player->coins, 439);
    Step(2.0f, kStep);
    EXPECT_EQ(player->coins, 439);
}

TEST_F(UpgradeZoneTest, InTheCreoSceneAnUpgradeZonePaysWithCoinsAtTheNormalPace) {
    scene->MutableSettings().name = "CreoScene";
    UpgradeScript& zone = StandIn(300, {}, 1, 1000);
    int first = 0;
    while (player->coins == 1000 && first < 100) {
        scene->Frame(kStep);
        ++first;
    }
    EXPECT_EQ(first, 35);  // the entry step, then 34 stays at 150 per second (20 at 250)
    EXPECT_EQ(player->coins, 999);
    EXPECT_EQ(zone.capacity, 1);
}

TEST_F(UpgradeZoneTest, MovingInsideTakesNothing) {
    UpgradeScript& zone = MakeUpgradeZone("Upgrade", {0, 0, 0}, {0, 0, 30}, 300, {}, 1);
    player->coins = 100;
    Place({34, 0, 0}, 90.0f);  // facing off the ground: the stick is deflected, the vehicle stays
    zone.Owner().GetTransform().SetPosition({34, 0, 0});
    Start();
    Stick({kHalfSqrt2, kHalfSqrt2});
    Step(2.0f, kStep);
    EXPECT_EQ(player->coins, 100);
    EXPECT_EQ(zone.capacity, 0);
}

struct LabelCase {
    int32_t startLevel;
    int32_t maxLevel;
    int32_t bought;        // upgrades paid for in the zone
    int32_t coins;         // exactly their prices, so standing on takes nothing
    bool shown;            // the price label is drawn
    const char* text;      // and reads, drawn or not
};

void PrintTo(const LabelCase& _c, std::ostream* _os) {
    *_os << "level " << _c.startLevel << " of " << _c.maxLevel << ", " << _c.bought << " bought";
}

class UpgradeZoneLabelTest : public UpgradeZoneTest, public ::testing::WithParamInterface<LabelCase> {};

// Below the top the label asks for the next price; at the top it is refreshed
// (the price list's end gives 250) but hidden, beside the lock picture.
TEST_P(UpgradeZoneLabelTest, ThePriceIsShownOnlyWhileTheZoneSells) {
    const LabelCase c = GetParam();
    UpgradeScript& zone = MakeUpgradeZone("Upgrade", {0, 0, 0}, {0, 0, 6}, 100, {100, 300}, c.maxLevel);
    zone.level = c.startLevel;
    player->coins = c.coins;
    Place({0, 0, 0});
    Start();
    if (c.bought > 0) {
        ASSERT_GT(StepUntilLevel(zone, c.startLevel + c.bought), 0);
    }
    Step(1.0f, kStep);
    EXPECT_EQ(player->coins, 0);
    EXPECT_EQ(zone.level, c.startLevel + c.bought);
    EXPECT_EQ(zone.capacityText->Enabled(), c.shown);
    EXPECT_EQ(Label(zone), c.text);
    EXPECT_EQ(zone.lockSprite->ActiveSelf(), !c.shown);
}

INSTANTIATE_TEST_SUITE_P(Levels, UpgradeZoneLabelTest,
                         ::testing::Values(LabelCase{0, 2, 0, 0, true, "100$"}, LabelCase{0, 2, 1, 100, true, "300$"},
                                           LabelCase{0, 2, 2, 400, false, "250$"},
                                           LabelCase{0, 1, 1, 100, false, "300$"},
                                           LabelCase{2, 2, 0, 0, false, "100$"}));

struct ActivityCase {
    int32_t minLevel;
    int32_t argument;
    bool active;
};

TEST_F(UpgradeZoneTest, CheckActivityShowsTheZoneExactlyAtItsLevel) {
    UpgradeScript& zone = StandIn(300, {}, 1, 0);
    for (ActivityCase c : {ActivityCase{0, 0, true}, ActivityCase{1, 0, false}, ActivityCase{1, 1, true},
                           ActivityCase{1, 2, false}, ActivityCase{2, 2, true}, ActivityCase{0, -1, false}}) {
        zone.minLevel = c.minLevel;
        zone.CheckActivity(c.argument);
        EXPECT_EQ(zone.Owner().ActiveSelf(), c.active) << c.minLevel << " " << c.argument;
    }
}

TEST_F(UpgradeZoneTest, CheckActivityIsBoundForSceneEvents) {
    UpgradeScript& zone = StandIn(300, {}, 1, 0);
    zone.minLevel = 1;
    const ComponentRegistry::Operation* op = ComponentRegistry::Global().FindOperation("UpgradeScript", "CheckActivity");
    ASSERT_NE(op, nullptr);
    (*op)(zone, nullptr, 0);
    EXPECT_FALSE(zone.Owner().ActiveSelf());
    (*op)(zone, nullptr, 1);
    EXPECT_TRUE(zone.Owner().ActiveSelf());
}

}  // namespace
}  // namespace orchard::test
