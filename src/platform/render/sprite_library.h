#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/image.h"

namespace orchard {

// The pictures that the program paints itself (no image files), by name.
// The engine's own are there from the start: "joystickBase" and
// "joystickKnob" (256 x 256), "roundedRect" (256 x 256, white, for tinted
// panels), the effect textures "softDot" (64 x 64), "glowStar" (128 x 128)
// and "lightBeam" (64 x 128), and "white" (4 x 4); the game registers its
// own with its components.
class SpriteLibrary {
public:
    // Paints the picture with its longer side _pixels long.
    using Painter = std::function<Image(int _pixels)>;

    static SpriteLibrary& Global();
    // Adds a picture whose cached copy has its longer side _pixels long. A
    // name already registered keeps its first painter. Safe from any thread.
    void Register(std::string_view _name, Painter _paint, int _pixels);
    // The picture of that name at its own size, drawn once on first use and
    // shared after that; nullptr for an unknown name. Safe from any thread.
    std::shared_ptr<const Image> Get(std::string_view _name);
    // The picture of that name drawn afresh with its longer side _pixels long
    // (every picture is square but "lightBeam", which is twice as tall as
    // wide), for pictures at other sizes than the game's own, such as the app
    // icon; nullopt for an unknown name or a size below one pixel. Not cached.
    std::optional<Image> Paint(std::string_view _name, int _pixels) const;
    // In the order registered.
    std::vector<std::string_view> Names() const;

private:
    struct Entry {
        std::string name;
        Painter paint;
        int pixels;  // the longer side of the cached picture
    };

    SpriteLibrary();
    const Entry* Find(std::string_view _name) const;  // with the mutex held

    mutable std::mutex mutex;
    std::deque<Entry> entries;  // a deque: names handed out stay where they are
    std::map<std::string, std::shared_ptr<const Image>, std::less<>> drawn;
};

}  // namespace orchard
