/*
 * Checks how the player's coins and its speed, manipulator and container levels change over time
 * and reach the on-screen labels. A positive amount starts a routine that pays out coin by coin as
 * frames advance, while other amounts act on the shared balance at once. Levels set on the player
 * before Start take effect only after a short delay, whereas the raise calls apply immediately.
 * Tests therefore set fields first, call Start, let time pass, and then compare the fields with
 * the labels.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "support/player_world.h"

namespace orchard::test {
namespace {

class WalletTest : public PlayerWorld {
protected:
    // The balance of 10 is the base for the totals below. The 0.2 s wait outlasts the 0.1 s level
    // delay, so that work cannot fall inside a timed check.
    WalletTest() {
        player->coins = 10;
        Start();
        Step(0.2f);  // levels applied
    }
};

TEST_F(WalletTest, PositiveAmountsArriveOneCoinEvery0Point05Seconds) {
    player->AddCoins(5);
    EXPECT_EQ(coinText->GetText(), "11$");
    EXPECT_EQ(SoftPulses(), 1);
    // The first coin came with the call itself, so four remain. Each needs three frames, and
    // checking after two catches a coin that arrives early.
    for (int expected = 12; expected <= 15; ++expected) {
        Frames(2);
        EXPECT_EQ(player->coins, expected - 1);  // never early
        Frames(1);
        EXPECT_EQ(coinText->GetText(), std::to_string(expected) + "$");
    }
    // Extra time after the last coin shows that the routine ends at 15 and that the pulse belongs
    // to the call, not to each coin.
    Step(0.5f);
    EXPECT_EQ(player->coins, 15);
    EXPECT_EQ(SoftPulses(), 1);
}

TEST_F(WalletTest, AmountsOfZeroOrLessChangeTheWalletAtOnceWithoutPulse) {
    player->coins = 300;
    player->AddCoins(-250);
    EXPECT_EQ(player->coins, 50);
    EXPECT_EQ(coinText->GetText(), "50$");
    player->AddCoins(0);
    EXPECT_EQ(player->coins, 50);
    EXPECT_EQ(SoftPulses(), 0);
    // The price check is inclusive: a balance of 50 covers 50 but not 51.
    EXPECT_TRUE(player->EnoughMoney(50));
    EXPECT_FALSE(player->EnoughMoney(51));
    EXPECT_EQ(player->GetDollars(), 50);
}

// Each call pays its first coin at once, 10 to 12. Three intervals then add two coins each for 18,
// and the last interval gives 20.
TEST_F(WalletTest, TwoRoutinesRunSideBySide) {
    player->AddCoins(5);
    player->AddCoins(5);
    EXPECT_EQ(player->coins, 12);
    Step(0.15f);
    EXPECT_EQ(player->coins, 18);
    Step(0.05f);
    EXPECT_EQ(player->coins, 20);
    EXPECT_EQ(coinText->GetText(), "20$");
    EXPECT_EQ(SoftPulses(), 2);
}

// A long frame still delivers one coin per routine step, never a burst.
TEST_F(WalletTest, ALongFrameDeliversOneCoinPerRoutine) {
    player->AddCoins(3);
    // A frame of 0.3 s spans six intervals, yet the total goes only from 11 to 12.
    scene->Frame(0.3f);
    EXPECT_EQ(player->coins, 12);
    scene->Frame(0.3f);
    EXPECT_EQ(player->coins, 13);
    scene->Frame(0.3f);
    EXPECT_EQ(player->coins, 13);
}

TEST_F(WalletTest, SpendingWhileCoinsArriveKeepsEveryChange) {
    player->AddCoins(4);  // 11
    Frames(3);            // 12
    player->AddCoins(-5);
    EXPECT_EQ(coinText->GetText(), "7$");
    // Two of the four coins are still due after the spend, so 7 grows to 9. A routine that wrote
    // back a remembered total would lose the -5.
    Step(0.2f);
    EXPECT_EQ(player->coins, 9);
    EXPECT_EQ(coinText->GetText(), "9$");
}

struct LevelCase {
    int speed, manip, container;
};

void PrintTo(const LevelCase& _c, std::ostream* _os) {
    *_os << "speed " << _c.speed << " manip " << _c.manip << " container " << _c.container;
}

class LevelsTest : public PlayerWorld, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(LevelsTest, SceneLevelsApplyAfter0Point1Seconds) {
    const LevelCase c = GetParam();
    player->speedLevel = c.speed;
    player->manipLevel = c.manip;
    player->containerLevel = c.container;
    player->coins = 7;
    Start();
    Frames(5);
    EXPECT_EQ(player->maxSmoothies, 5);  // not yet
    // With manipulator level 0 the limit is 5 both before and after the delay, so the absence of a
    // shown part is what proves that nothing was applied yet.
    EXPECT_EQ(ShownPart(player->manipObjects), -1);
    Frames(1);
    EXPECT_EQ(player->maxSlices, 50 + 25 * c.container);
    EXPECT_EQ(player->maxSmoothies, 5 + 5 * c.manip);
    EXPECT_FLOAT_EQ(player->stickmanSpeed, 8.0f + static_cast<float>(c.speed));
    EXPECT_EQ(itemCounter->GetText(), "0/" + std::to_string(5 + 5 * c.manip));
    EXPECT_EQ(slicesText->GetText(), "0/" + std::to_string(50 + 25 * c.container));
    EXPECT_EQ(coinText->GetText(), "7$");
    EXPECT_EQ(ShownPart(player->speedObjects), c.speed);
    EXPECT_EQ(ShownPart(player->speedBackObjects), c.speed);
    EXPECT_EQ(ShownPart(player->manipObjects), c.manip);
    EXPECT_EQ(ShownPart(player->rollerObjects), c.manip);  // the roller follows the manipulator level
    EXPECT_EQ(ShownPart(player->containerObjects), c.container);
}

// The mixed rows use different levels per field, so a mix-up between two of them shows.
INSTANTIATE_TEST_SUITE_P(Levels, LevelsTest,
                         ::testing::Values(LevelCase{0, 0, 0}, LevelCase{1, 1, 1}, LevelCase{2, 0, 1},
                                           LevelCase{0, 2, 2}, LevelCase{1, 2, 0}));

class LevelRaiseTest : public PlayerWorld {};

TEST_F(LevelRaiseTest, EachRaiseAppliesItsLimitsSpeedAndPartsAtOnce) {
    Start();
    Step(0.2f);
    player->AddManipLevel();
    EXPECT_EQ(player->GetManipLevel(), 1);
    EXPECT_EQ(player->maxSmoothies, 10);
    EXPECT_TRUE(player->EnoughLimit());
    EXPECT_EQ(itemCounter->GetText(), "0/10");
    EXPECT_EQ(ShownPart(player->manipObjects), 1);
    EXPECT_EQ(ShownPart(player->rollerObjects), 1);
    player->AddSpeedLevel();
    player->AddSpeedLevel();
    EXPECT_EQ(player->GetSpeedLevel(), 2);
    EXPECT_FLOAT_EQ(player->stickmanSpeed, 10.0f);
    EXPECT_EQ(ShownPart(player->speedObjects), 2);
    EXPECT_EQ(ShownPart(player->speedBackObjects), 2);
    player->AddContainLevel();
    EXPECT_EQ(player->GetContainLevel(), 1);
    EXPECT_EQ(player->maxSlices, 75);
    EXPECT_EQ(slicesText->GetText(), "0/75");
    EXPECT_EQ(ShownPart(player->containerObjects), 1);

    // The new speed is the driving speed from the next frame on.
    Place({0, 0, -6}, 45.0f);
    // The vehicle already faces the way this stick direction drives, so it covers 10 units per
    // second for 0.5 s in a straight line, 5 units.
    player->joystick->SetDirection({0, 1});
    Step(0.5f);
    EXPECT_NEAR(Distance(Position(), {0, 0, -6}), 5.0f, 1e-2f);
}

TEST_F(LevelRaiseTest, ALevelOutsideThePartListsShowsNoPartAndDoesNotFail) {
    player->manipLevel = 2;
    Start();
    Step(0.2f);
    player->AddManipLevel();  // 3: past the lists' end
    // The limit formula runs on past the part lists: 5 + 5 * 3 = 20.
    EXPECT_EQ(player->maxSmoothies, 20);
    for (const Ref<GameObject>& part : player->manipObjects) EXPECT_FALSE(part->ActiveSelf());
    for (const Ref<GameObject>& part : player->rollerObjects) EXPECT_FALSE(part->ActiveSelf());
}

TEST_F(LevelRaiseTest, SliceCounterShowsTheAmountAgainstTheLimit) {
    Start();
    Step(0.2f);
    player->UpdateSliceCount(12);
    EXPECT_EQ(slicesText->GetText(), "12/50");
    EXPECT_TRUE(player->EnoughSpace());
    // The count passed in only changes the label; the container itself still counts as empty.
    EXPECT_TRUE(player->ContainerEmpty());
}

}  // namespace
}  // namespace orchard::test
