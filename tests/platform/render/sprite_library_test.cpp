#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <string_view>

#include "platform/render/sprite_library.h"
#include "support/sprite_checks.h"

namespace orchard {
namespace {

using test::Coverage;
using test::Measure;

TEST(SpriteLibrary, TheEnginesOwnPicturesAreThereFromTheStart) {
    SpriteLibrary& lib = SpriteLibrary::Global();
    std::vector<std::string_view> names = lib.Names();
    for (const char* name : {"joystickBase", "joystickKnob", "roundedRect", "softDot", "glowStar", "lightBeam", "white"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    // Pixel hashes: a set of whole pixel vectors trips a false GCC 12 -Wstringop-overread.
    std::set<size_t> seen;
    for (const char* name : {"joystickBase", "joystickKnob", "roundedRect"}) {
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
    EXPECT_EQ(lib.Get("roundedRect"), lib.Get("roundedRect"));
    EXPECT_EQ(lib.Get("RoundedRect"), nullptr);
    EXPECT_EQ(lib.Get(""), nullptr);
    for (std::string_view n : lib.Names()) EXPECT_NE(lib.Get(n), nullptr) << n;
}

// A picture of one colour, its side as painted.
Image Plain(int _pixels, uint8_t _red) {
    Image img;
    img.width = img.height = _pixels;
    img.rgba.assign(size_t(_pixels) * size_t(_pixels) * 4, 255);
    for (size_t i = 0; i < img.rgba.size(); i += 4) img.rgba[i] = _red;
    return img;
}

TEST(SpriteLibrary, ARegisteredPictureIsPaintedByItsPainterAtTheSizeGiven) {
    SpriteLibrary& lib = SpriteLibrary::Global();
    static std::atomic<int> painted{0};
    lib.Register("test.registered", [](int _pixels) { ++painted; return Plain(_pixels, 10); }, 24);
    // The first painter of a name stays: a second registration changes nothing.
    lib.Register("test.registered", [](int _pixels) { return Plain(_pixels, 200); }, 48);
    std::shared_ptr<const Image> img = lib.Get("test.registered");
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->width, 24);
    EXPECT_EQ(img->rgba[0], 10);
    EXPECT_EQ(lib.Get("test.registered"), img);
    EXPECT_EQ(painted.load(), 1);
    std::optional<Image> large = lib.Paint("test.registered", 96);
    ASSERT_TRUE(large.has_value());
    EXPECT_EQ(large->width, 96);
    EXPECT_EQ(large->rgba[0], 10);
    EXPECT_EQ(painted.load(), 2);  // Paint draws afresh
    std::vector<std::string_view> names = lib.Names();
    EXPECT_EQ(std::count(names.begin(), names.end(), "test.registered"), 1);
    // A painter that is empty or a size below a pixel registers nothing.
    lib.Register("test.empty", nullptr, 16);
    lib.Register("test.tiny", [](int _pixels) { return Plain(_pixels, 1); }, 0);
    EXPECT_EQ(lib.Get("test.empty"), nullptr);
    EXPECT_EQ(lib.Get("test.tiny"), nullptr);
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
