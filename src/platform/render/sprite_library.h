#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/render/image.h"

namespace orchard {

// The pictures that the program draws itself (no image files): product
// icons ("smoothie", "icecream"), "lock", "build", "upgrade", "bubble",
// "money", "cash", smiley faces "smile1".."smile3", "joystickBase", "joystickKnob",
// "roundedRect", and fruit icons. Each is drawn once, on first use.
class SpriteLibrary {
public:
    static SpriteLibrary& Global();
    // The picture of that name, or nullptr for an unknown name.
    std::shared_ptr<const Image> Get(std::string_view _name);
    std::vector<std::string_view> Names() const;
};

}  // namespace orchard
