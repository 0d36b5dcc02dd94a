// The autopilot plays the built-in scene headless from the first fruit until
// everything is bought: every build zone built, every machine upgrade zone at
// its top level and every panel purchase at "MAX".
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/construction/purchase_checklist.h"
#include "game/core/farm_tally.h"
#include "game/ui/farm_ending.h"
#include "platform/services/counting_sound.h"
#include "platform/services/service_set.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/text.h"
#include "support/autopilot_session.h"
#include "support/sanitizers.h"
#include "support/solid_overlap.h"
#include "tooling/watch/economy_watch.h"
#include "tooling/watch/invariant_watch.h"
#include "tooling/watch/purchase_pacing.h"

namespace orchard::test {
namespace {

// How far the run goes at most, game seconds. The farm's prices add up to
// 27 950 coins (build zones 9 700, machine levels 10 000, panels 8 250); four stalls
// whose visitors come one every 5 s and pay 25 coins take in at most 1 200
// coins a minute, and only once every stall stands. Ninety minutes leaves
// room past the 75-minute goal, so that a slow run is reported with its
// figures, while a purchase that is never made still runs into the bound.
constexpr double kWholeGameSeconds = 90.0 * 60.0;
// The pacing goals. The first purchase, the raspberry plot at 200, within a
// minute; never more than four minutes from one purchase to the next (the
// dearest, 3 000, take the autopilot about three and a half at some 850 coins
// a minute); everything bought between 45 and 75 minutes (it takes about 45);
// and from the fifth minute on, never more than two whole minutes in a row
// that each earn less than the minute before.
constexpr double kFirstPurchaseSeconds = 60.0;
constexpr double kLongestWaitSeconds = 4.0 * 60.0;
constexpr double kEverythingBoughtFrom = 45.0 * 60.0;
constexpr double kEverythingBoughtBy = 75.0 * 60.0;
constexpr double kLongestIncomeFallSeconds = 2.0 * 60.0;
// The ice-cream machine (800) comes after the second smoothie stall (500,
// about the 8th minute) and the seven 500 and the 750 panel purchases: about
// the 17th minute; 20 leaves room.
constexpr double kIcecreamMachineSeconds = 20.0 * 60.0;
// Every building, the plum plot at 3 000 last, before the blender's last
// level: the autopilot needs about 42 minutes; 60 is the bound.
constexpr double kEveryBuildingSeconds = 60.0 * 60.0;

std::string Lines(const std::vector<std::string>& _lines) {
    std::string out;
    for (const std::string& l : _lines) out += "  " + l + "\n";
    return out;
}

// Seed 1 by default; ORCHARD_AUTOPILOT_SEED=N plays another seed, to look at the spread.
uint64_t Seed() {
    const char* s = std::getenv("ORCHARD_AUTOPILOT_SEED");
    return s && *s ? std::strtoull(s, nullptr, 10) : 1;
}

TEST(AutopilotWholeGameTest, BuysEverythingWithinTheHourAndAHalf) {
#if defined(ORCHARD_UNDER_ASAN)
    // An hour of game time takes several minutes here even in a Release build;
    // under the sanitizers it would take the better part of an hour.
    GTEST_SKIP() << "the whole game is played in the Release test suite only";
#endif
    const uint64_t seed = Seed();
    AutopilotSession run(AutopilotSession::Options(seed));
    ASSERT_TRUE(run.Ok()) << run.Errors();
    Scene& scene = run.GetScene();
    ASSERT_FALSE(LeftToBuy(scene).empty()) << "the scene starts with everything bought";

    EconomyWatch watch;
    watch.Begin(scene);
    int frame = 0;
    bool done = false;
    double deepestSolid = -1e9, deepestSolidAt = 0.0;  // the vehicle's deepest stand in a solid, at a look
    std::string deepestSolidName;
    // A look every 0.1 s for the milestones and every second for the end: a
    // purchase is noted at most 0.1 s late, and the game goes on a second at most.
    while (!done && scene.GetTime().time < kWholeGameSeconds) {
        run.RunUntil(scene.GetTime().time + 0.1);
        watch.Observe(scene);
        std::string solid;
        if (const double d = DeepestSolidOverlap(scene, &solid); d > deepestSolid) {
            deepestSolid = d;
            deepestSolidAt = scene.GetTime().time;
            deepestSolidName = solid;
        }
        if (++frame % 10 == 0) done = LeftToBuy(scene).empty();
    }
    std::printf("seed %llu\n%s", static_cast<unsigned long long>(seed), watch.Report().c_str());
    const std::vector<std::string> left = LeftToBuy(scene);
    EXPECT_TRUE(left.empty()) << "after " << scene.GetTime().time << " s of game time, not yet bought:\n"
                              << Lines(left);
    std::printf("everything bought at %.1f s of game time\n", scene.GetTime().time);
    double icecreamMachine = -1.0, lastBuilding = -1.0;
    for (const EconomyWatch::Milestone& m : watch.Purchases()) {
        if (m.what == "built IcecreamMachineZone") icecreamMachine = m.time;
        if (m.kind == "building") lastBuilding = m.time;
    }
    // The pace of the purchases: the first within a minute, never more than
    // four minutes between two, everything bought between 45 and 75 minutes,
    // and from the fifth minute on the income per minute never falls for more
    // than two minutes in a row.
    {
        std::vector<double> bought, times;
        for (const EconomyWatch::Milestone& m : watch.Purchases()) bought.push_back(m.time);
        for (const EconomyWatch::Sample& s : watch.Samples()) times.push_back(s.time);
        const PurchasePacing pacing(bought, times, watch.IncomePerMinute(), watch.Completed());
        std::printf("first purchase %.1f s, longest wait %.1f s, median wait %.1f s, last purchase %.1f s, "
                    "longest fall of the income %.1f s from %.1f s\n",
                    pacing.FirstPurchase().value_or(-1.0), pacing.LongestWait(), pacing.MedianWait(),
                    pacing.LastPurchase().value_or(-1.0), pacing.LongestIncomeFall(), pacing.LongestIncomeFallFrom());
        ASSERT_TRUE(pacing.FirstPurchase() && pacing.LastPurchase()) << "nothing was bought";
        EXPECT_LE(*pacing.FirstPurchase(), kFirstPurchaseSeconds) << watch.Report();
        const int longest = pacing.LongestWaitEnds();
        EXPECT_LE(pacing.LongestWait(), kLongestWaitSeconds)
            << "the wait before " << (longest >= 0 ? watch.Purchases()[size_t(longest)].what : std::string("?")) << "\n"
            << watch.Report();
        EXPECT_GE(*pacing.LastPurchase(), kEverythingBoughtFrom) << watch.Report();
        EXPECT_LE(*pacing.LastPurchase(), kEverythingBoughtBy) << watch.Report();
        EXPECT_LE(pacing.LongestIncomeFall(), kLongestIncomeFallSeconds) << "from " << pacing.LongestIncomeFallFrom() << " s";
    }
    // It drove the whole game without ever standing in a building, a stall or a tree.
    EXPECT_LE(deepestSolid, 0.01) << "inside " << deepestSolidName << " at " << deepestSolidAt << " s";
    EXPECT_GE(icecreamMachine, 0.0) << "the ice-cream machine was never built";
    EXPECT_LE(icecreamMachine, kIcecreamMachineSeconds) << watch.Report();
    EXPECT_LE(lastBuilding, kEveryBuildingSeconds) << watch.Report();
    const InvariantWatch* invariants = run.Session().Invariants();
    ASSERT_NE(invariants, nullptr);
    EXPECT_TRUE(invariants->Holds()) << invariants->Describe();
    // Among them: no worker stood still for 30 s while it could deliver or fetch.
    const InvariantWatch::StandStill& still = invariants->LongestStandStill();
    std::printf("longest worker stand-still while it could work: %.1f s %s\n", still.seconds, still.figures.c_str());
    EXPECT_LE(still.seconds, InvariantWatch::kStuckSeconds) << still.figures;
    for (const EconomyWatch::StallIdle& s : watch.EmptyWithQueue(0.0))
        std::printf("%s at (%.1f, %.1f): empty with a queue %.1f %% of %.0f s\n", s.stall.c_str(), double(s.position.x),
                    double(s.position.z), 100.0 * s.Share(), s.standing);
    // Nothing the player cut is lost: at most 1 % of the slices cut never
    // reach a machine (slices still on board at the end do not count).
    watch.Finish(scene);
    const SliceLossWatch& loss = watch.SliceLoss();
    std::printf("slices cut %d, fed %d, lost %d, on their way %d\n", loss.Cut(), loss.Fed(), loss.Lost(), loss.Underway());
    EXPECT_GT(loss.Cut(), 0);
    EXPECT_LE(100 * int64_t(loss.Lost()), int64_t(loss.Cut())) << watch.Report();
    // Both machines fed the stalls: the ice-cream machine stands from about
    // the 17th minute, its first stall from about the 21st, and a healthy game
    // makes a few hundred ice creams by the time everything is bought.
    EXPECT_GE(watch.SmoothiesMade(), 300) << watch.Report();
    EXPECT_GE(watch.IcecreamsMade(), 200) << watch.Report();

    // The completed farm is celebrated once: once the last purchase's notice
    // has gone (the ending looks once a second, and waits three looks at most)
    // the notice, the fanfare and the tally's flag, then the card, which stays
    // up, for the autopilot presses nothing on it.
    const FarmEnding* ending = scene.FindObjectOfType<FarmEnding>();
    ASSERT_NE(ending, nullptr);
    const FarmTally* tally = FarmTally::In(scene);
    ASSERT_NE(tally, nullptr);
    const auto* sound = dynamic_cast<const CountingSound*>(&scene.Services().GetSound());
    ASSERT_NE(sound, nullptr);
    run.RunUntil(scene.GetTime().time + 5.0 + ending->cardDelay + 1.0);
    if (left.empty()) {
        EXPECT_TRUE(tally->endingShown);
        EXPECT_EQ(sound->Plays("farm_complete"), 1);
        EXPECT_TRUE(ending->CardShown());
        ASSERT_TRUE(ending->card && ending->coinsText);
        EXPECT_TRUE(ending->card->Owner().ActiveInHierarchy());
        EXPECT_FLOAT_EQ(ending->card->alpha, 1.0f);
        // The card's coins are the tally's when the farm was complete: at least
        // what everything cost, at most what the wallet has taken in since.
        std::string digits;
        for (char c : ending->coinsText->GetText())
            if (c != ',') digits += c;
        const long long shownCoins = std::atoll(digits.c_str());
        int64_t prices = 0;
        for (const EconomyWatch::Milestone& m : watch.Purchases()) prices += m.price;
        EXPECT_GE(shownCoins, prices) << ending->coinsText->GetText();
        EXPECT_LE(shownCoins, tally->coinsEarned) << ending->coinsText->GetText();
        std::printf("ending shown: %s played, %s coins earned\n", ending->timeText ? ending->timeText->GetText().c_str() : "?",
                    ending->coinsText->GetText().c_str());
    }
}

}  // namespace
}  // namespace orchard::test
