#include "platform/services/device_haptics.h"

#include <emscripten.h>

#include <vector>

#include "platform/services/haptic_pattern.h"

namespace orchard {
namespace {

// navigator.vibrate with a pattern of on/off milliseconds. Browsers without
// it (Safari) do not vibrate; before the player's first touch the browser
// refuses and warns, so the call waits for that.
EM_JS(void, VibratePage, (const uint32_t* _steps, int _count), {
    if (typeof navigator === 'undefined' || typeof navigator.vibrate !== 'function') return;
    if (navigator.userActivation && !navigator.userActivation.hasBeenActive) return;
    var pattern = [];
    for (var i = 0; i < _count; ++i) pattern.push(HEAPU32[(_steps >> 2) + i]);
    try { navigator.vibrate(pattern); } catch (e) {}
});

class WebHaptics final : public Haptics {
public:
    void Play(HapticKind _kind) override {
        const std::vector<uint32_t>& steps = _kind == HapticKind::SUCCESS ? success : soft;
        VibratePage(steps.data(), int(steps.size()));
    }

private:
    std::vector<uint32_t> soft = VibrationSteps(HapticKind::SOFT_IMPACT);
    std::vector<uint32_t> success = VibrationSteps(HapticKind::SUCCESS);
};

}  // namespace

std::shared_ptr<Haptics> MakeDeviceHaptics() { return std::make_shared<WebHaptics>(); }

}  // namespace orchard
