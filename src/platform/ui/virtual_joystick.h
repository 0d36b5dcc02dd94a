#pragma once

#include <string>

#include "platform/core/vec2.h"
#include "platform/scene/component.h"

namespace orchard {

// The on-screen stick: a 2D direction (x right, y up on the screen) of length
// at most 1, the zero vector at rest. Fed by touch, mouse, keys, a game pad or
// a scripted input timeline. The screen UI writes the direction only when the
// input changes, so a direction set by code stays until the next input.
class VirtualJoystick : public Component {
public:
    void Fields(FieldVisitor& _v) override {
        _v.Data("radius", radius);
        _v.Data("padDeadZone", padDeadZone);
        _v.Data("baseSprite", baseSprite);
        _v.Data("knobSprite", knobSprite);
        _v.Data("visible", visible);
        _v.State("direction", direction);
    }
    Vec2 Direction() const { return direction; }
    void SetDirection(Vec2 _d) {
        float len = _d.Length();
        direction = len > 1.0f ? _d / len : _d;
    }

    float radius = 150.0f;       // main-canvas units of knob travel for a full deflection
    float padDeadZone = 0.2f;    // stick deflections up to this length count as centred
    std::string baseSprite = "joystickBase";
    std::string knobSprite = "joystickKnob";
    bool visible = true;         // draw the base and knob while a finger drags
    Vec2 direction;
};

}  // namespace orchard
