#pragma once

#include <string_view>

#include "platform/core/color.h"
#include "platform/core/vec2.h"
#include "platform/render/canvas_draw_list.h"
#include "platform/ui/affine2.h"
#include "platform/ui/text.h"

namespace orchard {

class FontAtlas;

// How a string is drawn; sizes in the units of the draw list (canvas units).
struct TextStyle {
    float fontSize = 64.0f;      // ascent to descent of one line
    Color color = Color::White();
    Color outlineColor{0.1f, 0.1f, 0.15f, 1.0f};
    float outlineWidth = 0.08f;  // fraction of the font size; 0 for none
    TextAlign align = TextAlign::LEFT;
};

// Lays out UTF-8 strings (lines split at '\n', kerning, no wrapping) in one
// font and appends them to a draw list as glyph quads: every outline quad of
// the string first, then the fill quads over them. Main thread only.
class TextPainter {
public:
    explicit TextPainter(FontAtlas& _font) : font(&_font) {}

    // Width of the widest line and height of the block (one line is
    // _fontSize high; each further line adds the font's line spacing).
    Vec2 Measure(std::string_view _text, float _fontSize);
    // Appends _text with the top of its first line at _origin.y and, by the
    // style's alignment, its left edge, centre or right edge at _origin.x;
    // _toCanvas then places the block (rotation and scale of its element).
    void Append(CanvasDrawList& _list, std::string_view _text, Vec2 _origin, const TextStyle& _style,
                const Affine2& _toCanvas = {});

private:
    float LineWidth(std::string_view _line, float _scale);
    float LineAdvance(float _fontSize) const;

    FontAtlas* font;
};

// Decodes the next UTF-8 character of _text at _pos (advancing _pos); an
// invalid byte yields U+FFFD and skips that byte.
uint32_t NextCodepoint(std::string_view _text, size_t& _pos);

}  // namespace orchard
