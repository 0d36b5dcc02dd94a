#include "platform/services/haptic_pattern.h"

namespace orchard {

std::vector<HapticPulse> HapticPattern(HapticKind _kind) {
    switch (_kind) {
        case HapticKind::SOFT_IMPACT:
            return {{0, 30, 0.35f}};
        case HapticKind::SUCCESS:
            return {{0, 60, 0.5f}, {120, 60, 0.7f}, {120, 90, 1.0f}};
    }
    return {};
}

std::vector<uint32_t> VibrationSteps(HapticKind _kind) {
    std::vector<uint32_t> steps;
    uint32_t lastLength = 0;
    for (const HapticPulse& p : HapticPattern(_kind)) {
        // A pulse that starts before the last one ends overlaps it: no pause.
        if (!steps.empty()) steps.push_back(p.delayMs > lastLength ? p.delayMs - lastLength : 0);
        steps.push_back(p.lengthMs);
        lastLength = p.lengthMs;
    }
    return steps;
}

}  // namespace orchard
