#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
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
// "container", "farm"), "close", effect textures "softDot" (64 x 64),
// "glowStar" (128 x 128), "lightBeam" (64 x 128), and "white" (4 x 4).
class SpriteLibrary {
public:
    static SpriteLibrary& Global();
    // The picture of that name at its own size, drawn once on first use and
    // shared after that; nullptr for an unknown name. Safe from any thread.
    std::shared_ptr<const Image> Get(std::string_view _name);
    // The picture of that name drawn afresh with its longer side _pixels long
    // (every picture is square but "lightBeam", which is twice as tall as
    // wide), for pictures at other sizes than the game's own, such as the app
    // icon; nullopt for an unknown name or a size below one pixel. Not cached.
    static std::optional<Image> Paint(std::string_view _name, int _pixels);
    std::vector<std::string_view> Names() const;

private:
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<const Image>, std::less<>> drawn;
};

}  // namespace orchard
