#pragma once

#include <memory>
#include <utility>

#include "platform/services/haptics.h"

namespace orchard {

// Haptics that the player can switch off: while off, pulses are dropped
// before they reach the device. Main thread.
class SwitchableHaptics final : public Haptics {
public:
    explicit SwitchableHaptics(std::shared_ptr<Haptics> _device) : device(std::move(_device)) {}

    void Play(HapticKind _kind) override {
        if (on && device) device->Play(_kind);
    }
    void SetOn(bool _on) { on = _on; }
    bool On() const { return on; }

private:
    std::shared_ptr<Haptics> device;
    bool on = true;
};

}  // namespace orchard
