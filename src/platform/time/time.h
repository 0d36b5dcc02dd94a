#pragma once

#include <cstdint>

namespace orchard {

// The scene's clock. `time` is the game time in seconds at the end of the
// current frame; every hook of a frame sees the same values.
struct Time {
    float deltaTime = 0.0f;      // this frame's duration, after clamping
    double time = 0.0;
    float fixedStep = 0.02f;     // length of one physics step
    uint64_t frameCount = 0;
};

}  // namespace orchard
