/*
 * Turns the scene's enabled NavSource and NavObstacle components into plain world-space data for
 * navigation. Sources become small triangle meshes with bounds, four corners for a plane and eight
 * for a box; obstacles become cylinders or boxes already enlarged for the agent's size. When
 * fromCollider is set, a matching collider on the same object replaces the component's own
 * dimensions, and without a match the component's values stay in use.
 */
#include "platform/navigation/nav_geometry.h"

#include <cmath>

#include "platform/navigation/collider_fields.h"
#include "platform/navigation/nav_obstacle.h"
#include "platform/navigation/nav_source.h"
#include "platform/scene/scene.h"

namespace orchard {

namespace {

// A rotation counts as upright when its up axis leans less than about a degree.
constexpr float kUprightCos = 0.9998f;

// Swaps two corners when the triangle's normal points against _outward. The index order alone
// cannot be relied on: kFaces lists opposite faces in the same order, so one of each pair would
// face inwards.
void AddTriangle(NavSourceMesh& _mesh, int _a, int _b, int _c, const Vec3& _outward) {
    auto vertex = [&](int _i) {
        return Vec3{_mesh.verts[3 * _i], _mesh.verts[3 * _i + 1], _mesh.verts[3 * _i + 2]};
    };
    Vec3 n = Cross(vertex(_b) - vertex(_a), vertex(_c) - vertex(_a));
    if (Dot(n, _outward) < 0.0f) std::swap(_b, _c);
    _mesh.tris.insert(_mesh.tris.end(), {_a, _b, _c});
}

NavSourceMesh MeshOf(const NavSource& _source) {
    const Transform& t = _source.GetTransform();
    Vec3 center = _source.center;
    Vec3 size = _source.size;
    // A box without height is handled as a plane, since its side faces would have no area.
    bool plane = size.y == 0.0f;
    if (_source.fromCollider) {
        if (auto c = ColliderFields::Find(_source.Owner(), {"BoxCollider", "PlaneCollider"})) {
            center = c->center;
            size = c->size;
            plane = c->type == "PlaneCollider" || size.y == 0.0f;
        }
    }
    NavSourceMesh mesh;
    mesh.owner.SetObject(&_source);
    Vec3 h = size * 0.5f;
    if (plane) h.y = 0.0f;
    int corners = plane ? 4 : 8;
    // Corner 5, for example, has bits 0 and 2 set and lies at +x, +y, -z.
    for (int i = 0; i < corners; ++i) {
        // Bit 0 picks x, bit 1 picks z and bit 2 picks y.
        Vec3 local{(i & 1) ? h.x : -h.x, (i & 4) ? h.y : -h.y, (i & 2) ? h.z : -h.z};
        Vec3 w = t.TransformPoint(center + local);
        mesh.verts.insert(mesh.verts.end(), {w.x, w.y, w.z});
    }
    Vec3 worldCenter = t.TransformPoint(center);
    if (plane) {
        Vec3 up = t.Rotation() * Vec3::Up();
        // Corners 0, 1, 3 and 2 run around the rectangle, and the two triangles share the diagonal
        // from 0 to 3.
        AddTriangle(mesh, 0, 1, 3, up);
        AddTriangle(mesh, 0, 3, 2, up);
    } else {
        // Each face: four corners sharing one bit value; outward from the centre.
        static constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                             {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
        for (const auto& f : kFaces) {
            Vec3 mid;
            for (int k : f) mid += Vec3{mesh.verts[3 * k], mesh.verts[3 * k + 1], mesh.verts[3 * k + 2]};
            Vec3 outward = mid * 0.25f - worldCenter;
            AddTriangle(mesh, f[0], f[1], f[2], outward);
            AddTriangle(mesh, f[0], f[2], f[3], outward);
        }
    }
    mesh.bmin = mesh.bmax = {mesh.verts[0], mesh.verts[1], mesh.verts[2]};
    for (size_t i = 0; i < mesh.verts.size(); i += 3) {
        mesh.bmin = {std::min(mesh.bmin.x, mesh.verts[i]), std::min(mesh.bmin.y, mesh.verts[i + 1]),
                     std::min(mesh.bmin.z, mesh.verts[i + 2])};
        mesh.bmax = {std::max(mesh.bmax.x, mesh.verts[i]), std::max(mesh.bmax.y, mesh.verts[i + 1]),
                     std::max(mesh.bmax.z, mesh.verts[i + 2])};
    }
    return mesh;
}

Vec3 Abs(const Vec3& _v) { return {std::fabs(_v.x), std::fabs(_v.y), std::fabs(_v.z)}; }

// Grows the obstacle by the agent's radius sideways and by its height downwards, while the top
// stays put. This way the volume also covers ground beneath a raised obstacle where the agent
// would not fit.
NavVolume VolumeOf(const NavObstacle& _obstacle, float _radius, float _height) {
    const Transform& t = _obstacle.GetTransform();
    Vec3 center = _obstacle.center;
    Vec3 size = _obstacle.size;
    float cylRadius = _obstacle.radius;
    float cylHeight = _obstacle.height;
    bool cylinder = _obstacle.shape == NavObstacleShape::CYLINDER;
    if (_obstacle.fromCollider) {
        if (auto c = ColliderFields::Find(_obstacle.Owner(), {cylinder ? "CylinderCollider" : "BoxCollider"})) {
            center = c->center;
            size = c->size;
            cylRadius = c->radius;
            cylHeight = c->height;
        }
    }
    Vec3 scale = Abs(t.LossyScale());
    Vec3 worldCenter = t.TransformPoint(center);
    NavVolume v;
    if (cylinder) {
        float r = cylRadius * std::max(scale.x, scale.z);
        float h = cylHeight * scale.y;
        v.kind = NavVolume::Kind::CYLINDER;
        // For a cylinder, center is the middle of the base and half.y the full height. A height of
        // 2 centred at y = 1 with an agent height of 1.8 puts the base at -1.8 and, with 3.8 of
        // height, the top at 2.
        v.center = {worldCenter.x, worldCenter.y - h * 0.5f - _height, worldCenter.z};
        v.half = {r + _radius, h + _height, r + _radius};
        return v;
    }
    Quat q = t.Rotation();
    Vec3 h = Abs(size.Scaled(scale)) * 0.5f;
    Vec3 up = q * Vec3::Up();
    if (up.y >= kUprightCos) {
        Vec3 fwd = q * Vec3::Forward();
        float yaw = std::atan2(fwd.x, fwd.z);
        float s = std::fabs(std::sin(yaw));
        float c = std::fabs(std::cos(yaw));
        if (s < 1e-4f || c < 1e-4f) {
            // Square to the world axes: an axis-aligned box touches fewer tiles.
            v.kind = NavVolume::Kind::BOX;
            // A quarter turn swaps the x and z extents; a half turn leaves them as they are.
            v.half = s < 1e-4f ? h : Vec3{h.z, h.y, h.x};
        } else {
            v.kind = NavVolume::Kind::ORIENTED_BOX;
            v.half = h;
            v.yaw = yaw;
        }
        v.center = worldCenter;
    } else {
        // Tilted: the world box around its corners.
        Vec3 lo = worldCenter, hi = worldCenter;
        for (int i = 0; i < 8; ++i) {
            Vec3 hs = size * 0.5f;
            Vec3 local{(i & 1) ? hs.x : -hs.x, (i & 2) ? hs.y : -hs.y, (i & 4) ? hs.z : -hs.z};
            Vec3 w = t.TransformPoint(center + local);
            lo = {std::min(lo.x, w.x), std::min(lo.y, w.y), std::min(lo.z, w.z)};
            hi = {std::max(hi.x, w.x), std::max(hi.y, w.y), std::max(hi.z, w.z)};
        }
        v.kind = NavVolume::Kind::BOX;
        v.center = (lo + hi) * 0.5f;
        v.half = (hi - lo) * 0.5f;
    }
    v.half.x += _radius;
    v.half.z += _radius;
    // Moving half the agent height from the centre into the extent leaves the top in place: centre
    // 1, half extent 1 and agent height 1.8 become 0.1 and 1.9, a box from -1.8 to 2.
    v.center.y -= _height * 0.5f;
    v.half.y += _height * 0.5f;
    return v;
}

}  // namespace

// Allows 0.0001 units of difference per coordinate, so rounding does not count as a change; owner
// and bounds are not compared.
bool NavSourceMesh::SameShape(const NavSourceMesh& _o) const {
    if (verts.size() != _o.verts.size() || tris != _o.tris) return false;
    for (size_t i = 0; i < verts.size(); ++i)
        if (std::fabs(verts[i] - _o.verts[i]) > 1e-4f) return false;
    return true;
}

std::vector<NavSourceMesh> CollectNavSources(const Scene& _scene) {
    std::vector<NavSourceMesh> out;
    for (NavSource* s : _scene.FindObjectsOfType<NavSource>())
        if (s->Enabled()) out.push_back(MeshOf(*s));
    return out;
}

// The agent's size is worked into the volumes, so a different radius or height needs a new
// collection.
std::vector<NavObstacleRecord> CollectNavObstacles(const Scene& _scene, float _agentRadius, float _agentHeight) {
    std::vector<NavObstacleRecord> out;
    for (NavObstacle* o : _scene.FindObjectsOfType<NavObstacle>()) {
        if (!o->Enabled()) continue;
        NavObstacleRecord r;
        r.owner.SetObject(o);
        r.volume = VolumeOf(*o, _agentRadius, _agentHeight);
        out.push_back(r);
    }
    return out;
}

}  // namespace orchard
