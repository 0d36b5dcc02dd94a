#include "app/app_icon.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

#include "game/ui/game_pictures.h"
#include "platform/core/color.h"
#include "platform/core/vec2.h"
#include "platform/render/sdf_painter.h"
#include "platform/render/sprite_library.h"

namespace orchard {
namespace {

using P = SdfPainter;

constexpr Color Hex(uint32_t _rgb, float _a = 1.0f) {
    return {float((_rgb >> 16) & 0xff) / 255.0f, float((_rgb >> 8) & 0xff) / 255.0f, float(_rgb & 0xff) / 255.0f, _a};
}

constexpr float kTau = 6.2831853f;

// Colours of the farm scene: its water, sky, leaves and grass, the glow of its zones.
const Color kSkyTop = Hex(0x2fb3ef);
const Color kSkyLow = Hex(0x9fe0ff);
const Color kSunGlow = Hex(0xfff3a6, 0.95f);
const Color kRays = Hex(0xffffff, 0.16f);
const Color kHillBack = Hex(0x4fae4a);
const Color kHillFront = Hex(0x84d64e);
const Color kHillFacet = Hex(0xa6e36a);
const Color kShadow = Hex(0x1d4a1a, 0.35f);

// Where the strawberry and the cup stand, in the painter's units (the icon
// spans -1..1); the safe circle has a radius of 0.8 in these units.
const Vec2 kBerryCentre{-0.1f, 0.03f};
constexpr float kBerryHalf = 0.68f;
const Vec2 kCupCentre{0.3f, -0.2f};
constexpr float kCupHalf = 0.38f;

// Straight-alpha _top over _base with its top-left pixel at (_left, _row);
// with _tint, _top's coverage in that colour instead (for shadows).
void Over(Image& _base, const Image& _top, int _left, int _row, std::optional<Color> _tint = std::nullopt) {
    for (int y = std::max(0, -_row); y < _top.height && y + _row < _base.height; ++y)
        for (int x = std::max(0, -_left); x < _top.width && x + _left < _base.width; ++x) {
            const uint8_t* t = &_top.rgba[(size_t(y) * size_t(_top.width) + size_t(x)) * 4];
            uint8_t* b = &_base.rgba[(size_t(y + _row) * size_t(_base.width) + size_t(x + _left)) * 4];
            float ta = float(t[3]) / 255.0f * (_tint ? _tint->a : 1.0f);
            if (ta <= 0.0f) continue;
            float tc[3] = {float(t[0]) / 255.0f, float(t[1]) / 255.0f, float(t[2]) / 255.0f};
            if (_tint) tc[0] = _tint->r, tc[1] = _tint->g, tc[2] = _tint->b;
            float ba = float(b[3]) / 255.0f;
            float oa = ta + ba * (1.0f - ta);
            for (int c = 0; c < 3; ++c) {
                float v = (tc[c] * ta + float(b[c]) / 255.0f * ba * (1.0f - ta)) / oa;
                b[c] = uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
            }
            b[3] = uint8_t(std::lround(std::clamp(oa, 0.0f, 1.0f) * 255.0f));
        }
}

// The sprite drawn over _icon centred on _centre with half its side _half,
// both in the painter's units; _shadow also lays its silhouette below it.
void Place(Image& _icon, std::string_view _sprite, Vec2 _centre, float _half, bool _shadow) {
    float n = float(_icon.width);
    int side = std::max(1, int(std::lround(_half * n)));
    std::optional<Image> picture = SpriteLibrary::Global().Paint(_sprite, side);
    if (!picture) return;
    int left = int(std::lround((_centre.x + 1.0f) * 0.5f * n - float(side) * 0.5f));
    int row = int(std::lround((1.0f - _centre.y) * 0.5f * n - float(side) * 0.5f));
    if (_shadow) {
        // Down by 2.5 % of the icon's side and a little to the right: the sun is up and to the left.
        int drop = std::max(1, int(std::lround(n * 0.025f)));
        Over(_icon, *picture, left + drop / 2, row + drop, kShadow);
    }
    Over(_icon, *picture, left, row);
}

}  // namespace

Image PaintAppIconBackground(int _pixels) {
    P p(_pixels, _pixels);
    auto everywhere = [](Vec2) { return -1.0f; };
    p.Fill(everywhere, kSkyLow);
    // Deeper blue towards the top: a glow of the band above the icon.
    p.Glow([](Vec2 _q) { return 1.0f - _q.y; }, kSkyTop, 1.6f);
    // Sun rays from behind the fruit, then the warm glow around it. Each ray
    // is half of a twelfth of the turn; its distance is the angle off the ray's
    // edge times the distance from the centre.
    p.Fill([](Vec2 _q) {
        constexpr float kRayCount = 12.0f;
        Vec2 q = _q - kBerryCentre;
        float turns = std::atan2(q.y, q.x) / kTau * kRayCount;
        float offEdge = std::abs(std::remainder(turns, 1.0f)) - 0.25f;
        return offEdge * q.Length() * kTau / kRayCount;
    }, kRays);
    p.Glow([](Vec2 _q) { return P::Circle(_q, kBerryCentre, 0.4f); }, kSunGlow, 0.6f);
    // Low-poly hills: a dark one behind, a bright one in front with a lit facet.
    p.Fill([](Vec2 _q) {
        return P::Polygon(_q, {{-1.2f, -0.35f}, {-0.6f, -0.42f}, {0.05f, -0.3f}, {0.6f, -0.48f}, {1.2f, -0.38f}, {1.2f, -1.2f}, {-1.2f, -1.2f}});
    }, kHillBack);
    p.Fill([](Vec2 _q) {
        return P::Polygon(_q, {{-1.2f, -0.62f}, {-0.45f, -0.5f}, {0.3f, -0.6f}, {1.2f, -0.55f}, {1.2f, -1.2f}, {-1.2f, -1.2f}});
    }, kHillFront);
    p.Fill([](Vec2 _q) { return P::Polygon(_q, {{-1.2f, -0.62f}, {-0.45f, -0.5f}, {-0.1f, -1.2f}, {-1.2f, -1.2f}}); }, kHillFacet);
    // The shadow of both on the grass.
    p.Fill([](Vec2 _q) { return P::Ellipse(_q, {0.05f, -0.6f}, {0.55f, 0.09f}); }, kShadow);
    return p.Finish();
}

Image PaintAppIcon(int _pixels) {
    // The game's pictures, also for an icon painted before the game's components are registered.
    RegisterGamePictures(SpriteLibrary::Global());
    Image icon = PaintAppIconBackground(_pixels);
    Place(icon, "strawberry", kBerryCentre, kBerryHalf, true);
    Place(icon, "smoothie", kCupCentre, kCupHalf, true);
    Place(icon, "glowStar", {0.45f, 0.45f}, 0.14f, false);
    return icon;
}

}  // namespace orchard
