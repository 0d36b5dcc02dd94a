/*
 * Checks a progress line that redraws itself in place on a terminal by starting each drawing with
 * a carriage return. Output goes to a string stream and time comes from a hand-moved clock, so
 * pacing is tested without waiting. The static Text builds the visible line, while Update and
 * Finish decide when it is drawn and how an older, longer line is covered.
 */
#include "app/progress_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace orchard::test {
namespace {

// A wall clock that the test moves by hand.
struct FakeClock {
    double now = 100.0;
};

TEST(ProgressLineTest, DisabledItWritesNothingAtAll) {
    std::ostringstream out;
    ProgressLine line(out, false);
    line.Update(10, 600, 1, 0);
    line.Finish(600, 600, 3, 0);
    EXPECT_EQ(out.str(), "");
}

TEST(ProgressLineTest, RedrawsOneLineInPlaceAtMostAtItsPace) {
    std::ostringstream out;
    FakeClock clock;
    // Four drawings a second means at least 0.25 s between them. The clock is captured by
    // reference, so later changes to now are seen.
    ProgressLine line(out, true, 4.0, [&] { return clock.now; });
    line.Update(1, 600, 0, 0);      // the first call draws
    line.Update(2, 600, 0, 0);      // same wall instant: skipped
    clock.now += 0.1;
    line.Update(3, 600, 0, 0);      // a tenth of a second later: still skipped
    clock.now += 0.2;
    line.Update(90, 600, 2, 0);     // a quarter second after the first drawing: drawn
    clock.now += 0.3;
    line.Update(95, 600, 2, 1);
    line.Finish(600, 600, 4, 1);
    line.Finish(600, 600, 4, 1);    // only once
    line.Update(600, 600, 4, 1);    // nothing after the end
    const std::string s = out.str();
    // The four are the updates at 100.0, 100.3 and 100.6 and the first Finish, which draws
    // although the clock has not moved since the last update.
    EXPECT_EQ(std::count(s.begin(), s.end(), '\r'), 4) << s;
    EXPECT_EQ(std::count(s.begin(), s.end(), '\n'), 1) << s;
    EXPECT_EQ(s.back(), '\n');
    EXPECT_EQ(s.find("0:02 of"), std::string::npos) << "a skipped update was drawn";
    EXPECT_NE(s.find(ProgressLine::Text(90, 600, 2, 0)), std::string::npos) << s;
    EXPECT_NE(s.find(ProgressLine::Text(600, 600, 4, 1)), std::string::npos) << s;
}

TEST(ProgressLineTest, TheLineShowsTimeBarMilestonesAndFailures) {
    struct Case {
        double time, total;
        long long milestones, failures;
        const char* expected;
    };
    // The bar has 24 cells: 150 of 600 is 25%, so 6 are filled. A total of 0 counts as complete,
    // and failures are named only when there are some.
    const Case cases[] = {
        {0, 600, 0, 0, "orchard: [........................]   0%  game time 0:00 of 10:00  milestones 0"},
        {150, 600, 3, 0, "orchard: [######..................]  25%  game time 2:30 of 10:00  milestones 3"},
        {1800, 1800, 31, 2,
         "orchard: [########################] 100%  game time 30:00 of 30:00  milestones 31  invariant failures 2"},
        {5, 0, 0, 0, "orchard: [########################] 100%  game time 0:05 of 0:00  milestones 0"},
    };
    for (const Case& c : cases) EXPECT_EQ(ProgressLine::Text(c.time, c.total, c.milestones, c.failures), c.expected);
}

TEST(ProgressLineTest, AShorterLineWipesTheRestOfTheLongerOne) {
    std::ostringstream out;
    FakeClock clock;
    ProgressLine line(out, true, 4.0, [&] { return clock.now; });
    line.Update(10, 600, 0, 3);
    line.Finish(20, 600, 0, 0);
    const std::string longer = ProgressLine::Text(10, 600, 0, 3), shorter = ProgressLine::Text(20, 600, 0, 0);
    EXPECT_EQ(out.str(), "\r" + longer + "\r" + shorter + std::string(longer.size() - shorter.size(), ' ') + "\n");
}

}  // namespace
}  // namespace orchard::test
