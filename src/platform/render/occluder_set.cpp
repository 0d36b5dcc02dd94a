#include "platform/render/occluder_set.h"

#include <algorithm>
#include <cmath>

#include "platform/render/material.h"
#include "platform/render/material_library.h"
#include "platform/render/mesh_cache.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"

namespace orchard {
namespace {

constexpr float kSolidAlpha = 0.999f;  // the renderer draws anything fainter as see-through

bool Under(const GameObject* _object, const GameObject* _root) {
    for (const GameObject* o = _object; o; o = o->Parent())
        if (o == _root) return true;
    return false;
}

// Distance from _p to the segment _a.._b.
float SegmentDistance(const Vec3& _a, const Vec3& _b, const Vec3& _p) {
    Vec3 d = _b - _a;
    float len2 = d.SqrLength();
    float t = len2 > 1e-12f ? std::clamp(Dot(_p - _a, d) / len2, 0.0f, 1.0f) : 0.0f;
    return Distance(_a + d * t, _p);
}

// Where along _origin + t * _dir the triangle is crossed (both faces count), or -1.
float RayTriangle(const Vec3& _origin, const Vec3& _dir, const Vec3& _a, const Vec3& _b, const Vec3& _c) {
    Vec3 e1 = _b - _a, e2 = _c - _a;
    Vec3 p = Cross(_dir, e2);
    float det = Dot(e1, p);
    if (std::abs(det) < 1e-12f) return -1.0f;
    float inv = 1.0f / det;
    Vec3 s = _origin - _a;
    float u = Dot(s, p) * inv;
    if (u < 0.0f || u > 1.0f) return -1.0f;
    Vec3 q = Cross(s, e1);
    float v = Dot(_dir, q) * inv;
    if (v < 0.0f || u + v > 1.0f) return -1.0f;
    return Dot(e2, q) * inv;
}

}  // namespace

void OccluderSet::Clear() {
    entries.clear();
    ranges.clear();
    materials = nullptr;
}

void OccluderSet::Gather(Scene& _scene) {
    Clear();
    MeshCache& cache = _scene.System<MeshCache>();
    materials = _scene.FindSystem<MaterialLibrary>();
    for (MeshRenderer* r : _scene.FindObjectsOfType<MeshRenderer>()) {
        if (!r->Enabled()) continue;
        const CachedMesh* mesh = cache.Get(r->mesh);
        if (!mesh || mesh->data.vertices.empty()) continue;
        const Transform& t = r->GetTransform();
        Vec3 scale = t.LossyScale();
        float largest = std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
        if (largest <= 1e-6f) continue;  // shrunk to nothing: hides nothing (and has no inverse)
        Entry e;
        e.renderer = r;
        e.mesh = &mesh->data;
        e.object = &r->Owner();
        e.model = Matrix4::Compose(t.Position(), t.Rotation(), scale);
        e.centre = e.model.TransformPoint(mesh->bounds.Center());
        e.radius = mesh->bounds.Size().Length() * 0.5f * largest;
        entries.push_back(e);
    }
}

// The solid sub-meshes and the inverse placement, worked out only for the
// meshes that some ray comes near (most of a frame's meshes are far from every label).
void OccluderSet::Resolve(Entry& _e) const {
    _e.resolved = true;
    _e.toLocal = _e.model.Inverse();
    _e.firstRange = ranges.size();
    const Color own = _e.renderer->GetColor();
    for (const SubMesh& s : _e.mesh->subMeshes) {
        float alpha = own.a;
        if (!s.material.empty()) {
            const Material* m = materials ? materials->Find(s.material) : nullptr;
            alpha = m ? m->color.a : 1.0f;
        }
        if (alpha < kSolidAlpha || s.vertexCount < 3) continue;
        if (ranges.size() > _e.firstRange && ranges.back().first + ranges.back().count == s.firstVertex)
            ranges.back().count += s.vertexCount;
        else
            ranges.push_back({s.firstVertex, s.vertexCount});
    }
    _e.rangeCount = ranges.size() - _e.firstRange;
}

void OccluderSet::Candidates(const Vec3& _from, const Vec3& _to, float _radius, const GameObject* _ignore,
                             std::vector<int>& _out) const {
    _out.clear();
    for (size_t i = 0; i < entries.size(); ++i) {
        Entry& e = entries[i];
        // A ray to a point within _radius of _to stays within _radius of the segment.
        if (SegmentDistance(_from, _to, e.centre) > e.radius + _radius) continue;
        if (_ignore && Under(e.object, _ignore)) continue;
        if (!e.resolved) Resolve(e);
        if (e.rangeCount > 0) _out.push_back(int(i));
    }
}

bool OccluderSet::Blocks(const std::vector<int>& _candidates, const Vec3& _from, const Vec3& _to,
                         float _endMargin) const {
    float length = Distance(_from, _to);
    if (length <= _endMargin) return false;
    // Along the segment, t from 0 (at _from) to 1 (at _to); the same t in the
    // mesh's own space, since the map is affine.
    float tEnd = 1.0f - _endMargin / length;
    for (int i : _candidates) {
        const Entry& e = entries[size_t(i)];
        if (SegmentDistance(_from, _to, e.centre) > e.radius) continue;
        Vec3 o = e.toLocal.TransformPoint(_from);
        Vec3 d = e.toLocal.TransformPoint(_to) - o;
        const std::vector<MeshVertex>& v = e.mesh->vertices;
        for (size_t r = e.firstRange; r < e.firstRange + e.rangeCount; ++r) {
            size_t end = std::min(ranges[r].first + ranges[r].count, v.size());
            for (size_t k = ranges[r].first; k + 3 <= end; k += 3) {
                float t = RayTriangle(o, d, v[k].position, v[k + 1].position, v[k + 2].position);
                if (t > 0.0f && t < tEnd) return true;
            }
        }
    }
    return false;
}

bool OccluderSet::Blocks(const Vec3& _from, const Vec3& _to, const GameObject* _ignore, float _endMargin) const {
    Candidates(_from, _to, 0.0f, _ignore, scratch);
    return Blocks(scratch, _from, _to, _endMargin);
}

}  // namespace orchard
