#pragma once

#include <memory>

#include "platform/services/analytics.h"
#include "platform/services/counting_sound.h"
#include "platform/services/haptics.h"
#include "platform/services/recording_haptics.h"
#include "platform/services/sound.h"

namespace orchard {

// The platform services a scene's behaviours reach; the app or a test sets them.
class ServiceSet {
public:
    ServiceSet()
        : haptics(std::make_shared<RecordingHaptics>()),
          analytics(std::make_shared<NullAnalytics>()),
          sound(std::make_shared<CountingSound>()) {}

    Haptics& GetHaptics() const { return *haptics; }
    // The same, to keep (a wrapper that passes pulses on to it).
    const std::shared_ptr<Haptics>& SharedHaptics() const { return haptics; }
    void SetHaptics(std::shared_ptr<Haptics> _h) { haptics = std::move(_h); }
    Analytics& GetAnalytics() const { return *analytics; }
    void SetAnalytics(std::shared_ptr<Analytics> _a) { analytics = std::move(_a); }
    Sound& GetSound() const { return *sound; }
    void SetSound(std::shared_ptr<Sound> _s) { sound = std::move(_s); }

private:
    std::shared_ptr<Haptics> haptics;
    std::shared_ptr<Analytics> analytics;
    std::shared_ptr<Sound> sound;
};

}  // namespace orchard
