#pragma once

#include <vector>

#include "platform/services/haptics.h"

namespace orchard {

// Keeps every pulse played; the default for headless runs and tests.
class RecordingHaptics final : public Haptics {
public:
    void Play(HapticKind _kind) override { played.push_back(_kind); }
    int Count(HapticKind _kind) const {
        int n = 0;
        for (HapticKind k : played) n += k == _kind;
        return n;
    }
    std::vector<HapticKind> played;
};

}  // namespace orchard
