#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/services/haptic_pattern.h"
#include "platform/services/haptics.h"

namespace orchard {

// Vibration through SDL: the rumble of every open game controller that has
// one (the input translator opens them) or, when none rumbles, the first SDL
// haptic device; nothing at all when neither is present. Patterns play on a
// small thread of their own so that Play never blocks the frame.
class SdlHaptics final : public Haptics {
public:
    using Pulse = HapticPulse;
    static std::vector<Pulse> Pattern(HapticKind _kind) { return HapticPattern(_kind); }

    // Initialises SDL's haptic and game-controller subsystems (counted, so
    // the app's own initialisation is unaffected). Main thread.
    SdlHaptics();
    ~SdlHaptics() override;
    SdlHaptics(const SdlHaptics&) = delete;
    SdlHaptics& operator=(const SdlHaptics&) = delete;

    void Play(HapticKind _kind) override;
    // Whether anything can vibrate now (a rumbling controller or a haptic device).
    bool HasDevice() const;

private:
    void Run();
    bool Rumble(const Pulse& _pulse);

    bool subsystems = false;
    void* device = nullptr;  // SDL_Haptic, used by the pattern thread only once opened
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::deque<HapticKind> queue;
    bool stopping = false;
    std::thread worker;
};

}  // namespace orchard
