#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/image.h"

namespace orchard {

// The pictures that the program draws itself (no image files), 256 x 256
// unless noted: product icons ("smoothie", "icecream"), "lock", "build",
// "upgrade", "bubble" (speech bubble), "money" (a bill), "cash" (a bundle of
// bills), smiley faces "smile1".."smile3", "joystickBase", "joystickKnob",
// "roundedRect" (white, for tinted panels), fruit ("strawberry", "raspberry",
// "cherry", "plum"), upgrade-panel icons ("worker", "speed", "manipulator",
// "container", "farm"), "close", and effect textures "softDot", "glowStar",
// "lightBeam" (64 x 128). Each is drawn once, on first use.
class SpriteLibrary {
public:
    static SpriteLibrary& Global();
    // The picture of that name, or nullptr for an unknown name.
    std::shared_ptr<const Image> Get(std::string_view _name);
    std::vector<std::string_view> Names() const;

private:
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<const Image>, std::less<>> drawn;
};

}  // namespace orchard
