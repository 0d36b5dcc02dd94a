#pragma once

#include "platform/core/vec2.h"
#include "platform/render/render_frame.h"

namespace orchard {

class Scene;

// Gathers what the scene shows into a RenderFrame: the main camera, the sun,
// every active mesh renderer (with its colours and shape weights), pictures
// and particles. Call after Scene::Frame, before a backend renders.
class FrameBuilder {
public:
    // _viewport in pixels; _frame is cleared and refilled (its buffers are reused).
    static void Build(Scene& _scene, Vec2 _viewport, RenderFrame& _frame);
    // The shadow map's world-to-clip matrix for a light along _direction that
    // covers what the camera sees up to _distance.
    static Matrix4 ShadowMatrix(const RenderFrame& _frame, const Vec3& _direction, float _distance,
                                int _mapSize, float* _texelWorld);
};

}  // namespace orchard
