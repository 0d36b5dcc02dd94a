#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/services/recording_haptics.h"
#include "platform/services/switchable_haptics.h"

namespace orchard::test {
namespace {

// Switched off, no pulse reaches the device, and none is kept for later.
TEST(SwitchableHaptics, OffDropsThePulsesOnPassesThem) {
    auto device = std::make_shared<RecordingHaptics>();
    SwitchableHaptics haptics(device);
    haptics.Play(HapticKind::SOFT_IMPACT);
    haptics.SetOn(false);
    haptics.Play(HapticKind::SUCCESS);
    haptics.Play(HapticKind::SOFT_IMPACT);
    EXPECT_FALSE(haptics.On());
    haptics.SetOn(true);
    haptics.Play(HapticKind::SUCCESS);
    EXPECT_EQ(device->played, (std::vector<HapticKind>{HapticKind::SOFT_IMPACT, HapticKind::SUCCESS}));
}

}  // namespace
}  // namespace orchard::test
