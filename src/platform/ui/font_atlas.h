#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/vec2.h"
#include "platform/render/image.h"

namespace orchard {

// One TrueType font rasterised on demand (stb_truetype) into RGBA glyph atlas
// pages: white pixels whose alpha is the glyph's coverage, and for each
// outline thickness a dilated copy for the outline. A page's version is
// bumped whenever a glyph is added to it; a full page is never moved or
// resized, the next glyphs go to a new page. Main thread only.
class FontAtlas {
public:
    // Placement of one glyph at the bake size, in pixels with y up from the
    // baseline; uv in the atlas (v down, top row 0).
    struct Glyph {
        Vec2 min;  // bottom-left of the quad relative to the pen on the baseline
        Vec2 max;  // top-right
        Vec2 uvMin;  // uv of the top-left corner
        Vec2 uvMax;  // uv of the bottom-right corner
        std::shared_ptr<const Image> page;  // the atlas page holding the pixels
        float advance = 0.0f;
        bool empty = true;  // nothing to draw (a space, or no room left)
    };

    static constexpr float kBakeSize = 64.0f;  // pixel height (ascent - descent) of the baked glyphs
    static constexpr int kMaxOutline = 16;     // thickest outline baked, pixels at the bake size
    static constexpr int kPageSize = 1024;     // pixels across a square atlas page
    static constexpr int kMaxPages = 8;

    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    // The font file to use: _setting when it is not empty (it must exist),
    // else the system's DejaVu Sans Bold (or DejaVu Sans) for _bold, DejaVu
    // Sans (or DejaVu Sans Bold) otherwise. Empty with *_error set when none is found.
    static std::string ResolvePath(const std::string& _setting, bool _bold, std::string* _error);
    // The font at _path, loaded once and shared; null with *_error set when
    // the file cannot be read or is not a TrueType font.
    static std::shared_ptr<FontAtlas> Get(const std::string& _path, std::string* _error);

    const std::string& Path() const { return path; }
    // Metrics at the bake size, pixels: ascent - descent == kBakeSize.
    float Ascent() const { return ascent; }
    float Descent() const { return descent; }  // negative
    float LineGap() const { return lineGap; }
    // The glyph's fill, or its outline dilated by _outline pixels (1..kMaxOutline).
    const Glyph& GetGlyph(uint32_t _codepoint, int _outline = 0);
    // Extra advance between two characters, pixels at the bake size.
    float Kerning(uint32_t _left, uint32_t _right);
    size_t PageCount() const { return pages.size(); }
    std::shared_ptr<const Image> Page(size_t _index) const { return pages.at(_index); }

private:
    struct Impl;
    FontAtlas() = default;
    // A free spot of _w x _h pixels on the last page (or a new one).
    bool Reserve(int _w, int _h, int& _x, int& _y);

    std::string path;
    std::unique_ptr<Impl> impl;
    std::vector<std::shared_ptr<Image>> pages;
    float ascent = 0, descent = 0, lineGap = 0, scale = 1;
    std::unordered_map<uint64_t, Glyph> glyphs;  // codepoint | outline << 32
    std::unordered_map<uint64_t, float> kerning;  // left << 32 | right; the font's tables are slow to search
    int shelfX = 0, shelfY = 0, shelfHeight = 0;  // the shelf packer's cursor
    bool full = false;
};

}  // namespace orchard
