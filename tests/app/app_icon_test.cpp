#include "app/app_icon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

namespace orchard::test {
namespace {

const uint8_t* Pixel(const Image& _img, int _x, int _y) {
    return &_img.rgba[(size_t(_y) * size_t(_img.width) + size_t(_x)) * 4];
}

// Distance of a pixel's centre from the icon's centre, in pixels.
float FromCentre(const Image& _img, int _x, int _y) {
    return std::hypot(float(_x) + 0.5f - float(_img.width) * 0.5f, float(_y) + 0.5f - float(_img.height) * 0.5f);
}

TEST(AppIcon, FillsTheWholeSquareOfEveryManifestSize) {
    // Launchers cut icons to their own shapes: a clear pixel anywhere shows
    // as a hole or a dark rim on some home screen.
    for (int pixels : {16, 48, 180, 192, 512}) {
        Image icon = PaintAppIcon(pixels);
        ASSERT_EQ(icon.width, pixels);
        ASSERT_EQ(icon.height, pixels);
        ASSERT_EQ(icon.rgba.size(), size_t(pixels) * size_t(pixels) * 4);
        size_t clear = 0;
        for (size_t i = 3; i < icon.rgba.size(); i += 4) clear += icon.rgba[i] != 255;
        EXPECT_EQ(clear, 0u) << pixels << " px";
        for (auto [x, y] : {std::pair{0, 0}, {pixels - 1, 0}, {0, pixels - 1}, {pixels - 1, pixels - 1}})
            EXPECT_EQ(Pixel(icon, x, y)[3], 255) << pixels << " px, corner " << x << "," << y;
    }
}

TEST(AppIcon, SkyAboveGrassBelowAndARedFruitInTheMiddle) {
    Image icon = PaintAppIcon(192);
    auto blue = [](const uint8_t* _p) { return _p[2] > _p[0] + 40 && _p[2] >= _p[1]; };
    auto green = [](const uint8_t* _p) { return _p[1] > _p[0] + 20 && _p[1] > _p[2] + 20; };
    auto red = [](const uint8_t* _p) { return _p[0] > 180 && _p[1] < 90 && _p[2] < 110; };
    EXPECT_TRUE(blue(Pixel(icon, 2, 2)));
    EXPECT_TRUE(blue(Pixel(icon, 189, 2)));
    EXPECT_TRUE(green(Pixel(icon, 2, 189)));
    EXPECT_TRUE(green(Pixel(icon, 189, 189)));
    size_t inside = 0, reds = 0;
    std::set<uint32_t> colours;
    for (int y = 0; y < icon.height; ++y)
        for (int x = 0; x < icon.width; ++x) {
            const uint8_t* p = Pixel(icon, x, y);
            colours.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
            if (FromCentre(icon, x, y) > kAppIconSafeRadius * float(icon.width)) continue;
            ++inside;
            reds += red(p);
        }
    // The strawberry is the icon's subject: a big share of what a round mask keeps.
    EXPECT_GT(double(reds) / double(inside), 0.2);
    // Shading, outlines and smooth edges, not a few flat fills.
    EXPECT_GT(colours.size(), 500u);
}

TEST(AppIcon, OnlyTheBackgroundReachesOutsideTheSafeCircle) {
    // A maskable icon may lose everything beyond the central 80 %: the fruit,
    // the cup and their shadows must stay inside it (one pixel of smooth edge allowed).
    for (int pixels : {48, 512}) {
        Image icon = PaintAppIcon(pixels);
        Image background = PaintAppIconBackground(pixels);
        ASSERT_EQ(background.rgba.size(), icon.rgba.size());
        float limit = kAppIconSafeRadius * float(pixels) + 1.0f;
        size_t outside = 0, changedOutside = 0, changedInside = 0;
        for (int y = 0; y < pixels; ++y)
            for (int x = 0; x < pixels; ++x) {
                bool same = std::equal(Pixel(icon, x, y), Pixel(icon, x, y) + 4, Pixel(background, x, y));
                if (FromCentre(icon, x, y) > limit) {
                    ++outside;
                    changedOutside += !same;
                } else {
                    changedInside += !same;
                }
            }
        EXPECT_GT(outside, size_t(pixels) * size_t(pixels) / 3) << pixels << " px";
        EXPECT_EQ(changedOutside, 0u) << pixels << " px";
        EXPECT_GT(changedInside, size_t(pixels) * size_t(pixels) / 4) << pixels << " px: the fruit is missing";
    }
}

TEST(AppIcon, TheSmallIconIsTheLargeOneShrunk) {
    // Every part is placed in the icon's own units, so the home-screen size
    // shows the same picture as the store size, not a shifted or cropped one.
    constexpr int kSmall = 48, kFactor = 4;
    Image small = PaintAppIcon(kSmall);
    Image large = PaintAppIcon(kSmall * kFactor);
    double total = 0.0;
    for (int y = 0; y < kSmall; ++y)
        for (int x = 0; x < kSmall; ++x)
            for (int c = 0; c < 3; ++c) {
                double mean = 0.0;
                for (int dy = 0; dy < kFactor; ++dy)
                    for (int dx = 0; dx < kFactor; ++dx) mean += Pixel(large, x * kFactor + dx, y * kFactor + dy)[c];
                mean /= kFactor * kFactor;
                total += std::abs(mean - double(Pixel(small, x, y)[c]));
            }
    double meanDifference = total / (kSmall * kSmall * 3);
    // About 3 to 4.5 from placing the sprites on whole pixels; a shadow offset
    // kept in pixels, or a part placed in pixels, gives 7 and more.
    EXPECT_LT(meanDifference, 5.5) << "levels of 255";
}

}  // namespace
}  // namespace orchard::test
