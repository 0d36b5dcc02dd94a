/*
 * Judges painted pictures by numbers instead of by stored reference images. Measure counts alpha
 * values in one image, while DoubleSizeDifference has the library paint a picture at twice its
 * size, averages that back down and compares it with the cached one. Both sides become
 * premultiplied floats first, so they can be compared channel by channel.
 */
#include "support/sprite_checks.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <vector>

#include "platform/render/sprite_library.h"

namespace orchard::test {
namespace {

// Premultiplied RGBA of _img shrunk by a whole _factor, each output pixel the
// mean of its block: what a picture painted _factor times larger should look
// like at the smaller size.
std::vector<float> Shrunk(const Image& _img, int _factor) {
    // Integer division drops a remainder: a width of 5 with factor 2 gives 2, and the last column
    // is not read.
    int w = _img.width / _factor, h = _img.height / _factor;
    std::vector<float> out(size_t(w) * size_t(h) * 4, 0.0f);
    float share = 1.0f / float(_factor * _factor);
    for (int y = 0; y < h * _factor; ++y)
        for (int x = 0; x < w * _factor; ++x) {
            const uint8_t* px = &_img.rgba[(size_t(y) * size_t(_img.width) + size_t(x)) * 4];
            float a = float(px[3]) / 255.0f;
            float* o = &out[(size_t(y / _factor) * size_t(w) + size_t(x / _factor)) * 4];
            // Weighting colour by alpha keeps the hidden colour of transparent pixels out of the
            // mean.
            for (int c = 0; c < 3; ++c) o[c] += float(px[c]) / 255.0f * a * share;
            o[3] += a * share;
        }
    return out;
}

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
        // A pixel counts once, by its worst channel, however many channels are off.
        if (worst > 0.25f) ++far;
    }
    d.mean /= float(_a.size());
    d.share = float(far) / float(_a.size() / 4);
    return d;
}

}  // namespace

Coverage Measure(const Image& _img) {
    Coverage c;
    std::set<uint8_t> levels;
    // Alpha is the fourth byte of each pixel, so the walk starts at 3.
    for (size_t i = 3; i < _img.rgba.size(); i += 4) {
        uint8_t a = _img.rgba[i];
        if (a == 0) ++c.clear;
        else ++c.painted;
        levels.insert(a);
    }
    c.alphaLevels = levels.size();
    return c;
}

bool DoubleSizeDifference(std::string_view _name, Difference& _out) {
    SpriteLibrary& lib = SpriteLibrary::Global();
    std::shared_ptr<const Image> own = lib.Get(_name);
    if (!own) return false;
    std::optional<Image> large = lib.Paint(_name, std::max(own->width, own->height) * 2);
    // Exact doubling is required, as a 64 x 32 picture must return as 128 x 64; it gives Compare
    // two arrays of equal length. On failure _out stays untouched.
    if (!large || large->width != own->width * 2 || large->height != own->height * 2) return false;
    // Factor 1 shrinks nothing and only premultiplies.
    _out = Compare(Shrunk(*large, 2), Shrunk(*own, 1));
    return true;
}

}  // namespace orchard::test
