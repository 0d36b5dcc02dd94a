#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "tooling/watch/purchase_pacing.h"

namespace orchard::test {
namespace {

TEST(PurchasePacingTest, WaitsAreTakenBetweenPurchasesInTimeOrder) {
    struct Case {
        const char* name;
        std::vector<double> purchases;
        std::vector<double> waits;
        double longest, median;
        int longestEnds;
    };
    const Case cases[] = {
        {"none", {}, {}, 0.0, 0.0, -1},
        {"one", {40.0}, {}, 0.0, 0.0, -1},
        {"odd count of waits", {10.0, 30.0, 100.0, 110.0}, {20.0, 70.0, 10.0}, 70.0, 20.0, 2},
        {"even count of waits", {0.0, 10.0, 40.0}, {10.0, 30.0}, 30.0, 20.0, 2},
        // Noted out of order: sorted first, so no wait comes out negative.
        {"out of order", {110.0, 10.0, 30.0}, {20.0, 80.0}, 80.0, 50.0, 2},
    };
    for (const Case& c : cases) {
        const PurchasePacing p(c.purchases, {}, {});
        EXPECT_EQ(p.Waits(), c.waits) << c.name;
        EXPECT_DOUBLE_EQ(p.LongestWait(), c.longest) << c.name;
        EXPECT_DOUBLE_EQ(p.MedianWait(), c.median) << c.name;
        EXPECT_EQ(p.LongestWaitEnds(), c.longestEnds) << c.name;
        EXPECT_EQ(p.FirstPurchase().has_value(), !c.purchases.empty()) << c.name;
    }
    const PurchasePacing p({110.0, 10.0, 30.0}, {}, {});
    EXPECT_EQ(p.FirstPurchase(), 10.0);
    EXPECT_EQ(p.LastPurchase(), 110.0);
}

TEST(PurchasePacingTest, TheIncomesLongestFallCountsWholeMinutesFromTheFifth) {
    struct Case {
        const char* name;
        double step;                 // seconds between samples, from 0
        std::vector<double> income;  // coins per minute over the minute before each sample
        double seconds, from;
        std::optional<double> judgedUntil = std::nullopt;  // everything bought then
    };
    const Case cases[] = {
        {"rising", 60, {0, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000}, 0.0, 0.0},
        // Falls up to minute 5 do not count.
        {"early falls", 60, {900, 800, 700, 600, 500, 400, 500, 600, 700, 800, 900}, 0.0, 0.0},
        {"one fall", 60, {0, 100, 200, 300, 400, 500, 600, 700, 650, 900, 1000}, 60.0, 420.0},
        // A level minute ends a fall.
        {"a level minute between", 60, {0, 100, 200, 300, 400, 500, 600, 500, 500, 400, 500}, 60.0, 360.0},
        {"three in a row", 60, {0, 100, 200, 300, 400, 500, 600, 500, 400, 300, 350}, 180.0, 360.0},
        {"from minute 5 on", 60, {0, 100, 200, 300, 400, 500, 400, 300, 400, 500, 600}, 120.0, 300.0},
        // Only each minute's end counts: dips in between are no falls.
        {"dips between minutes", 30, {0, 0, 100, 0, 200, 0, 300, 0, 400, 0, 500, 0, 600, 0, 700, 0, 800}, 0.0, 0.0},
        // Once everything is bought nothing is left to grow towards: later minutes are not judged.
        {"falls after everything is bought", 60, {0, 100, 200, 300, 400, 500, 600, 700, 600, 500, 400}, 0.0, 0.0, 450.0},
        {"a fall up to the last purchase", 60, {0, 100, 200, 300, 400, 500, 600, 500, 400, 300, 200}, 120.0, 360.0, 480.0},
    };
    for (const Case& c : cases) {
        std::vector<double> times;
        for (size_t i = 0; i < c.income.size(); ++i) times.push_back(c.step * double(i));
        const PurchasePacing p({}, times, c.income, c.judgedUntil);
        EXPECT_DOUBLE_EQ(p.LongestIncomeFall(), c.seconds) << c.name;
        EXPECT_DOUBLE_EQ(p.LongestIncomeFallFrom(), c.from) << c.name;
    }
}

}  // namespace
}  // namespace orchard::test
