#pragma once

#include "platform/core/color.h"
#include "platform/core/vec2.h"
#include "platform/core/vec3.h"
#include "platform/render/matrix4.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/scene/scene_system.h"

#include <vector>

namespace orchard {

class Scene;

// A perspective camera on its object's transform, looking along +z, built
// left-handed (x right, y up, z into the screen). It also holds the sky
// behind the scene and the fog that fades distant things into the horizon.
class Camera : public Component {
public:
    void Fields(FieldVisitor& _v) override {
        _v.Data("fieldOfView", fieldOfView);
        _v.Data("nearPlane", nearPlane);
        _v.Data("farPlane", farPlane);
        _v.Data("skyColor", skyColor);
        _v.Data("horizonColor", horizonColor);
        _v.Data("fogStart", fogStart);
        _v.Data("fogEnd", fogEnd);
    }
    // The scene's main camera: the first active one tagged "MainCamera", else the first active camera.
    // Looks only at the scene's cameras (kept by Camera::List), not at every object.
    static Camera* Main(const Scene& _scene);

    // Cameras register here when created and leave when removed.
    void OnCreate() override;
    void OnRemove() override;

    // The scene's created cameras in order of creation (removed ones test absent).
    class List : public SceneSystem {
    public:
        explicit List(Scene&) {}
        std::vector<Ref<Camera>> cameras;
    };

    // A world point in screen pixels (origin top-left, y down) and its depth
    // in front of the camera (negative behind it).
    Vec3 WorldToScreen(const Vec3& _world) const;

    // World to view space (the camera's own axes, ignoring its scale).
    Matrix4 ViewMatrix() const;
    // View to clip space for a viewport of width / height _aspect; depth -1..1.
    Matrix4 ProjectionMatrix(float _aspect) const;

    float fieldOfView = 40.0f;  // vertical, degrees
    float nearPlane = 0.3f;
    float farPlane = 400.0f;
    Color skyColor{0.52f, 0.76f, 0.95f, 1.0f};      // straight up
    Color horizonColor{0.98f, 0.90f, 0.78f, 1.0f};  // at the horizon, and the fog's colour
    float fogStart = 60.0f;                          // world units from the camera
    float fogEnd = 180.0f;
    Vec2 screenSize{1080, 1920};  // pixels; the app sets it from the window
};

}  // namespace orchard
