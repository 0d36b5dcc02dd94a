#pragma once

#include <cstdint>
#include <map>

#include "platform/core/vec2.h"
#include "platform/input/input_event.h"

namespace orchard {

// The state behind the virtual joystick: one finger or the mouse dragging
// from where it went down, the held direction keys, and the pads' left
// sticks. Positions are canvas units (x right, y up).
class JoystickInput {
public:
    // A pointer went down on the free screen; false when another pointer
    // already drives the stick.
    bool PointerDown(int64_t _pointer, Vec2 _canvasPoint);
    // True when the pointer is the one driving the stick.
    bool PointerMove(int64_t _pointer, Vec2 _canvasPoint);
    bool PointerUp(int64_t _pointer);
    void KeyChanged(Key _key, bool _down);
    void PadAxisMoved(int32_t _pad, PadAxis _axis, float _value);
    void PadDisconnected(int32_t _pad);
    // Releases every finger, key and stick.
    void ReleaseAll();

    // The direction for a knob travel of _radius canvas units, length at most
    // 1: the drag when a pointer is down, else the keys when any is held, else
    // the strongest stick outside _padDeadZone (rescaled so the dead zone's
    // edge is 0), else zero.
    Vec2 Direction(float _radius, float _padDeadZone) const;

    bool Dragging() const { return dragging; }
    Vec2 Origin() const { return origin; }
    Vec2 Current() const { return current; }
    int64_t DragPointer() const { return pointer; }

private:
    bool dragging = false;
    int64_t pointer = 0;
    Vec2 origin;
    Vec2 current;
    bool up = false, down = false, left = false, right = false;  // derived from held keys
    uint32_t keysHeld = 0;  // one bit per Key value
    std::map<int32_t, Vec2> pads;  // left stick of each pad
};

}  // namespace orchard
