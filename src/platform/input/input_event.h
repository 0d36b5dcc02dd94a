#pragma once

#include <cstdint>

#include "platform/core/vec2.h"

namespace orchard {

enum class InputEventType : int32_t {
    POINTER_DOWN,      // a finger touches or the left mouse button goes down
    POINTER_MOVE,      // a pressed finger or mouse moves
    POINTER_UP,        // the finger lifts or the button is released
    KEY_DOWN,          // first press only, never a key repeat
    KEY_UP,
    PAD_AXIS,          // a game pad's stick moved
    PAD_DISCONNECTED,  // that pad's sticks count as centred from now on
    FOCUS_LOST,        // every held key, finger and stick is released
};

// The keys the game and the app react to; everything else is UNKNOWN.
enum class Key : int32_t { UNKNOWN, W, A, S, D, UP, DOWN, LEFT, RIGHT, SPACE, ENTER, ESCAPE, F3, F11, M };

// Stick axes with x right and y up, each -1 to 1.
enum class PadAxis : int32_t { LEFT_X, LEFT_Y, RIGHT_X, RIGHT_Y };

// One input event, free of any windowing library. Pointer positions are
// window pixels (origin top-left, y down), the same pixels as the size given
// to ScreenUi::SetScreenSize.
struct InputEvent {
    static constexpr int64_t kMousePointer = -1;  // the mouse's pointer id; fingers use their own ids

    InputEventType type = InputEventType::POINTER_DOWN;
    int64_t pointer = kMousePointer;  // pointer events
    Vec2 position;                    // pointer events, pixels
    Key key = Key::UNKNOWN;           // key events
    int32_t pad = 0;                  // pad events: the pad's id
    PadAxis axis = PadAxis::LEFT_X;   // PAD_AXIS
    float value = 0.0f;               // PAD_AXIS, -1 to 1

    static InputEvent PointerDown(Vec2 _position, int64_t _pointer = kMousePointer) {
        return Pointer(InputEventType::POINTER_DOWN, _position, _pointer);
    }
    static InputEvent PointerMove(Vec2 _position, int64_t _pointer = kMousePointer) {
        return Pointer(InputEventType::POINTER_MOVE, _position, _pointer);
    }
    static InputEvent PointerUp(Vec2 _position, int64_t _pointer = kMousePointer) {
        return Pointer(InputEventType::POINTER_UP, _position, _pointer);
    }
    static InputEvent KeyDown(Key _key) { return KeyEvent(InputEventType::KEY_DOWN, _key); }
    static InputEvent KeyUp(Key _key) { return KeyEvent(InputEventType::KEY_UP, _key); }
    static InputEvent PadAxisMoved(int32_t _pad, PadAxis _axis, float _value) {
        InputEvent e;
        e.type = InputEventType::PAD_AXIS;
        e.pad = _pad;
        e.axis = _axis;
        e.value = _value;
        return e;
    }
    static InputEvent PadDisconnected(int32_t _pad) {
        InputEvent e;
        e.type = InputEventType::PAD_DISCONNECTED;
        e.pad = _pad;
        return e;
    }
    static InputEvent FocusLost() {
        InputEvent e;
        e.type = InputEventType::FOCUS_LOST;
        return e;
    }

    bool IsPointer() const {
        return type == InputEventType::POINTER_DOWN || type == InputEventType::POINTER_MOVE ||
               type == InputEventType::POINTER_UP;
    }
    bool operator==(const InputEvent&) const = default;

private:
    static InputEvent Pointer(InputEventType _type, Vec2 _position, int64_t _pointer) {
        InputEvent e;
        e.type = _type;
        e.position = _position;
        e.pointer = _pointer;
        return e;
    }
    static InputEvent KeyEvent(InputEventType _type, Key _key) {
        InputEvent e;
        e.type = _type;
        e.key = _key;
        return e;
    }
};

}  // namespace orchard
