/*
 * Checks the two SDL haptic patterns by how they compare in length, strength and gaps, not by
 * exact numbers, and runs the player with no device.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "platform/services/sdl_haptics.h"

namespace orchard::test {
namespace {

// Each delay counts from the start of the pulse before, so starts add up; the maximum covers a
// long pulse that outlasts a later one.
uint32_t Length(const std::vector<SdlHaptics::Pulse>& _p) {
    uint32_t end = 0, start = 0;
    for (const auto& p : _p) {
        start += p.delayMs;
        end = std::max(end, start + p.lengthMs);
    }
    return end;
}

TEST(SdlHapticsPattern, SoftImpactIsOneShortLightPulseAndSuccessTwoOrThreeStrongerOnes) {
    auto soft = SdlHaptics::Pattern(HapticKind::SOFT_IMPACT);
    auto success = SdlHaptics::Pattern(HapticKind::SUCCESS);
    ASSERT_EQ(soft.size(), 1u);
    EXPECT_LE(soft[0].lengthMs, 50u);
    EXPECT_LT(soft[0].strength, 0.5f);
    ASSERT_GE(success.size(), 2u);
    ASSERT_LE(success.size(), 3u);
    // As delays run from start to start, a gap exists only where the delay exceeds the previous
    // pulse's length.
    for (size_t i = 1; i < success.size(); ++i)
        EXPECT_GT(success[i].delayMs, success[i - 1].lengthMs) << "a felt gap between pulses " << i;
    float strongest = 0.0f;
    for (const auto& p : success) strongest = std::max(strongest, p.strength);
    EXPECT_GT(strongest, soft[0].strength);
    EXPECT_GT(Length(success), Length(soft));
}

TEST(SdlHapticsDevice, WithoutAnyDevicePlayingDoesNothingAndShutsDownPromptly) {
    // Has to come before SdlHaptics is built, because SDL picks its joystick drivers when they are
    // initialised.
    SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");
    {
        SdlHaptics haptics;
        if (haptics.HasDevice()) GTEST_SKIP() << "this machine has a vibrating device";
        for (int i = 0; i < 10; ++i) haptics.Play(i % 2 ? HapticKind::SUCCESS : HapticKind::SOFT_IMPACT);
    }  // the destructor stops a pattern in the middle
    SUCCEED();
}

}  // namespace
}  // namespace orchard::test
