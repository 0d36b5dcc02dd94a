#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "platform/render/sprite_library.h"

namespace orchard {
namespace {

// Premultiplied RGBA of _img shrunk by a whole _factor, each output pixel the
// mean of its block: what a picture painted _factor times larger should look
// like at the smaller size.
std::vector<float> Shrunk(const Image& _img, int _factor) {
    int w = _img.width / _factor, h = _img.height / _factor;
    std::vector<float> out(size_t(w) * size_t(h) * 4, 0.0f);
    float share = 1.0f / float(_factor * _factor);
    for (int y = 0; y < h * _factor; ++y)
        for (int x = 0; x < w * _factor; ++x) {
            const uint8_t* px = &_img.rgba[(size_t(y) * size_t(_img.width) + size_t(x)) * 4];
            float a = float(px[3]) / 255.0f;
            float* o = &out[(size_t(y / _factor) * size_t(w) + size_t(x / _factor)) * 4];
            for (int c = 0; c < 3; ++c) o[c] += float(px[c]) / 255.0f * a * share;
            o[3] += a * share;
        }
    return out;
}

struct Difference {
    float mean = 0.0f;        // over every channel of every pixel, 0..1
    float share = 0.0f;       // of pixels with a channel off by more than 0.25
};

Difference Compare(const std::vector<float>& _a, const std::vector<float>& _b) {
    Difference d;
    size_t far = 0;
    for (size_t i = 0; i < _a.size(); i += 4) {
        float worst = 0.0f;
        for (size_t c = 0; c < 4; ++c) {
            float e = std::abs(_a[i + c] - _b[i + c]);
            d.mean += e;
            worst = std::max(worst, e);
        }
        if (worst > 0.25f) ++far;
    }
    d.mean /= float(_a.size());
    d.share = float(far) / float(_a.size() / 4);
    return d;
}

TEST(SpriteSizes, EveryPictureTwiceAsLargeShrinksBackToTheGamesOwn) {
    // Catches a painter that keeps a size in pixels (an outline, a spacing)
    // while the rest scales: the larger picture then differs from the cached
    // one wherever that part is drawn (an outline off by a quarter of its
    // width already gives a mean difference of about 0.02).
    SpriteLibrary& lib = SpriteLibrary::Global();
    for (std::string_view name : lib.Names()) {
        std::shared_ptr<const Image> own = lib.Get(name);
        ASSERT_NE(own, nullptr) << name;
        int longer = std::max(own->width, own->height);
        std::optional<Image> large = SpriteLibrary::Paint(name, longer * 2);
        ASSERT_TRUE(large.has_value()) << name;
        ASSERT_EQ(large->width, own->width * 2) << name;
        ASSERT_EQ(large->height, own->height * 2) << name;
        Difference d = Compare(Shrunk(*large, 2), Shrunk(*own, 1));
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
        {"strawberry", 48, 48, 48}, {"smoothie", 1024, 1024, 1024}, {"softDot", 7, 7, 7},   {"glowStar", 300, 300, 300},
        {"lightBeam", 300, 150, 300}, {"lightBeam", 1, 1, 1},       {"white", 33, 33, 33}, {"smile3", 1, 1, 1},
    };
    for (const SizeCase& c : cases) {
        std::optional<Image> img = SpriteLibrary::Paint(c.name, c.pixels);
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
    } cases[] = {{"strawberry", 256, 256}, {"softDot", 64, 64}, {"glowStar", 128, 128}, {"lightBeam", 64, 128}, {"white", 4, 4}};
    for (const auto& c : cases) {
        std::shared_ptr<const Image> img = SpriteLibrary::Global().Get(c.name);
        ASSERT_NE(img, nullptr) << c.name;
        EXPECT_EQ(img->width, c.width) << c.name;
        EXPECT_EQ(img->height, c.height) << c.name;
    }
}

TEST(SpriteSizes, UnknownNamesAndSizesBelowAPixelGiveNothing) {
    EXPECT_FALSE(SpriteLibrary::Paint("Strawberry", 64).has_value());
    EXPECT_FALSE(SpriteLibrary::Paint("", 64).has_value());
    EXPECT_FALSE(SpriteLibrary::Paint("strawberry", 0).has_value());
    EXPECT_FALSE(SpriteLibrary::Paint("strawberry", -256).has_value());
}

}  // namespace
}  // namespace orchard
