#pragma once

#include <functional>
#include <initializer_list>
#include <span>

#include "platform/core/color.h"
#include "platform/core/vec2.h"
#include "platform/render/image.h"

namespace orchard {

// Paints antialiased pictures from signed-distance shapes into an RGBA image.
// Shapes live in a square from (-1, -1) at the bottom-left to (1, 1) at the
// top-right; a distance is negative inside, in those units. Layers are
// composited in call order, each over the ones before.
class SdfPainter {
public:
    using Shape = std::function<float(Vec2)>;

    SdfPainter(int _width, int _height);

    void Fill(const Shape& _shape, const Color& _color);
    // The shape with a band of _width around it in _outline (drawn under the fill).
    void FillOutlined(const Shape& _shape, const Color& _fill, const Color& _outline, float _width);
    // A soft glow: alpha falls from _color.a inside to 0 at _falloff outside.
    void Glow(const Shape& _shape, const Color& _color, float _falloff);
    // Straight-alpha RGBA8; fully clear pixels take their neighbours' colour so
    // filtering never darkens the edges.
    Image Finish() const;

    // Signed distances.
    static float Circle(Vec2 _p, Vec2 _centre, float _radius);
    static float Ellipse(Vec2 _p, Vec2 _centre, Vec2 _radii);
    static float Box(Vec2 _p, Vec2 _centre, Vec2 _half, float _corner = 0.0f);
    static float Segment(Vec2 _p, Vec2 _a, Vec2 _b, float _halfWidth);
    static float Polygon(Vec2 _p, std::span<const Vec2> _points);
    static float Polygon(Vec2 _p, std::initializer_list<Vec2> _points);
    // A ring arc around _centre from _fromDeg to _toDeg (counter-clockwise, 0 = +x).
    static float Arc(Vec2 _p, Vec2 _centre, float _radius, float _halfWidth, float _fromDeg, float _toDeg);
    static float Star(Vec2 _p, Vec2 _centre, float _outer, float _inner, int _points, float _rotationDeg = 90.0f);
    static float Union(float _a, float _b) { return _a < _b ? _a : _b; }
    static float Subtract(float _a, float _b) { return _a > -_b ? _a : -_b; }
    static float Intersect(float _a, float _b) { return _a > _b ? _a : _b; }

private:
    void Over(int _index, const Color& _c, float _coverage);

    int width;
    int height;
    float pixel;                 // shape units per pixel
    std::vector<float> premul;   // premultiplied RGBA per pixel
};

}  // namespace orchard
