#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "platform/render/sprite_library.h"
#include "support/sprite_checks.h"

namespace orchard {
namespace {

TEST(SpriteSizes, EveryPictureTwiceAsLargeShrinksBackToItsOwn) {
    // Catches a painter that keeps a size in pixels (an outline, a spacing)
    // while the rest scales: the larger picture then differs from the cached
    // one wherever that part is drawn (an outline off by a quarter of its
    // width already gives a mean difference of about 0.02).
    for (std::string_view name : SpriteLibrary::Global().Names()) {
        test::Difference d;
        ASSERT_TRUE(test::DoubleSizeDifference(name, d)) << name;
        EXPECT_LT(d.mean, 0.003f) << name;
        EXPECT_LT(d.share, 0.002f) << name;
    }
}

struct SizeCase {
    const char* name;
    int pixels;  // asked for
    int width, height;
};

TEST(SpriteSizes, TheLongerSideIsTheSizeAskedFor) {
    const SizeCase cases[] = {
        {"roundedRect", 48, 48, 48}, {"joystickKnob", 1024, 1024, 1024}, {"softDot", 7, 7, 7},   {"glowStar", 300, 300, 300},
        {"lightBeam", 300, 150, 300}, {"lightBeam", 1, 1, 1},            {"white", 33, 33, 33}, {"joystickBase", 1, 1, 1},
    };
    for (const SizeCase& c : cases) {
        std::optional<Image> img = SpriteLibrary::Global().Paint(c.name, c.pixels);
        ASSERT_TRUE(img.has_value()) << c.name << " " << c.pixels;
        EXPECT_EQ(img->width, c.width) << c.name << " " << c.pixels;
        EXPECT_EQ(img->height, c.height) << c.name << " " << c.pixels;
        EXPECT_EQ(img->rgba.size(), size_t(c.width) * size_t(c.height) * 4) << c.name << " " << c.pixels;
    }
}

TEST(SpriteSizes, TheCachedPicturesKeepTheSizesTheGameDrawsThemAt) {
    // Painting at other sizes must not change what the game itself shows.
    const struct {
        const char* name;
        int width, height;
    } cases[] = {{"roundedRect", 256, 256}, {"softDot", 64, 64}, {"glowStar", 128, 128}, {"lightBeam", 64, 128}, {"white", 4, 4}};
    for (const auto& c : cases) {
        std::shared_ptr<const Image> img = SpriteLibrary::Global().Get(c.name);
        ASSERT_NE(img, nullptr) << c.name;
        EXPECT_EQ(img->width, c.width) << c.name;
        EXPECT_EQ(img->height, c.height) << c.name;
    }
}

TEST(SpriteSizes, UnknownNamesAndSizesBelowAPixelGiveNothing) {
    const SpriteLibrary& lib = SpriteLibrary::Global();
    EXPECT_FALSE(lib.Paint("RoundedRect", 64).has_value());
    EXPECT_FALSE(lib.Paint("", 64).has_value());
    EXPECT_FALSE(lib.Paint("roundedRect", 0).has_value());
    EXPECT_FALSE(lib.Paint("roundedRect", -256).has_value());
}

}  // namespace
}  // namespace orchard
