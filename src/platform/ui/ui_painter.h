#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/color.h"
#include "platform/render/canvas_draw_list.h"
#include "platform/ui/affine2.h"

namespace orchard {

// Draws the plain shapes of the screen UI into a draw list: pictures, plain
// rectangles and rounded panels (nine quads on a small anti-aliased disc
// picture of its own). Main thread only.
class UiPainter {
public:
    // Finds a named picture; null for an unknown name.
    using SpriteSource = std::function<std::shared_ptr<const Image>(std::string_view)>;

    UiPainter();
    void SetSpriteSource(SpriteSource _source) { sprites = std::move(_source); }

    // The rectangle _min.._max of an element's space, placed by _toCanvas.
    // With a sprite that is found: the picture stretched over it, tinted by
    // _color. Otherwise a plain rectangle of _color, with rounded corners of
    // _cornerRadius units (in element space).
    void Picture(CanvasDrawList& _list, const Affine2& _toCanvas, Vec2 _min, Vec2 _max, std::string_view _sprite,
                 const Color& _color, float _cornerRadius);
    void Panel(CanvasDrawList& _list, const Affine2& _toCanvas, Vec2 _min, Vec2 _max, const Color& _color,
               float _cornerRadius);
    std::shared_ptr<const Image> Sprite(std::string_view _name) const;

private:
    void Quad(CanvasDrawList& _list, const Affine2& _toCanvas, Vec2 _min, Vec2 _max, Vec2 _uvMin, Vec2 _uvMax,
              const Color& _color, const std::shared_ptr<const Image>& _image);

    SpriteSource sprites;
    std::shared_ptr<const Image> disc;  // white disc, alpha = coverage
};

}  // namespace orchard
