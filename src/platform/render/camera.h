#pragma once

#include "platform/core/vec2.h"
#include "platform/core/vec3.h"
#include "platform/scene/component.h"

namespace orchard {

class Scene;

// A perspective camera on its object's transform, looking along +z, built
// left-handed (x right, y up, z into the screen).
class Camera : public Component {
public:
    void Fields(FieldVisitor& _v) override {
        _v.Data("fieldOfView", fieldOfView);
        _v.Data("nearPlane", nearPlane);
        _v.Data("farPlane", farPlane);
    }
    // The scene's main camera: the first active one tagged "MainCamera", else the first active camera.
    static Camera* Main(const Scene& _scene);

    // A world point in screen pixels (origin top-left, y down) and its depth
    // in front of the camera (negative behind it).
    Vec3 WorldToScreen(const Vec3& _world) const;

    float fieldOfView = 40.0f;  // vertical, degrees
    float nearPlane = 0.3f;
    float farPlane = 400.0f;
    Vec2 screenSize{1080, 1920};  // pixels; the app sets it from the window
};

}  // namespace orchard
