#pragma once

#include <cstdint>

#include "platform/scene/field_ref.h"

namespace orchard {

// What a build zone builds. ICECREAMSTALL zones are unlocked by the ice-cream
// machine; an ICECREAMMACHINE zone nudges the player along -x and unlocks them.
enum class BuildType : int32_t {
    SMOOTHIESTALL = 0,
    ICECREAMSTALL = 1,
    ICECREAMMACHINE = 2,
    RASP = 3,
    CHERRY = 4,
    PLUM = 5,
};

}  // namespace orchard

ORCHARD_ENUM(orchard::BuildType, "SMOOTHIESTALL", "ICECREAMSTALL", "ICECREAMMACHINE", "RASP", "CHERRY", "PLUM");
