#include "platform/render/camera.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"

namespace orchard {

namespace {
// The rule over the whole scene in enumeration order.
Camera* ScanForMain(const Scene& _scene) {
    Camera* first = nullptr;
    for (Camera* c : _scene.FindObjectsOfType<Camera>()) {
        if (!c->Enabled()) continue;
        if (c->Owner().Tag() == "MainCamera") return c;
        if (!first) first = c;
    }
    return first;
}
}  // namespace

void Camera::OnCreate() { GetScene().System<List>().cameras.emplace_back(this); }

void Camera::OnRemove() {
    if (List* list = GetScene().FindSystem<List>())
        std::erase_if(list->cameras, [](const Ref<Camera>& _c) { return !_c; });
}

Camera* Camera::Main(const Scene& _scene) {
    // Visitors and labels ask every frame; a scan of every object each time was
    // a tenth of a late-game frame. Only a camera's creation step makes it
    // count (inactive objects' components are not created), so the list holds
    // every candidate. With one candidate it is the answer; with several, the
    // enumeration order of the objects decides, as before.
    const List* list = _scene.FindSystem<List>();
    if (!list) return nullptr;
    Camera* only = nullptr;
    int candidates = 0;
    for (const Ref<Camera>& r : list->cameras) {
        Camera* c = r.Get();
        if (!c || !c->Enabled() || !c->Owner().ActiveInHierarchy()) continue;
        only = c;
        if (++candidates > 1) return ScanForMain(_scene);
    }
    return only;
}

Matrix4 Camera::ViewMatrix() const {
    const Transform& t = Owner().GetTransform();
    Vec3 eye = t.Position();
    Quat r = t.Rotation();
    return Matrix4::LookAt(eye, eye + r.Forward(), r.Up());
}

Matrix4 Camera::ProjectionMatrix(float _aspect) const {
    float fov = std::clamp(fieldOfView, 1.0f, 179.0f);
    float nearZ = std::max(nearPlane, 1e-4f);
    float farZ = std::max(farPlane, nearZ * 1.001f);
    return Matrix4::Perspective(fov, _aspect > 0 ? _aspect : 1.0f, nearZ, farZ);
}

Vec3 Camera::WorldToScreen(const Vec3& _world) const {
    float aspect = screenSize.y > 0 ? screenSize.x / screenSize.y : 1.0f;
    Matrix4 view = ViewMatrix();
    Vec3 v = view.TransformPoint(_world);
    // Same matrices as the renderer, so labels sit exactly on what is drawn.
    Matrix4 proj = ProjectionMatrix(aspect);
    float w = proj.ClipW(v);
    if (std::abs(w) < 1e-6f) w = w < 0 ? -1e-6f : 1e-6f;
    Vec3 clip = proj.TransformDirection(v) + Vec3{proj.At(0, 3), proj.At(1, 3), proj.At(2, 3)};
    float ndcX = clip.x / w, ndcY = clip.y / w;
    return {(ndcX * 0.5f + 0.5f) * screenSize.x, (0.5f - ndcY * 0.5f) * screenSize.y, v.z};
}

}  // namespace orchard
