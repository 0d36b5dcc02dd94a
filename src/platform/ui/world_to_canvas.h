#pragma once

#include "platform/core/vec2.h"
#include "platform/core/vec3.h"

namespace orchard {

class Scene;

// Where the main camera sees _world, in the local coordinates of the canvas
// named "MainUI" (else the scene's main canvas): canvas units, origin at its
// centre, x right, y up, for the current window size. A child of that canvas
// anchored at the centre with this local position shows over the point.
// Without a camera the result is (0, 0). *_inFront (when given) is false for
// points behind the camera, whose result is mirrored and not to be shown.
Vec2 WorldToCanvas(Scene& _scene, const Vec3& _world, bool* _inFront = nullptr);

}  // namespace orchard
