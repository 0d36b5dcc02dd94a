#pragma once

#include <cstdint>
#include <vector>

#include "platform/services/haptics.h"

namespace orchard {

// One step of a vibration pattern: wait, then vibrate.
struct HapticPulse {
    uint32_t delayMs;   // after the previous pulse started
    uint32_t lengthMs;
    float strength;     // 0..1
};

// Soft impact: one short, light pulse. Success: three rising pulses.
std::vector<HapticPulse> HapticPattern(HapticKind _kind);

// The same pattern as the browser's vibration call takes it: milliseconds
// on, off, on, ... (strength is not something a phone's browser can vary).
std::vector<uint32_t> VibrationSteps(HapticKind _kind);

}  // namespace orchard
