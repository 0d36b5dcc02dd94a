#include "platform/render/frame_builder.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/render/blend_shapes.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/material_library.h"
#include "platform/render/mesh_cache.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_quads.h"
#include "platform/render/particle_system.h"
#include "platform/render/sprite_library.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene/scene.h"

namespace orchard {
namespace {

constexpr float kShadowDistance = 50.0f;  // world units in front of the camera that get shadows
// The shadow map has about a texel per pixel along the viewport's longer side
// (a power of two, 1024 to 2048): sharper would not show, and a software
// driver pays for every texel it clears and fills.
int ShadowMapSizeFor(Vec2 _viewport) {
    float longer = std::max(_viewport.x, _viewport.y);
    int size = 1024;
    while (size < 2048 && float(size) < longer) size *= 2;
    return size;
}
constexpr float kGroundY = -1.0f;  // nothing that receives a shadow lies lower (the water is above)

// The six planes (a, b, c, d with a*x + b*y + c*z + d >= 0 inside) of a
// clip-space box, read off the matrix's rows.
struct Frustum {
    float planes[6][4];
    explicit Frustum(const Matrix4& _m) {
        for (int p = 0; p < 6; ++p) {
            int row = p / 2;
            float sign = p % 2 ? -1.0f : 1.0f;
            float len = 0.0f;
            for (int c = 0; c < 4; ++c) planes[p][c] = _m.At(3, c) + sign * _m.At(row, c);
            len = std::sqrt(planes[p][0] * planes[p][0] + planes[p][1] * planes[p][1] + planes[p][2] * planes[p][2]);
            if (len > 0.0f)
                for (float& v : planes[p]) v /= len;
        }
    }
    bool Touches(const Vec3& _centre, float _radius) const {
        for (const auto& p : planes)
            if (p[0] * _centre.x + p[1] * _centre.y + p[2] * _centre.z + p[3] < -_radius) return false;
        return true;
    }
    // Whether the sphere's shadow, swept along _light (the way light travels),
    // can fall inside: a plane rejects only when the sphere lies outside it
    // and the sweep never turns back in.
    bool ShadowReaches(const Vec3& _centre, float _radius, const Vec3& _light) const {
        for (const auto& p : planes) {
            if (p[0] * _light.x + p[1] * _light.y + p[2] * _light.z > 0.0f) continue;
            if (p[0] * _centre.x + p[1] * _centre.y + p[2] * _centre.z + p[3] < -_radius) return false;
        }
        return true;
    }
};

// What a shadow caster must reach: the camera's view (its sides and near
// plane; how far shadows reach is the shadow map's box, tested on its own).
Frustum ShadowedView(const RenderFrame& _frame) {
    Frustum f(_frame.viewProjection);
    float* far = f.planes[5];  // row 3 minus row 2: the far plane, here always passed
    far[0] = far[1] = far[2] = 0.0f;
    far[3] = 1.0f;
    return f;
}

void AddMesh(MeshRenderer& _r, MeshCache& _cache, const MaterialLibrary* _materials, const Frustum& _view,
             const Frustum* _shadow, const Frustum& _shadowed, RenderFrame& _frame) {
    const CachedMesh* mesh = _cache.Get(_r.mesh);
    if (!mesh || mesh->data.vertices.empty()) return;
    const Transform& t = _r.GetTransform();
    MeshDraw d;
    d.mesh = mesh;
    Vec3 scale = t.LossyScale();
    d.model = Matrix4::Compose(t.Position(), t.Rotation(), scale);
    d.castShadows = _r.castShadows;
    // A sphere around the mesh decides what each pass can skip (morphs stay inside the rest bounds).
    const MeshBounds& b = mesh->bounds;
    float largest = std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
    Vec3 centre = d.model.TransformPoint(b.Center());
    float radius = b.Size().Length() * 0.5f * largest;
    d.inView = _view.Touches(centre, radius);
    d.inShadow = d.castShadows && _shadow && _shadow->Touches(centre, radius) &&
                 _shadowed.ShadowReaches(centre, radius, _frame.light.direction);
    if (!d.inView && !d.inShadow) return;
    d.firstSurface = _frame.surfaces.size();
    d.viewDepth = Dot(t.Position() - _frame.cameraPosition, _frame.cameraForward);
    const Material* own = _r.SharedMaterial();
    for (const SubMesh& s : mesh->data.subMeshes) {
        SurfaceDraw surface;
        if (s.material.empty()) {
            // The renderer's material, and its own colour over the shared one.
            surface.color = _r.GetColor();
            if (own) {
                surface.gloss = own->gloss;
                surface.unlit = own->unlit;
            }
        } else if (const Material* m = _materials ? _materials->Find(s.material) : nullptr) {
            // The named material, in this renderer's colour when it has one for it.
            const Color* mine = _r.materialColors.empty() ? nullptr : _r.FindMaterialColor(s.material);
            surface.color = mine ? *mine : m->color;
            surface.gloss = m->gloss;
            surface.unlit = m->unlit;
        }
        d.transparent = d.transparent || surface.color.a < 0.999f;
        _frame.surfaces.push_back(surface);
    }
    if (!mesh->data.morphTargets.empty())
        if (const BlendShapes* shapes = _r.Owner().GetComponent<BlendShapes>(); shapes && shapes->Enabled())
            d.morphWeights = shapes->weights;
    _frame.meshes.push_back(std::move(d));
}

void AddSprite(const SpriteRenderer& _s, RenderFrame& _frame) {
    std::shared_ptr<const Image> image = SpriteLibrary::Global().Get(_s.sprite);
    if (!image || image->width <= 0) return;
    const Transform& t = _s.GetTransform();
    Vec3 c = t.Position();
    Vec3 scale = t.LossyScale();
    float aspect = float(image->height) / float(image->width);
    Vec3 right, up;
    if (_s.billboard) {
        right = _frame.cameraRight * (_s.size * 0.5f * std::abs(scale.x));
        up = _frame.cameraUp * (_s.size * 0.5f * aspect * std::abs(scale.y));
    } else {
        Quat r = t.Rotation();
        right = r * Vec3{_s.size * 0.5f * scale.x, 0, 0};
        up = r * Vec3{0, _s.size * 0.5f * aspect * scale.y, 0};
    }
    WorldQuad q;
    q.corners[0] = c - right - up;
    q.corners[1] = c + right - up;
    q.corners[2] = c + right + up;
    q.corners[3] = c - right + up;
    q.color = _s.color;
    q.image = std::move(image);
    q.viewDepth = Dot(c - _frame.cameraPosition, _frame.cameraForward);
    _frame.quads.push_back(std::move(q));
    ++_frame.spriteCount;
}

}  // namespace

void FrameBuilder::Build(Scene& _scene, Vec2 _viewport, RenderFrame& _frame) {
    _frame.Clear();
    _frame.viewport = {std::max(1.0f, _viewport.x), std::max(1.0f, _viewport.y)};
    _frame.sceneObjects = _scene.ObjectCount();

    if (Camera* cam = Camera::Main(_scene)) {
        const Transform& t = cam->GetTransform();
        _frame.hasCamera = true;
        _frame.view = cam->ViewMatrix();
        _frame.projection = cam->ProjectionMatrix(_frame.viewport.x / _frame.viewport.y);
        _frame.viewProjection = _frame.projection * _frame.view;
        _frame.cameraPosition = t.Position();
        Quat r = t.Rotation();
        _frame.cameraRight = r.Right();
        _frame.cameraUp = r.Up();
        _frame.cameraForward = r.Forward();
        _frame.skyColor = cam->skyColor;
        _frame.horizonColor = cam->horizonColor;
        _frame.fogStart = cam->fogStart;
        _frame.fogEnd = std::max(cam->fogEnd, cam->fogStart + 1e-3f);
    }

    _frame.light = LightSetup{};
    for (Light* l : _scene.FindObjectsOfType<Light>()) {
        if (!l->Enabled()) continue;
        _frame.light.direction = l->GetTransform().Forward().Normalized();
        _frame.light.color = l->color;
        _frame.light.intensity = l->intensity;
        _frame.light.ambient = l->ambient;
        _frame.light.shadowStrength = l->shadowStrength;
        _frame.light.shadows = l->shadowStrength > 0.0f;
        break;
    }
    if (!_frame.hasCamera) return;
    _frame.light.shadowMapSize = ShadowMapSizeFor(_frame.viewport);
    _frame.light.shadowViewProjection =
        ShadowMatrix(_frame, _frame.light.direction, kShadowDistance, _frame.light.shadowMapSize,
                     &_frame.light.shadowTexelWorld);

    Frustum view(_frame.viewProjection);
    Frustum shadow(_frame.light.shadowViewProjection);
    Frustum shadowed = ShadowedView(_frame);
    MeshCache& cache = _scene.System<MeshCache>();
    const MaterialLibrary* materials = _scene.FindSystem<MaterialLibrary>();
    for (GameObject* o : _scene.Objects()) {
        if (!o->IsAlive() || !o->ActiveInHierarchy()) continue;
        for (const auto& c : o->Components()) {
            if (!c->IsAlive() || !c->Enabled()) continue;
            Component* comp = c.get();
            if (auto* mr = dynamic_cast<MeshRenderer*>(comp)) {
                AddMesh(*mr, cache, materials, view, _frame.light.shadows ? &shadow : nullptr, shadowed, _frame);
            } else if (auto* sr = dynamic_cast<SpriteRenderer*>(comp)) {
                AddSprite(*sr, _frame);
            } else if (auto* ps = dynamic_cast<ParticleSystem*>(comp)) {
                _frame.particleCount += ps->Particles().size();
                if (ps->IsVisible()) ParticleQuads::Append(*ps, _frame, _frame.quads);
            }
        }
    }
    // Blended things go back to front.
    std::stable_sort(_frame.quads.begin(), _frame.quads.end(),
                     [](const WorldQuad& _a, const WorldQuad& _b) { return _a.viewDepth > _b.viewDepth; });
}

Matrix4 FrameBuilder::ShadowMatrix(const RenderFrame& _frame, const Vec3& _direction, float _distance, int _mapSize,
                                   float* _texelWorld) {
    // The part of the view frustum that gets shadows, up to _distance ahead.
    Matrix4 inv = _frame.viewProjection.Inverse();
    std::array<Vec3, 8> corners;
    Vec3 camPos = _frame.cameraPosition, fwd = _frame.cameraForward;
    int n = 0;
    for (float z : {-1.0f, 1.0f})
        for (float y : {-1.0f, 1.0f})
            for (float x : {-1.0f, 1.0f}) corners[n++] = inv.TransformPoint({x, y, z});
    for (int i = 4; i < 8; ++i) {
        Vec3 d = corners[i] - corners[i - 4];
        float along = Dot(d, fwd);
        float nearAlong = Dot(corners[i - 4] - camPos, fwd);
        float want = std::max(_distance - nearAlong, 0.01f);
        if (along > want) corners[i] = corners[i - 4] + d * (want / along);
        // A view ray that meets the ground ends there: nothing below it is seen.
        d = corners[i] - corners[i - 4];
        if (d.y < -1e-4f && corners[i].y < kGroundY) {
            float t = (corners[i - 4].y - kGroundY) / -d.y;
            if (t > 0.0f && t < 1.0f) corners[i] = corners[i - 4] + d * t;
        }
    }
    Vec3 dir = _direction.SqrLength() > 1e-8f ? _direction.Normalized() : Vec3{0, -1, 0};
    Vec3 up = std::abs(dir.y) > 0.99f ? Vec3::Forward() : Vec3::Up();
    // The light's box fits that slice in light space. Its size is rounded up
    // to whole steps and its centre snapped to whole texels, so a camera that
    // moves (the follow camera) never makes the shadow edges crawl.
    Matrix4 lightView = Matrix4::LookAt(Vec3{}, dir, up);
    Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    for (const Vec3& c : corners) {
        Vec3 l = lightView.TransformPoint(c);
        lo = {std::min(lo.x, l.x), std::min(lo.y, l.y), std::min(lo.z, l.z)};
        hi = {std::max(hi.x, l.x), std::max(hi.y, l.y), std::max(hi.z, l.z)};
    }
    const float step = 8.0f;
    float half = std::ceil(std::max(hi.x - lo.x, hi.y - lo.y) * 0.5f / step) * step;
    half = std::max(half, step);
    float texel = 2.0f * half / float(std::max(_mapSize, 1));
    float cx = std::floor((lo.x + hi.x) * 0.5f / texel) * texel;
    float cy = std::floor((lo.y + hi.y) * 0.5f / texel) * texel;
    const float depthMargin = 60.0f;  // casters between the sun and the slice (tall things, hills)
    Matrix4 proj = Matrix4::Orthographic(cx - half, cx + half, cy - half, cy + half, lo.z - depthMargin, hi.z + 1.0f);
    if (_texelWorld) *_texelWorld = texel;
    return proj * lightView;
}

}  // namespace orchard
