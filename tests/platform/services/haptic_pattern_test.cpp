/*
 * Compares the on/off step list for the browser with the pulse list of the same haptic kind.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "platform/services/haptic_pattern.h"

namespace orchard::test {
namespace {

// The browser's on/off steps keep each pattern's pulses and its overall length.
TEST(VibrationSteps, AlternateOnAndOffAndLastAsLongAsThePattern) {
    for (HapticKind kind : {HapticKind::SOFT_IMPACT, HapticKind::SUCCESS}) {
        std::vector<HapticPulse> pulses = HapticPattern(kind);
        std::vector<uint32_t> steps = VibrationSteps(kind);
        // Between n pulses there are n - 1 gaps.
        ASSERT_EQ(steps.size(), pulses.size() * 2 - 1);
        uint32_t start = 0, end = 0;
        for (size_t i = 0; i < pulses.size(); ++i) {
            start += pulses[i].delayMs;
            end = start + pulses[i].lengthMs;
            EXPECT_EQ(steps[i * 2], pulses[i].lengthMs) << "pulse " << i;
        }
        EXPECT_EQ(std::accumulate(steps.begin(), steps.end(), 0u), end);
    }
    // Three pulses of 60, 60 and 90 ms with two 60 ms gaps: they start at 0, 120 and 240 and end
    // at 330.
    EXPECT_EQ(VibrationSteps(HapticKind::SUCCESS), (std::vector<uint32_t>{60, 60, 60, 60, 90}));
}

}  // namespace
}  // namespace orchard::test
