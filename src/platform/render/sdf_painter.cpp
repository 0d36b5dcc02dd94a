/*
 * Evaluates a distance function at each pixel centre, turns the distance into coverage and blends
 * the colour into a float buffer of premultiplied RGBA. Fill and Glow both end in Over, so each
 * call lies on top of the earlier ones. Finish converts a copy of the buffer to 8-bit straight
 * alpha, so painting can go on after it. The static functions supply distances for callers to
 * combine in their own shapes.
 */
#include "platform/render/sdf_painter.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace orchard {
namespace {
constexpr float kPi = 3.14159265f;

float Cross2(Vec2 _a, Vec2 _b) { return _a.x * _b.y - _a.y * _b.x; }
float Dot2(Vec2 _a, Vec2 _b) { return _a.x * _b.x + _a.y * _b.y; }
}  // namespace

// The shorter side spans 2 units: 256 x 128 pixels give 2 / 128 units per pixel, and x then runs
// from -2 to 2. Sizes below 1 are raised to 1 so that the division and the buffer stay valid.
SdfPainter::SdfPainter(int _width, int _height)
    : width(std::max(1, _width)), height(std::max(1, _height)),
      pixel(2.0f / float(std::max(1, std::min(_width, _height)))),
      premul(size_t(width) * size_t(height) * 4, 0.0f) {}

void SdfPainter::Over(int _index, const Color& _c, float _coverage) {
    float a = std::clamp(_c.a * _coverage, 0.0f, 1.0f);
    if (a <= 0.0f) return;
    float* px = &premul[size_t(_index) * 4];
    px[0] = _c.r * a + px[0] * (1.0f - a);
    px[1] = _c.g * a + px[1] * (1.0f - a);
    px[2] = _c.b * a + px[2] * (1.0f - a);
    px[3] = a + px[3] * (1.0f - a);
}

void SdfPainter::Fill(const Shape& _shape, const Color& _color) {
    // Coordinates keep squares square: the shorter side spans -1..1.
    float sx = pixel, cx = float(width) * 0.5f, cy = float(height) * 0.5f;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Row 0 is the top of the image, so y is flipped to point up.
            Vec2 p{(float(x) + 0.5f - cx) * sx, (cy - float(y) - 0.5f) * sx};
            float d = _shape(p);
            // A ramp one pixel wide, centred on the edge: d = 0 gives 0.5, half a pixel inside
            // gives 1 and half a pixel outside gives 0. A shape that returns scaled distances gets
            // a wider or narrower soft edge.
            float coverage = std::clamp(0.5f - d / pixel, 0.0f, 1.0f);
            if (coverage > 0.0f) Over(y * width + x, _color, coverage);
        }
}

void SdfPainter::FillOutlined(const Shape& _shape, const Color& _fill, const Color& _outline, float _width) {
    // Taking _width off the distance grows the shape by that much. The grown shape is painted
    // whole, so a translucent _fill lets the outline colour through.
    Fill([&](Vec2 _p) { return _shape(_p) - _width; }, _outline);
    Fill(_shape, _fill);
}

void SdfPainter::Glow(const Shape& _shape, const Color& _color, float _falloff) {
    float cx = float(width) * 0.5f, cy = float(height) * 0.5f;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            Vec2 p{(float(x) + 0.5f - cx) * pixel, (cy - float(y) - 0.5f) * pixel};
            float d = _shape(p);
            // Falls in a straight line to 0 at _falloff and is squared below, so halfway out a
            // quarter of the alpha is left. The lower bound on _falloff avoids a division by zero.
            float t = d <= 0.0f ? 1.0f : std::max(0.0f, 1.0f - d / std::max(_falloff, 1e-4f));
            if (t > 0.0f) Over(y * width + x, _color, t * t);
        }
}

Image SdfPainter::Finish() const {
    Image img;
    img.width = width;
    img.height = height;
    img.rgba.assign(size_t(width) * size_t(height) * 4, 0);
    std::vector<float> straight(premul.size(), 0.0f);
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i) {
        float a = premul[i * 4 + 3];
        straight[i * 4 + 3] = a;
        for (int c = 0; c < 3; ++c) straight[i * 4 + c] = a > 1e-5f ? premul[i * 4 + c] / a : 0.0f;
    }
    // Clear pixels borrow a painted neighbour's colour, a few rings out.
    std::vector<bool> known(size_t(width) * size_t(height));
    for (size_t i = 0; i < known.size(); ++i) known[i] = straight[i * 4 + 3] > 1e-5f;
    // Each pass reads known and marks next, so colour spreads one ring a pass, four pixels at
    // most. Marking known directly would let it run along the scan direction within a single pass.
    // Alpha stays as it was.
    for (int pass = 0; pass < 4; ++pass) {
        std::vector<bool> next = known;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                size_t i = size_t(y) * width + x;
                if (known[i]) continue;
                const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
                for (int k = 0; k < 4; ++k) {
                    int nx = x + dx[k], ny = y + dy[k];
                    if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
                    size_t j = size_t(ny) * width + nx;
                    if (!known[j]) continue;
                    for (int c = 0; c < 3; ++c) straight[i * 4 + c] = straight[j * 4 + c];
                    next[i] = true;
                    break;
                }
            }
        known.swap(next);
    }
    for (size_t i = 0; i < straight.size(); ++i)
        img.rgba[i] = uint8_t(std::lround(std::clamp(straight[i], 0.0f, 1.0f) * 255.0f));
    return img;
}

float SdfPainter::Circle(Vec2 _p, Vec2 _centre, float _radius) { return (_p - _centre).Length() - _radius; }

float SdfPainter::Ellipse(Vec2 _p, Vec2 _centre, Vec2 _radii) {
    // Scaled-circle estimate: exact enough for icons, never wildly off.
    Vec2 q = _p - _centre;
    // Equal to the true distance when both radii match. Neither radius may be 0, since both
    // divide.
    float k = std::min(_radii.x, _radii.y);
    Vec2 n{q.x / _radii.x, q.y / _radii.y};
    return (n.Length() - 1.0f) * k;
}

float SdfPainter::Box(Vec2 _p, Vec2 _centre, Vec2 _half, float _corner) {
    // Measured from the box shrunk by _corner: the clamped part is the distance beyond it, the min
    // term the negative depth inside it. Taking _corner off again rounds the corners and leaves
    // the sides at _half.
    Vec2 q{std::abs(_p.x - _centre.x) - _half.x + _corner, std::abs(_p.y - _centre.y) - _half.y + _corner};
    Vec2 outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
    return outside.Length() + std::min(std::max(q.x, q.y), 0.0f) - _corner;
}

float SdfPainter::Segment(Vec2 _p, Vec2 _a, Vec2 _b, float _halfWidth) {
    Vec2 pa = _p - _a, ba = _b - _a;
    // Position of the nearest point, 0 at _a and 1 at _b. The clamp gives round ends, and the
    // lower bound turns a segment of no length into a dot.
    float h = std::clamp(Dot2(pa, ba) / std::max(Dot2(ba, ba), 1e-12f), 0.0f, 1.0f);
    return (pa - ba * h).Length() - _halfWidth;
}

float SdfPainter::Polygon(Vec2 _p, std::span<const Vec2> _v) {
    // Too few corners to enclose anything: a huge distance leaves the picture unpainted.
    if (_v.size() < 3) return 1e9f;
    float d = Dot2(_p - _v[0], _p - _v[0]);
    float s = 1.0f;
    for (size_t i = 0, j = _v.size() - 1; i < _v.size(); j = i, ++i) {
        Vec2 e = _v[j] - _v[i], w = _p - _v[i];
        Vec2 b = w - e * std::clamp(Dot2(w, e) / std::max(Dot2(e, e), 1e-12f), 0.0f, 1.0f);
        d = std::min(d, Dot2(b, b));
        // The sign flips for each edge that a ray to the right of _p crosses, so an odd count
        // means inside, for either winding and for concave outlines. The half-open test on y
        // counts a corner shared by two edges once.
        bool c1 = _p.y >= _v[i].y, c2 = _p.y < _v[j].y, c3 = Cross2(e, w) > 0.0f;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

float SdfPainter::Polygon(Vec2 _p, std::initializer_list<Vec2> _points) {
    return Polygon(_p, std::span<const Vec2>(_points.begin(), _points.size()));
}

float SdfPainter::Arc(Vec2 _p, Vec2 _centre, float _radius, float _halfWidth, float _fromDeg, float _toDeg) {
    Vec2 q = _p - _centre;
    float a = std::atan2(q.y, q.x) * 180.0f / kPi;
    // Both angles are measured counter-clockwise from _fromDeg, so an arc may pass 0: from 300 to
    // 60 the span is 120, and a point at 0 degrees lies at 60, within it.
    float span = std::fmod(_toDeg - _fromDeg + 720.0f, 360.0f);
    float rel = std::fmod(a - _fromDeg + 720.0f, 360.0f);
    if (rel <= span) return std::abs(q.Length() - _radius) - _halfWidth;
    auto end = [&](float _deg) {
        float r = _deg * kPi / 180.0f;
        return _centre + Vec2{std::cos(r), std::sin(r)} * _radius;
    };
    // Beyond the span the nearer end point counts, which rounds the ends.
    return std::min((_p - end(_fromDeg)).Length(), (_p - end(_toDeg)).Length()) - _halfWidth;
}

float SdfPainter::Star(Vec2 _p, Vec2 _centre, float _outer, float _inner, int _points, float _rotationDeg) {
    std::vector<Vec2> v;
    int n = std::max(2, _points);
    for (int i = 0; i < n * 2; ++i) {
        // Corners alternate between outer and inner: 4 points give 8 corners, 45 degrees apart.
        float a = (_rotationDeg + 180.0f * float(i) / float(n)) * kPi / 180.0f;
        float r = (i % 2 == 0) ? _outer : _inner;
        v.push_back(_centre + Vec2{std::cos(a), std::sin(a)} * r);
    }
    return Polygon(_p, v);
}

}  // namespace orchard
