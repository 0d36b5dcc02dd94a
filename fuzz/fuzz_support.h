#pragma once

// What every fuzz target shares: the component types registered once, and a
// broken promise of the code under test stopping the fuzzer like a crash.

#include <cstdlib>

#include "app/game_session.h"

namespace orchard::fuzz {

inline void Require(bool _holds) {
    if (!_holds) std::abort();
}

}  // namespace orchard::fuzz

// Defined here, not inline: libFuzzer finds it by name, and each target is one file.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    orchard::RegisterAllComponents();
    return 0;
}
