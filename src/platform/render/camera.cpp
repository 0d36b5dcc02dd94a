#include "platform/render/camera.h"

#include <cmath>

#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"

namespace orchard {

Camera* Camera::Main(const Scene& _scene) {
    Camera* first = nullptr;
    for (Camera* c : _scene.FindObjectsOfType<Camera>()) {
        if (!c->Enabled()) continue;
        if (c->Owner().Tag() == "MainCamera") return c;
        if (!first) first = c;
    }
    return first;
}

Vec3 Camera::WorldToScreen(const Vec3& _world) const {
    const Transform& t = Owner().GetTransform();
    Vec3 c = t.Rotation().Inverse() * (_world - t.Position());
    float f = 1.0f / std::tan(fieldOfView * 3.14159265f / 360.0f);
    float aspect = screenSize.y > 0 ? screenSize.x / screenSize.y : 1.0f;
    float z = std::abs(c.z) > 1e-6f ? c.z : 1e-6f;
    float ndcX = (f / aspect) * c.x / z;
    float ndcY = f * c.y / z;
    return {(ndcX * 0.5f + 0.5f) * screenSize.x, (0.5f - ndcY * 0.5f) * screenSize.y, c.z};
}

}  // namespace orchard
