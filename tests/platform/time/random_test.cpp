/*
 * Pins the contract of the random source: integer ranges exclude the upper bound, real ones
 * include both ends, and equal seeds give equal sequences.
 */
#include "platform/time/random.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace orchard {
namespace {

TEST(RandomTest, IntegerDrawsExcludeTheUpperBound) {
    Random r(42);
    struct Case {
        int min, max;
    };
    // The last case spans 2^32 - 1 values, so max - min does not fit an int. The smallest int is
    // written as a difference because 2147483648 does not fit one either.
    for (Case c : {Case{0, 3}, Case{-5, 5}, Case{7, 8}, Case{-2147483647 - 1, 2147483647}}) {
        std::set<int> seen;
        for (int i = 0; i < 20000; ++i) {
            int v = r.Range(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.max);
            seen.insert(v);
        }
        // Widened first, since the difference would overflow for the last case; full coverage is
        // asked only of the narrow ranges.
        if (static_cast<int64_t>(c.max) - c.min <= 10) {
            EXPECT_EQ(seen.size(), static_cast<size_t>(c.max - c.min)) << "every value from min to max - 1 comes up";
        }
    }
    EXPECT_EQ(r.Range(4, 4), 4) << "an empty range gives its start";
    EXPECT_EQ(r.Range(9, 2), 9);
}

TEST(RandomTest, RealDrawsIncludeBothEnds) {
    Random r(7);
    float low = 1.0f, high = 0.0f;
    // With 20 million even draws, about 20 are expected within 1e-6 of each end.
    for (int i = 0; i < 20000000; ++i) {
        float v = r.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        low = std::min(low, v);
        high = std::max(high, v);
    }
    EXPECT_LE(low, 1e-6f);
    EXPECT_GE(high, 1.0f - 1e-6f);
    for (int i = 0; i < 1000; ++i) {
        float v = r.Range(-2.0f, 3.0f);
        ASSERT_GE(v, -2.0f);
        ASSERT_LE(v, 3.0f);
    }
    EXPECT_EQ(r.Range(2.5f, 2.5f), 2.5f);
}

TEST(RandomTest, TheSameSeedGivesTheSameSequence) {
    Random a(123), b(123), c(124);
    std::vector<uint32_t> sa, sb, sc;
    for (int i = 0; i < 100; ++i) {
        sa.push_back(a.NextU32());
        sb.push_back(b.NextU32());
        sc.push_back(c.NextU32());
    }
    EXPECT_EQ(sa, sb);
    EXPECT_NE(sa, sc);
    a.Seed(123);
    EXPECT_EQ(a.NextU32(), sa[0]) << "reseeding starts the sequence over";
}

}  // namespace
}  // namespace orchard
