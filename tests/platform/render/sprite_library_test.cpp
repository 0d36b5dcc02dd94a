#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string_view>

#include "platform/render/sprite_library.h"

namespace orchard {
namespace {

struct Coverage {
    size_t clear = 0, painted = 0, alphaLevels = 0;
};

Coverage Measure(const Image& _img) {
    Coverage c;
    std::set<uint8_t> levels;
    for (size_t i = 3; i < _img.rgba.size(); i += 4) {
        uint8_t a = _img.rgba[i];
        if (a == 0) ++c.clear;
        else ++c.painted;
        levels.insert(a);
    }
    c.alphaLevels = levels.size();
    return c;
}

TEST(SpriteLibrary, EveryNamedPictureIsDrawnAntialiasedAndDistinct) {
    const char* required[] = {"smoothie", "icecream", "lock",      "build",       "upgrade",   "bubble",
                              "money",    "cash",     "smile1",    "smile2",      "smile3",    "joystickBase",
                              "joystickKnob", "roundedRect", "strawberry", "raspberry", "cherry", "plum",
                              "worker",   "speed",    "manipulator", "container", "farm",      "close",
                              "clock",    "trophy"};
    SpriteLibrary& lib = SpriteLibrary::Global();
    std::vector<std::string_view> names = lib.Names();
    // Pixel hashes: a set of whole pixel vectors trips a false GCC 12 -Wstringop-overread.
    std::set<size_t> seen;
    for (const char* name : required) {
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
        std::shared_ptr<const Image> img = lib.Get(name);
        ASSERT_NE(img, nullptr) << name;
        EXPECT_EQ(img->width, 256) << name;
        EXPECT_EQ(img->height, 256) << name;
        ASSERT_EQ(img->rgba.size(), 256u * 256u * 4u) << name;
        Coverage c = Measure(*img);
        // A picture with a soft edge: a shape, a smooth rim, and space around it.
        EXPECT_GT(c.painted, 256u * 256u / 10) << name;
        EXPECT_GE(c.alphaLevels, 16u) << name << " has hard, aliased edges";
        EXPECT_GT(c.clear, 256u * 4u) << name << " fills the whole square";
        std::string_view pixels(reinterpret_cast<const char*>(img->rgba.data()), img->rgba.size());
        EXPECT_TRUE(seen.insert(std::hash<std::string_view>{}(pixels)).second) << name << " looks exactly like another picture";
    }
}

TEST(SpriteLibrary, PicturesAreDrawnOnceAndUnknownNamesGiveNothing) {
    SpriteLibrary& lib = SpriteLibrary::Global();
    EXPECT_EQ(lib.Get("lock"), lib.Get("lock"));
    EXPECT_EQ(lib.Get("Lock"), nullptr);
    EXPECT_EQ(lib.Get(""), nullptr);
    for (std::string_view n : lib.Names()) EXPECT_NE(lib.Get(n), nullptr) << n;
}

TEST(SpriteLibrary, ClearPixelsCarryTheEdgeColourSoFilteringKeepsItBright) {
    // The white panel's transparent corner pixels next to the edge must be
    // white too, or a tinted panel gets a dark rim when the texture is filtered.
    std::shared_ptr<const Image> img = SpriteLibrary::Global().Get("roundedRect");
    ASSERT_NE(img, nullptr);
    auto alpha = [&](int _x, int _y) { return img->rgba[(size_t(_y) * 256 + size_t(_x)) * 4 + 3]; };
    int checked = 0;
    for (int y = 1; y < 255; ++y)
        for (int x = 1; x < 255; ++x) {
            if (alpha(x, y) != 0) continue;
            if (alpha(x + 1, y) == 0 && alpha(x - 1, y) == 0 && alpha(x, y + 1) == 0 && alpha(x, y - 1) == 0) continue;
            const uint8_t* px = &img->rgba[(size_t(y) * 256 + size_t(x)) * 4];
            EXPECT_EQ(px[0], 255) << x << "," << y;
            EXPECT_EQ(px[1], 255) << x << "," << y;
            EXPECT_EQ(px[2], 255) << x << "," << y;
            ++checked;
        }
    EXPECT_GT(checked, 8);  // the four rounded corners have such pixels
}

}  // namespace
}  // namespace orchard
