#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/tween/easing.h"

namespace orchard {

// Scene-wide settings, from the scene file's "settings" block.
struct SceneSettings {
    std::string name = "Farm";            // the active scene's name
    float maxFrameTime = 0.333f;          // seconds; longer frames are clamped
    float fixedStep = 0.02f;              // physics step, seconds
    int maxStepsPerFrame = 17;            // physics steps at most per frame
    Ease defaultEase = Ease::OUT_QUAD;    // used by every tween
    std::vector<std::string> layers{"Default"};  // physics layers by index
    std::vector<std::array<std::string, 2>> ignoredLayerPairs;  // layer pairs that never touch
    std::string fontPath;                 // screen text font; empty: the system's DejaVu Sans
    int maxObjects = 200000;              // live objects at most: copies past it are not made
};

}  // namespace orchard
