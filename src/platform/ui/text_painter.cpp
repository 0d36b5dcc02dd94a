/*
 * Turns UTF-8 strings into textured glyph quads for a canvas draw list. Measure and Append split
 * the text at newlines in the same way and share LineWidth, so measured and drawn widths agree.
 * NextCodepoint feeds both with characters, and the font atlas supplies metrics, kerning and glyph
 * pictures at its bake size, which are scaled to the wanted font size. Append walks a pen along
 * each line and down the block, in a space where y points up.
 */
#include "platform/ui/text_painter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/ui/font_atlas.h"

namespace orchard {

// _pos must be inside _text, since the first byte is read unchecked. Each call moves _pos on by at
// least one byte, so a loop over broken text still ends.
uint32_t NextCodepoint(std::string_view _text, size_t& _pos) {
    uint8_t b0 = static_cast<uint8_t>(_text[_pos]);
    int extra = 0;
    uint32_t cp = 0;
    if (b0 < 0x80) {
        ++_pos;
        return b0;
    } else if ((b0 & 0xe0) == 0xc0) {
        extra = 1;
        cp = b0 & 0x1f;
    } else if ((b0 & 0xf0) == 0xe0) {
        extra = 2;
        cp = b0 & 0x0f;
    } else if ((b0 & 0xf8) == 0xf0) {
        extra = 3;
        cp = b0 & 0x07;
    } else {
        ++_pos;
        return 0xfffd;
    }
    // A sequence cut off by the end of the text skips just its lead byte, so E2 82 at the end
    // gives two U+FFFD, one for each byte.
    if (_pos + extra >= _text.size()) {
        ++_pos;
        return 0xfffd;
    }
    for (int i = 1; i <= extra; ++i) {
        uint8_t b = static_cast<uint8_t>(_text[_pos + i]);
        // The byte that breaks the sequence is kept for the next call: C3 followed by 'A' gives
        // U+FFFD, then 'A'.
        if ((b & 0xc0) != 0x80) {
            ++_pos;
            return 0xfffd;
        }
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        cp = (cp << 6) | (b & 0x3f);
    }
    _pos += extra + 1;
    return cp;
}

float TextPainter::LineAdvance(float _fontSize) const {
    return _fontSize * (font->Ascent() - font->Descent() + font->LineGap()) / FontAtlas::kBakeSize;
}

float TextPainter::LineWidth(std::string_view _line, float _scale) {
    float width = 0.0f;
    uint32_t prev = 0;
    for (size_t i = 0; i < _line.size();) {
        uint32_t cp = NextCodepoint(_line, i);
        // prev is 0 before the first character, which therefore gets no kerning. Append must move
        // its pen by the same sums, or centred and right-aligned lines drift.
        if (prev) width += font->Kerning(prev, cp) * _scale;
        width += font->GetGlyph(cp).advance * _scale;
        prev = cp;
    }
    return width;
}

Vec2 TextPainter::Measure(std::string_view _text, float _fontSize) {
    if (_text.empty()) return {};
    float scale = _fontSize / FontAtlas::kBakeSize;
    float width = 0.0f;
    int lines = 0;
    size_t start = 0;
    while (true) {
        size_t end = _text.find('\n', start);
        // A newline at the end opens one more, empty line: "a\n" counts as two lines in the
        // height.
        width = std::max(width, LineWidth(_text.substr(start, end == std::string_view::npos ? end : end - start), scale));
        ++lines;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return {width, _fontSize + (lines - 1) * LineAdvance(_fontSize)};
}

void TextPainter::Append(CanvasDrawList& _list, std::string_view _text, Vec2 _origin, const TextStyle& _style,
                         const Affine2& _toCanvas) {
    if (_text.empty() || _style.fontSize <= 0.0f) return;
    float scale = _style.fontSize / FontAtlas::kBakeSize;
    // The outline is rounded to whole pixels at bake size and capped at what the atlas offers; a
    // transparent outline colour turns it off.
    int outline = _style.outlineColor.a > 0.0f
                      ? std::clamp(static_cast<int>(std::lround(_style.outlineWidth * FontAtlas::kBakeSize)), 0,
                                   FontAtlas::kMaxOutline)
                      : 0;
    // Fills wait here until all outlines are in the list; otherwise the outline of one glyph would
    // cover the fill of the glyph before it.
    std::vector<UiQuad> fills;
    auto emit = [&](const FontAtlas::Glyph& _g, Vec2 _pen, const Color& _color, std::vector<UiQuad>& _into) {
        // A glyph without a picture adds no quad, but the pen still moves by its advance.
        if (_g.empty) return;
        Vec2 lo = _pen + _g.min * scale, hi = _pen + _g.max * scale;
        UiQuad q;
        q.corners[0] = _toCanvas.Apply(lo);
        q.corners[1] = _toCanvas.Apply({hi.x, lo.y});
        q.corners[2] = _toCanvas.Apply(hi);
        q.corners[3] = _toCanvas.Apply({lo.x, hi.y});
        q.uv[0] = {_g.uvMin.x, _g.uvMax.y};
        q.uv[1] = _g.uvMax;
        q.uv[2] = {_g.uvMax.x, _g.uvMin.y};
        q.uv[3] = _g.uvMin;
        q.color = _color;
        q.image = _g.page;
        _into.push_back(std::move(q));
    };

    float baseline = _origin.y - font->Ascent() * scale;
    float advance = LineAdvance(_style.fontSize);
    size_t start = 0;
    while (true) {
        size_t end = _text.find('\n', start);
        std::string_view line = _text.substr(start, end == std::string_view::npos ? end : end - start);
        float width = LineWidth(line, scale);
        // Each line is aligned by its own width, so the lines of a centred block are centred one
        // by one.
        float x = _style.align == TextAlign::LEFT     ? _origin.x
                  : _style.align == TextAlign::CENTER ? _origin.x - width * 0.5f
                                                      : _origin.x - width;
        uint32_t prev = 0;
        for (size_t i = 0; i < line.size();) {
            uint32_t cp = NextCodepoint(line, i);
            if (prev) x += font->Kerning(prev, cp) * scale;
            const FontAtlas::Glyph& fill = font->GetGlyph(cp);
            if (outline > 0) emit(font->GetGlyph(cp, outline), {x, baseline}, _style.outlineColor, _list.quads);
            emit(fill, {x, baseline}, _style.color, fills);
            // The advance comes from the fill glyph, so an outline does not change the spacing.
            x += fill.advance * scale;
            prev = cp;
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
        baseline -= advance;
    }
    for (UiQuad& q : fills) _list.quads.push_back(std::move(q));
}

}  // namespace orchard
