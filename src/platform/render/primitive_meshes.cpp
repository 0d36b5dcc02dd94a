/*
 * Generates the built-in meshes by name as plain triangle lists. Build picks the shape and its
 * level of detail; each shape is put together from quads, discs, domes and cylinder sides, which
 * all end in AddTriangle, where winding and normal are settled. Callers therefore need not care
 * about corner direction, but must pass a point on the inner side of the surface. Finish comes
 * after the last triangle, because it records the vertex count in the mesh's single sub-mesh.
 */
#include "platform/render/primitive_meshes.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace orchard {
namespace {

constexpr float kPi = 3.14159265358979323846f;

// Adds a triangle whose normal points away from _inside (every primitive
// here is convex around its centre, so this fixes the winding for all).
void AddTriangle(MeshData& _m, Vec3 _a, Vec3 _b, Vec3 _c, const Vec3& _inside) {
    Vec3 n = Cross(_b - _a, _c - _a);
    if (n.SqrLength() < 1e-16f) return;  // degenerate slivers add nothing
    // Compares the normal with the direction from _inside to the triangle's centroid; if it points
    // inwards, swapping two corners reverses the winding and the normal is negated to match.
    if (Dot(n, (_a + _b + _c) * (1.0f / 3.0f) - _inside) < 0.0f) {
        std::swap(_b, _c);
        n = -n;
    }
    n = n.Normalized();
    // Vertices are not shared between triangles, so each keeps its own face's normal and the
    // surface looks faceted.
    _m.vertices.push_back({_a, n});
    _m.vertices.push_back({_b, n});
    _m.vertices.push_back({_c, n});
}

// The corners must go round the outline in order, since the quad is split along _a to _c. If two
// neighbouring corners coincide, one half is degenerate and is dropped.
void AddQuad(MeshData& _m, const Vec3& _a, const Vec3& _b, const Vec3& _c, const Vec3& _d, const Vec3& _inside) {
    AddTriangle(_m, _a, _b, _c, _inside);
    AddTriangle(_m, _a, _c, _d, _inside);
}

void Finish(MeshData& _m) { _m.subMeshes = {SubMesh{0, _m.vertices.size(), ""}}; }

Vec3 Ring(float _angle, float _radius, float _y) {
    return {std::cos(_angle) * _radius, _y, std::sin(_angle) * _radius};
}

// Half-sphere of rings below or above _centerY; _sign +1 for the top.
void AddDome(MeshData& _m, int _segments, int _rings, float _radius, float _centerY, float _sign) {
    Vec3 inside{0, _centerY, 0};
    for (int r = 0; r < _rings; ++r) {
        // Angles climb from the rim to the pole: with 3 rings the bands are 0 to 30, 30 to 60 and
        // 60 to 90 degrees.
        float a0 = (kPi * 0.5f) * float(r) / float(_rings);
        float a1 = (kPi * 0.5f) * float(r + 1) / float(_rings);
        float y0 = _centerY + _sign * std::sin(a0) * _radius, y1 = _centerY + _sign * std::sin(a1) * _radius;
        float r0 = std::cos(a0) * _radius, r1 = std::cos(a1) * _radius;
        for (int s = 0; s < _segments; ++s) {
            float t0 = 2.0f * kPi * float(s) / float(_segments), t1 = 2.0f * kPi * float(s + 1) / float(_segments);
            Vec3 p00 = Ring(t0, r0, y0), p01 = Ring(t1, r0, y0);
            // The last band shrinks to a point at the pole, so it is closed with single triangles.
            if (r + 1 == _rings) {
                AddTriangle(_m, p00, p01, {0, y1, 0}, inside);
            } else {
                AddQuad(_m, p00, p01, Ring(t1, r1, y1), Ring(t0, r1, y1), inside);
            }
        }
    }
}

void AddCylinderSides(MeshData& _m, int _segments, float _radius, float _y0, float _y1, const Vec3& _inside) {
    for (int s = 0; s < _segments; ++s) {
        float t0 = 2.0f * kPi * float(s) / float(_segments), t1 = 2.0f * kPi * float(s + 1) / float(_segments);
        AddQuad(_m, Ring(t0, _radius, _y0), Ring(t1, _radius, _y0), Ring(t1, _radius, _y1), Ring(t0, _radius, _y1),
                _inside);
    }
}

// _inside must lie off the disc's plane: its side decides which way the disc faces, and a point in
// the plane would decide nothing.
void AddDisc(MeshData& _m, int _segments, float _radius, float _y, const Vec3& _inside) {
    for (int s = 0; s < _segments; ++s) {
        float t0 = 2.0f * kPi * float(s) / float(_segments), t1 = 2.0f * kPi * float(s + 1) / float(_segments);
        AddTriangle(_m, {0, _y, 0}, Ring(t0, _radius, _y), Ring(t1, _radius, _y), _inside);
    }
}

// Names and IsPrimitive read this list while Build compares the names itself, so a new shape has
// to be added in both places.
constexpr std::array<std::string_view, 8> kNames{"box",    "roundedBox", "cylinder", "cone",
                                                  "sphere", "capsule",    "plane",    "jarFill"};

}  // namespace

std::span<const std::string_view> PrimitiveMeshes::Names() { return kNames; }

bool PrimitiveMeshes::IsPrimitive(std::string_view _name) {
    return std::find(kNames.begin(), kNames.end(), _name) != kNames.end();
}

std::optional<MeshData> PrimitiveMeshes::Build(std::string_view _name, int _segments, float _rounding,
                                               const Vec3& _size) {
    // Zero or less selects the default, and smaller requests are raised to the least that still
    // makes a solid. For a cone 0 gives 12, 2 gives 3 and 20 stays 20.
    auto detail = [&](int _default, int _min) { return _segments > 0 ? std::max(_segments, _min) : _default; };
    if (_name == "box") return Box();
    if (_name == "roundedBox") return RoundedBox(_size, _rounding, detail(1, 1));
    if (_name == "cylinder") return Cylinder(detail(12, 3));
    if (_name == "cone") return Cone(detail(12, 3));
    if (_name == "sphere") return Sphere(detail(12, 4));
    if (_name == "capsule") return Capsule(detail(12, 4));
    if (_name == "plane") return Plane(detail(1, 1));
    if (_name == "jarFill") return JarFill(detail(16, 3));
    return std::nullopt;
}

MeshData PrimitiveMeshes::Box() {
    MeshData m;
    Vec3 o{};
    float h = 0.5f;
    for (int axis = 0; axis < 3; ++axis) {
        for (float sgn : {-1.0f, 1.0f}) {
            // Four corners of the face at coordinate sgn * h on this axis.
            auto corner = [&](float _u, float _v) {
                float c[3];
                c[axis] = sgn * h;
                // The other two axes follow in cyclic order: on the y faces, _u runs along z and
                // _v along x.
                c[(axis + 1) % 3] = _u * h;
                c[(axis + 2) % 3] = _v * h;
                return Vec3{c[0], c[1], c[2]};
            };
            AddQuad(m, corner(-1, -1), corner(1, -1), corner(1, 1), corner(-1, 1), o);
        }
    }
    Finish(m);
    return m;
}

MeshData PrimitiveMeshes::RoundedBox(const Vec3& _size, float _rounding, int _cornerSegments) {
    Vec3 h{std::abs(_size.x) * 0.5f, std::abs(_size.y) * 0.5f, std::abs(_size.z) * 0.5f};
    float smallest = std::min({h.x, h.y, h.z}) * 2.0f;
    // The rounding is a share of the shortest side, at most half of it, so opposite curves never
    // overlap. Size 2 x 1 x 4 with rounding 0.25 gives a radius of 0.25.
    float r = std::clamp(_rounding, 0.0f, 0.5f) * smallest;
    // Without a radius the shell below would have no direction to push along, so the unit box is
    // stretched to _size instead.
    if (r <= 1e-6f || smallest <= 1e-6f) {
        MeshData m = Box();
        for (MeshVertex& v : m.vertices) v.position = v.position.Scaled(_size);
        return m;
    }
    Vec3 inner = h - Vec3{r, r, r};
    int k = std::max(1, _cornerSegments);
    // Grid values along one axis of half-extent _half: k steps through each
    // rounded band and one across the flat middle.
    auto grid = [&](float _half, float _inner) {
        // For _half 1, _inner 0.75 and k 2 this gives -1, -0.875, -0.75, 0.75, 0.875, 1. With full
        // rounding _inner can be 0; the two middle values then coincide and AddTriangle drops the
        // empty strip.
        std::vector<float> g;
        for (int i = 0; i <= k; ++i) g.push_back(-_half + (_half - _inner) * float(i) / float(k));
        for (int i = 0; i <= k; ++i) g.push_back(_inner + (_half - _inner) * float(i) / float(k));
        return g;
    };
    float hv[3] = {h.x, h.y, h.z}, iv[3] = {inner.x, inner.y, inner.z};
    // A point on the box surface pushed onto the rounded shell.
    auto shell = [&](const float _q[3]) {
        float c[3], d[3];
        for (int i = 0; i < 3; ++i) {
            // The clamped point is the nearest one in the inner box, and the result lies r away
            // from it. For half-extents 1, 0.5, 2 and r 0.25, the edge point (1, 0.5, 0) clamps to
            // (0.75, 0.25, 0) and ends near (0.927, 0.427, 0), while points on the flat middle
            // stay where they are.
            c[i] = std::clamp(_q[i], -iv[i], iv[i]);
            d[i] = _q[i] - c[i];
        }
        Vec3 dir = Vec3{d[0], d[1], d[2]}.Normalized();
        return Vec3{c[0], c[1], c[2]} + dir * r;
    };
    MeshData m;
    Vec3 o{};
    for (int axis = 0; axis < 3; ++axis) {
        int ua = (axis + 1) % 3, va = (axis + 2) % 3;
        std::vector<float> gu = grid(hv[ua], iv[ua]), gv = grid(hv[va], iv[va]);
        for (float sgn : {-1.0f, 1.0f}) {
            auto at = [&](size_t _i, size_t _j) {
                float q[3];
                q[axis] = sgn * hv[axis];
                q[ua] = gu[_i];
                q[va] = gv[_j];
                return shell(q);
            };
            for (size_t i = 0; i + 1 < gu.size(); ++i)
                for (size_t j = 0; j + 1 < gv.size(); ++j)
                    AddQuad(m, at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1), o);
        }
    }
    Finish(m);
    return m;
}

MeshData PrimitiveMeshes::Cylinder(int _segments) {
    MeshData m;
    Vec3 o{};
    AddCylinderSides(m, _segments, 0.5f, -0.5f, 0.5f, o);
    AddDisc(m, _segments, 0.5f, 0.5f, o);
    AddDisc(m, _segments, 0.5f, -0.5f, o);
    Finish(m);
    return m;
}

MeshData PrimitiveMeshes::Cone(int _segments) {
    MeshData m;
    Vec3 o{};
    for (int s = 0; s < _segments; ++s) {
        float t0 = 2.0f * kPi * float(s) / float(_segments), t1 = 2.0f * kPi * float(s + 1) / float(_segments);
        AddTriangle(m, Ring(t0, 0.5f, -0.5f), Ring(t1, 0.5f, -0.5f), {0, 0.5f, 0}, o);
    }
    AddDisc(m, _segments, 0.5f, -0.5f, o);
    Finish(m);
    return m;
}

MeshData PrimitiveMeshes::Sphere(int _segments) {
    MeshData m;
    // A quarter of the segments per half keeps the steps in latitude close to those in longitude:
    // 12 segments give 3 rings of 30 degrees each.
    int rings = std::max(2, _segments / 4);
    AddDome(m, _segments, rings, 0.5f, 0.0f, 1.0f);
    AddDome(m, _segments, rings, 0.5f, 0.0f, -1.0f);
    Finish(m);
    return m;
}

MeshData PrimitiveMeshes::Capsule(int _segments) {
    MeshData m;
    int rings = std::max(2, _segments / 4);
    // The domes sit on the ends of a side wall of height 1, so the capsule is 2 units tall and 1
    // wide.
    AddCylinderSides(m, _segments, 0.5f, -0.5f, 0.5f, Vec3{});
    AddDome(m, _segments, rings, 0.5f, 0.5f, 1.0f);
    AddDome(m, _segments, rings, 0.5f, -0.5f, -1.0f);
    Finish(m);
    return m;
}

MeshData PrimitiveMeshes::Plane(int _segments) {
    MeshData m;
    float step = 10.0f / float(_segments);
    // Any point under the sheet makes it face up; the origin would not do, as it lies in the
    // sheet.
    Vec3 below{0, -1, 0};
    for (int i = 0; i < _segments; ++i)
        for (int j = 0; j < _segments; ++j) {
            float x0 = -5.0f + step * float(i), z0 = -5.0f + step * float(j);
            AddQuad(m, {x0, 0, z0}, {x0 + step, 0, z0}, {x0 + step, 0, z0 + step}, {x0, 0, z0 + step}, below);
        }
    Finish(m);
    return m;
}

MeshData PrimitiveMeshes::JarFill(int _segments) {
    MeshData m = Cylinder(_segments);
    constexpr float kFloor = -0.49f;  // just above the bottom disc, so the surface never flickers into it
    MorphTarget empty{"empty", {}}, swirl{"swirl", {}};
    for (const MeshVertex& v : m.vertices) {
        // Cylinder places its vertices only at y 0.5 and -0.5, so the sign alone tells top from
        // bottom.
        bool top = v.position.y > 0.0f;
        // Each target needs one offset per vertex in vertex order, hence the zero entries. Here a
        // top vertex moves by -0.49 - 0.5 = -0.99.
        empty.offsets.push_back(top ? Vec3{0, kFloor - v.position.y, 0} : Vec3{});
        // The centre of the top disc is repeated in each of its triangles; all the copies sink
        // together to 0.15, forming a funnel without cracks.
        bool centre = top && std::abs(v.position.x) < 1e-6f && std::abs(v.position.z) < 1e-6f;
        swirl.offsets.push_back(centre ? Vec3{0, -0.35f, 0} : Vec3{});
    }
    m.morphTargets = {std::move(empty), std::move(swirl)};
    m.morphFloorY = kFloor;
    return m;
}

}  // namespace orchard
