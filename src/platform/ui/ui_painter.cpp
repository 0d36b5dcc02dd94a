/*
 * Builds the quads for pictures and panels of the screen UI. Picture asks the sprite source for a
 * named image and falls back to Panel when there is none. Panel draws either one plain quad or up
 * to nine pieces cut from a white disc that is made once per painter. Quad takes all of these
 * through the element's transform into the draw list, so the shapes follow its turn and scale.
 */
#include "platform/ui/ui_painter.h"

#include <algorithm>
#include <cmath>

#include "platform/render/sprite_library.h"

namespace orchard {

namespace {

constexpr int kDiscSize = 64;

std::shared_ptr<const Image> MakeDisc() {
    auto img = std::make_shared<Image>();
    img->width = img->height = kDiscSize;
    img->rgba.resize(static_cast<size_t>(kDiscSize) * kDiscSize * 4);
    const float r = kDiscSize * 0.5f;
    for (int y = 0; y < kDiscSize; ++y) {
        for (int x = 0; x < kDiscSize; ++x) {
            // Coverage from the distance of the pixel centre to the rim, one pixel soft.
            float dx = x + 0.5f - r, dy = y + 0.5f - r;
            // At a corner pixel the distance is about 44.5 against a radius of 32, so coverage
            // clamps to 0; near the centre it clamps to 1.
            float coverage = std::clamp(r - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.0f, 1.0f);
            uint8_t* px = &img->rgba[(static_cast<size_t>(y) * kDiscSize + x) * 4];
            // White everywhere, even where alpha is 0, so the quad's colour alone sets the tint
            // and mixing neighbouring texels at the rim adds no dark edge.
            px[0] = px[1] = px[2] = 255;
            px[3] = static_cast<uint8_t>(std::lround(coverage * 255.0f));
        }
    }
    return img;
}

}  // namespace

// The default source looks in the global library at each request, not when the painter is built.
UiPainter::UiPainter()
    : sprites([](std::string_view _name) { return SpriteLibrary::Global().Get(_name); }), disc(MakeDisc()) {}

std::shared_ptr<const Image> UiPainter::Sprite(std::string_view _name) const {
    // An empty name or an unset source gives null, which Picture treats like an unknown sprite.
    if (_name.empty() || !sprites) return nullptr;
    return sprites(_name);
}

void UiPainter::Quad(CanvasDrawList& _list, const Affine2& _toCanvas, Vec2 _min, Vec2 _max, Vec2 _uvMin,
                     Vec2 _uvMax, const Color& _color, const std::shared_ptr<const Image>& _image) {
    UiQuad q;
    q.corners[0] = _toCanvas.Apply(_min);
    q.corners[1] = _toCanvas.Apply({_max.x, _min.y});
    q.corners[2] = _toCanvas.Apply(_max);
    q.corners[3] = _toCanvas.Apply({_min.x, _max.y});
    // v runs down the picture, y up the screen.
    q.uv[0] = {_uvMin.x, _uvMax.y};
    q.uv[1] = _uvMax;
    q.uv[2] = {_uvMax.x, _uvMin.y};
    q.uv[3] = _uvMin;
    q.color = _color;
    q.image = _image;
    _list.quads.push_back(std::move(q));
}

void UiPainter::Picture(CanvasDrawList& _list, const Affine2& _toCanvas, Vec2 _min, Vec2 _max,
                        std::string_view _sprite, const Color& _color, float _cornerRadius) {
    // Fully transparent shapes add no quads and skip the sprite look-up.
    if (_color.a <= 0.0f) return;
    if (auto image = Sprite(_sprite)) {
        Quad(_list, _toCanvas, _min, _max, {0, 0}, {1, 1}, _color, image);
        return;
    }
    Panel(_list, _toCanvas, _min, _max, _color, _cornerRadius);
}

void UiPainter::Panel(CanvasDrawList& _list, const Affine2& _toCanvas, Vec2 _min, Vec2 _max, const Color& _color,
                      float _cornerRadius) {
    if (_color.a <= 0.0f) return;
    float w = _max.x - _min.x, h = _max.y - _min.y;
    // The radius is held to half the shorter side: 30 on a 100 x 40 panel becomes 20. Zero or less
    // gives square corners.
    float r = std::min({_cornerRadius, w * 0.5f, h * 0.5f});
    if (r <= 0.0f) {
        Quad(_list, _toCanvas, _min, _max, {0.5f, 0.5f}, {0.5f, 0.5f}, _color, nullptr);
        return;
    }
    // Nine pieces: the disc's quarters at the corners, its middle texels elsewhere.
    const float xs[4] = {_min.x, _min.x + r, _max.x - r, _max.x};
    const float ys[4] = {_min.y, _min.y + r, _max.y - r, _max.y};
    // Both ends of the middle strip are 0.5, so it stretches the solid centre of the disc, while
    // the outer strips show its curved quarters at their true radius.
    const float us[4] = {0.0f, 0.5f, 0.5f, 1.0f};
    const float vs[4] = {1.0f, 0.5f, 0.5f, 0.0f};  // bottom of the screen is the bottom of the picture
    // The 100 x 40 panel with radius 20 has no middle row and takes six quads; a 40 x 40 one takes
    // four and becomes a circle.
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;  // no middle strip when r is half the side
            // vs falls as j rises, so the smaller v comes from j + 1: the bottom row runs from 0.5
            // to 1.
            Quad(_list, _toCanvas, {xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j + 1]}, {us[i + 1], vs[j]},
                 _color, disc);
        }
    }
}

}  // namespace orchard
