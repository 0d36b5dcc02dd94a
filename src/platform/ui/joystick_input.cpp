/*
 * Records three separate inputs, one dragging pointer, a bit mask of held keys and a stick vector
 * per pad, and folds them into one direction on request. The event methods only store state and
 * Direction changes none of it, so a caller has to ask again after an event. A drag hides keys and
 * pads, and held keys hide pads.
 */
#include "platform/ui/joystick_input.h"

#include <algorithm>

namespace orchard {

bool JoystickInput::PointerDown(int64_t _pointer, Vec2 _canvasPoint) {
    if (dragging) return false;
    dragging = true;
    pointer = _pointer;
    origin = _canvasPoint;
    current = _canvasPoint;
    return true;
}

bool JoystickInput::PointerMove(int64_t _pointer, Vec2 _canvasPoint) {
    if (!dragging || _pointer != pointer) return false;
    current = _canvasPoint;
    return true;
}

bool JoystickInput::PointerUp(int64_t _pointer) {
    if (!dragging || _pointer != pointer) return false;
    dragging = false;
    return true;
}

void JoystickInput::KeyChanged(Key _key, bool _down) {
    // The mask keeps W and UP apart, so letting go of one while the other is held leaves up true.
    // The shift needs Key values below 32.
    uint32_t bit = 1u << static_cast<uint32_t>(_key);
    keysHeld = _down ? (keysHeld | bit) : (keysHeld & ~bit);
    auto held = [&](Key _k) { return (keysHeld >> static_cast<uint32_t>(_k)) & 1u; };
    up = held(Key::W) || held(Key::UP);
    down = held(Key::S) || held(Key::DOWN);
    left = held(Key::A) || held(Key::LEFT);
    right = held(Key::D) || held(Key::RIGHT);
}

void JoystickInput::PadAxisMoved(int32_t _pad, PadAxis _axis, float _value) {
    float v = std::clamp(_value, -1.0f, 1.0f);
    if (_axis == PadAxis::LEFT_X) pads[_pad].x = v;
    else if (_axis == PadAxis::LEFT_Y) pads[_pad].y = v;
}

void JoystickInput::PadDisconnected(int32_t _pad) { pads.erase(_pad); }

void JoystickInput::ReleaseAll() {
    dragging = false;
    keysHeld = 0;
    up = down = left = right = false;
    pads.clear();
}

Vec2 JoystickInput::Direction(float _radius, float _padDeadZone) const {
    if (dragging) {
        if (_radius <= 0) return {};
        Vec2 d = (current - origin) / _radius;
        float len = d.Length();
        return len > 1.0f ? d / len : d;
    }
    if (up || down || left || right) {
        Vec2 d{static_cast<float>(right) - static_cast<float>(left), static_cast<float>(up) - static_cast<float>(down)};
        return d.Normalized();  // opposite keys cancel to zero
    }
    Vec2 best;
    float bestLen = 0.0f;
    float dz = std::clamp(_padDeadZone, 0.0f, 0.99f);
    for (const auto& [id, stick] : pads) {
        float len = stick.Length();
        if (len <= dz || len <= bestLen) continue;
        bestLen = len;
        // With a dead zone of 0.2, a stick at length 0.6 gives (0.6 - 0.2) / 0.8 = 0.5. A corner
        // push can be 1.41 long, hence the cap at 1.
        float scaled = std::min(1.0f, (len - dz) / (1.0f - dz));
        best = stick / len * scaled;
    }
    return best;
}

}  // namespace orchard
