#pragma once

namespace orchard {

enum class HapticKind { SOFT_IMPACT, SUCCESS };

// Vibration feedback: a short soft pulse, or the longer success pattern.
class Haptics {
public:
    virtual ~Haptics() = default;
    virtual void Play(HapticKind _kind) = 0;
};

}  // namespace orchard
