/*
 * Loads a TrueType font and bakes its glyphs on demand into shared texture pages. ResolvePath
 * chooses the file, Get parses it and hands the same atlas to everyone using that path, and
 * GetGlyph and Kerning answer from caches that they fill on the first request. GetGlyph takes room
 * for a new bitmap from Reserve, which packs the newest page row by row and opens another when it
 * is used up.
 */
#include "platform/ui/font_atlas.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include "stb_truetype.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace orchard {

// After stbtt_InitFont, info points into data, so data must live as long as info and must not be
// resized or replaced.
struct FontAtlas::Impl {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
};

namespace {

bool Exists(const std::string& _path) {
    std::error_code ec;
    // The error_code overload turns a failed lookup into false instead of an exception.
    return std::filesystem::is_regular_file(_path, ec);
}

// Grey-level dilation with a round brush: each pixel takes the strongest
// coverage within _radius, softened over the last half pixel (anti-aliased rim).
std::vector<uint8_t> Dilate(const std::vector<uint8_t>& _src, int _w, int _h, int _radius) {
    struct Tap {
        int dx, dy;
        float weight;
    };
    std::vector<Tap> brush;
    for (int dy = -_radius - 1; dy <= _radius + 1; ++dy)
        for (int dx = -_radius - 1; dx <= _radius + 1; ++dx) {
            float dist = std::sqrt(static_cast<float>(dx * dx + dy * dy));
            // Weight is 1 up to _radius - 0.5 and falls to 0 at _radius + 0.5: for radius 2, a tap
            // at distance 2 weighs 0.5 and one at (2, 1), distance 2.24, weighs 0.26.
            float weight = std::clamp(static_cast<float>(_radius) + 0.5f - dist, 0.0f, 1.0f);
            if (weight > 0.0f) brush.push_back({dx, dy, weight});
        }
    std::vector<uint8_t> out(_src.size(), 0);
    for (int y = 0; y < _h; ++y) {
        for (int x = 0; x < _w; ++x) {
            float best = 0.0f;
            for (const Tap& t : brush) {
                int sx = x + t.dx, sy = y + t.dy;
                if (sx < 0 || sy < 0 || sx >= _w || sy >= _h) continue;
                // Taking the maximum instead of a sum keeps the result within 255 and leaves solid
                // parts of the glyph unchanged.
                best = std::max(best, _src[sy * _w + sx] * t.weight);
            }
            out[y * _w + x] = static_cast<uint8_t>(std::lround(best));
        }
    }
    return out;
}

}  // namespace

FontAtlas::~FontAtlas() = default;

// A configured path is final: if it is missing, the result is empty and no system font is tried.
// Otherwise the wanted weight is looked for in every directory before the other weight, so a bold
// request takes a regular file only when no bold one exists.
std::string FontAtlas::ResolvePath(const std::string& _setting, bool _bold, std::string* _error) {
    if (!_setting.empty()) {
        if (Exists(_setting)) return _setting;
        if (_error) *_error = "the font file \"" + _setting + "\" set as fontPath in the scene settings does not exist";
        return {};
    }
    static const char* kDirs[] = {"/usr/share/fonts/truetype/dejavu/", "/usr/share/fonts/dejavu/",
                                  "/usr/share/fonts/TTF/"};
    const char* first = _bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
    const char* second = _bold ? "DejaVuSans.ttf" : "DejaVuSans-Bold.ttf";
    std::string tried;
    for (const char* name : {first, second}) {
        for (const char* dir : kDirs) {
            std::string p = std::string(dir) + name;
            if (Exists(p)) return p;
            tried += (tried.empty() ? "" : ", ") + p;
        }
    }
    if (_error)
        *_error = "no font for the screen text: none of " + tried +
                  " exists (install Debian's fonts-dejavu-core, or set fontPath in the scene settings)";
    return {};
}

std::shared_ptr<FontAtlas> FontAtlas::Get(const std::string& _path, std::string* _error) {
    // Weak pointers let a font be freed with its last user; an expired entry is loaded again and
    // overwritten. Failed loads are not stored, so a later call tries the file again.
    static std::unordered_map<std::string, std::weak_ptr<FontAtlas>> cache;
    if (auto it = cache.find(_path); it != cache.end())
        if (auto live = it->second.lock()) return live;

    auto fail = [&](const std::string& _what) -> std::shared_ptr<FontAtlas> {
        if (_error) *_error = "font \"" + _path + "\": " + _what;
        return nullptr;
    };
    std::ifstream in(_path, std::ios::binary);
    if (!in) return fail("cannot be opened");
    auto impl = std::make_unique<Impl>();
    impl->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // stb_truetype trusts the tables it reads: check the header before parsing.
    if (impl->data.size() < 12) return fail("is not a TrueType font (file too short)");
    if (stbtt_GetNumberOfFonts(impl->data.data()) < 1) return fail("is not a TrueType font");
    // Index 0 takes the first font when the file is a collection.
    int offset = stbtt_GetFontOffsetForIndex(impl->data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&impl->info, impl->data.data(), offset))
        return fail("is not a TrueType font (its tables cannot be read)");

    std::shared_ptr<FontAtlas> font(new FontAtlas());
    font->path = _path;
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&impl->info, &asc, &desc, &gap);
    // The scale below divides by ascent minus descent, so that difference has to be positive.
    if (asc - desc <= 0) return fail("has no usable vertical metrics");
    font->scale = stbtt_ScaleForPixelHeight(&impl->info, kBakeSize);
    font->ascent = asc * font->scale;
    font->descent = desc * font->scale;
    font->lineGap = gap * font->scale;
    // Moving the unique_ptr leaves Impl at its address, so the pointers held in info stay valid.
    font->impl = std::move(impl);
    cache[_path] = font;
    return font;
}

// Places rectangles left to right in rows as high as their tallest member, with one free pixel
// between neighbours: widths 10 and 20 on a new page get x = 0 and x = 11. The position refers to
// the last page; earlier pages are not revisited. On false, _x and _y are not written.
bool FontAtlas::Reserve(int _w, int _h, int& _x, int& _y) {
    if (_w > kPageSize || _h > kPageSize) return false;
    if (shelfX + _w > kPageSize) {
        shelfY += shelfHeight + 1;
        shelfX = 0;
        shelfHeight = 0;
    }
    if (pages.empty() || shelfY + _h > kPageSize) {
        if (pages.size() >= static_cast<size_t>(kMaxPages)) return false;
        auto page = std::make_shared<Image>();
        page->width = page->height = kPageSize;
        page->rgba.assign(static_cast<size_t>(kPageSize) * kPageSize * 4, 0);
        pages.push_back(std::move(page));
        shelfX = shelfY = shelfHeight = 0;
    }
    _x = shelfX;
    _y = shelfY;
    shelfX += _w + 1;
    shelfHeight = std::max(shelfHeight, _h);
    return true;
}

// Caches every outcome, including blank glyphs and those that found no room, so a pair of
// character and outline width is baked at most once.
const FontAtlas::Glyph& FontAtlas::GetGlyph(uint32_t _codepoint, int _outline) {
    _outline = std::clamp(_outline, 0, kMaxOutline);
    // The outline sits above the 32 bits of the codepoint: U+0041 with outline 2 becomes
    // 0x200000041.
    uint64_t key = _codepoint | (static_cast<uint64_t>(_outline) << 32);
    if (auto it = glyphs.find(key); it != glyphs.end()) return it->second;

    Glyph g;
    // A character the font lacks yields index 0, and the font's missing-glyph shape is used for
    // it.
    int index = stbtt_FindGlyphIndex(&impl->info, static_cast<int>(_codepoint));
    int adv = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&impl->info, index, &adv, &lsb);
    // The advance leaves the outline out, so outlined and plain text are spaced alike.
    g.advance = adv * scale;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&impl->info, index, scale, scale, &x0, &y0, &x1, &y1);
    if (!stbtt_IsGlyphEmpty(&impl->info, index) && x1 > x0 && y1 > y0) {
        int pad = _outline + 1;  // room for the outline, and a clear rim for filtering
        int gw = x1 - x0, gh = y1 - y0;
        int w = gw + 2 * pad, h = gh + 2 * pad;
        int ax = 0, ay = 0;
        // After the first failure nothing more is placed, not even a smaller glyph. Such a glyph
        // keeps its advance, so the text around it does not shift.
        if (full || !Reserve(w, h, ax, ay)) {
            if (!full)
                std::fprintf(stderr, "orchard: the glyph atlas of %s is full; further characters are not drawn\n",
                             path.c_str());
            full = true;
        } else {
            std::vector<uint8_t> mask(static_cast<size_t>(w) * h, 0);
            // Draws inside the padding by starting pad rows and columns in, with w as the row
            // stride; Dilate needs that margin to grow the outline. A 20 x 30 glyph with outline 2
            // has pad 3 and takes 26 x 36.
            stbtt_MakeGlyphBitmap(&impl->info, mask.data() + pad * w + pad, gw, gh, w, scale, scale, index);
            if (_outline > 0) mask = Dilate(mask, w, h, _outline);
            Image& page = *pages.back();
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    uint8_t* px = &page.rgba[(static_cast<size_t>(ay + y) * page.width + ax + x) * 4];
                    // White even where coverage is 0, so filtering between texels of the glyph's
                    // rectangle changes only alpha.
                    px[0] = px[1] = px[2] = 255;
                    px[3] = mask[y * w + x];
                }
            }
            ++page.version;
            g.empty = false;
            g.page = pages.back();
            // The bitmap box has y down from the baseline, so negating swaps top and bottom: y0 =
            // -20, y1 = 5 and pad 1 give min.y = -6 and max.y = 21.
            g.min = {static_cast<float>(x0 - pad), static_cast<float>(-(y1 + pad))};
            g.max = {static_cast<float>(x1 + pad), static_cast<float>(-(y0 - pad))};
            float inv = 1.0f / static_cast<float>(kPageSize);
            // Not flipped: uvMin is the corner of the bitmap's top row, while min is the bottom of
            // the glyph.
            g.uvMin = {ax * inv, ay * inv};
            g.uvMax = {(ax + w) * inv, (ay + h) * inv};
        }
    }
    return glyphs.emplace(key, g).first->second;
}

float FontAtlas::Kerning(uint32_t _left, uint32_t _right) {
    // The left character fills the high half, so a pair and its reverse have separate entries.
    uint64_t key = (static_cast<uint64_t>(_left) << 32) | _right;
    if (auto it = kerning.find(key); it != kerning.end()) return it->second;
    float k = stbtt_GetCodepointKernAdvance(&impl->info, static_cast<int>(_left), static_cast<int>(_right)) * scale;
    kerning.emplace(key, k);
    return k;
}

}  // namespace orchard
