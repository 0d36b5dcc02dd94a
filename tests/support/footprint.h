#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace orchard::test {

// Shapes seen from above (x, z), to tell whether the vehicle's box stands in
// a solid without asking the physics code under test.
struct Point2 {
    double x = 0.0, z = 0.0;
};

// A rectangle: centre, half sizes along its own axes, heading in degrees (a
// positive heading turns +z towards +x).
struct Rect2 {
    Point2 centre;
    double halfX = 0.0, halfZ = 0.0;
    double heading = 0.0;

    // Its own axes in world coordinates: right (+x turned) and forward (+z turned).
    Point2 Right() const {
        const double a = heading * 3.14159265358979 / 180.0;
        return {std::cos(a), -std::sin(a)};
    }
    Point2 Forward() const {
        const double a = heading * 3.14159265358979 / 180.0;
        return {std::sin(a), std::cos(a)};
    }
};

struct Circle2 {
    Point2 centre;
    double radius = 0.0;
};

inline double Dot2(Point2 _a, Point2 _b) { return _a.x * _b.x + _a.z * _b.z; }

// How far two rectangles overlap along the axis where they overlap least (0 or
// less: apart), by separating axes.
inline double OverlapDepth(const Rect2& _a, const Rect2& _b) {
    const Point2 axes[4] = {_a.Right(), _a.Forward(), _b.Right(), _b.Forward()};
    const Point2 d{_b.centre.x - _a.centre.x, _b.centre.z - _a.centre.z};
    double least = 1e30;
    for (const Point2& axis : axes) {
        const double ra = _a.halfX * std::fabs(Dot2(_a.Right(), axis)) + _a.halfZ * std::fabs(Dot2(_a.Forward(), axis));
        const double rb = _b.halfX * std::fabs(Dot2(_b.Right(), axis)) + _b.halfZ * std::fabs(Dot2(_b.Forward(), axis));
        least = std::min(least, ra + rb - std::fabs(Dot2(d, axis)));
    }
    return least;
}

// How far a circle reaches into a rectangle (0 or less: apart).
inline double OverlapDepth(const Rect2& _r, const Circle2& _c) {
    const Point2 d{_c.centre.x - _r.centre.x, _c.centre.z - _r.centre.z};
    const double u = Dot2(d, _r.Right()), v = Dot2(d, _r.Forward());
    const double cu = std::clamp(u, -_r.halfX, _r.halfX), cv = std::clamp(v, -_r.halfZ, _r.halfZ);
    if (cu == u && cv == v)  // the circle's centre inside: the way out plus the radius
        return _c.radius + std::min(_r.halfX - std::fabs(u), _r.halfZ - std::fabs(v));
    return _c.radius - std::hypot(u - cu, v - cv);
}

}  // namespace orchard::test
