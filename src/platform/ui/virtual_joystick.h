#pragma once

#include "platform/core/vec2.h"
#include "platform/scene/component.h"

namespace orchard {

// The on-screen stick: a 2D direction (x right, y up on the screen) of length
// at most 1, the zero vector at rest. Fed by touch, mouse, keys, a game pad or
// a scripted input timeline.
class VirtualJoystick : public Component {
public:
    void Fields(FieldVisitor& _v) override {
        _v.Data("radius", radius);
        _v.State("direction", direction);
    }
    Vec2 Direction() const { return direction; }
    void SetDirection(Vec2 _d) {
        float len = _d.Length();
        direction = len > 1.0f ? _d / len : _d;
    }

    float radius = 150.0f;  // canvas units of knob travel
    Vec2 direction;
};

}  // namespace orchard
