#include "game/core/look_random.h"

#include <cstdint>

#include "platform/scene/scene.h"

namespace orchard {

namespace {
constexpr uint64_t kLookSalt = 0x6c6f6f6b73ull;  // keeps this stream apart from the scene's own
}

LookRandom::LookRandom(Scene& _scene) {
    // A copy of the scene's source gives the bits it would draw next, without drawing them.
    Random fork = _scene.Rand();
    uint64_t hi = fork.NextU32();
    uint64_t lo = fork.NextU32();
    stream.Seed(((hi << 32) | lo) ^ kLookSalt);
}

}  // namespace orchard
