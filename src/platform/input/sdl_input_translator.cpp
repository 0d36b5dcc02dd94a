/*
 * Translates SDL events one at a time, each into at most one InputEvent, and keeps the open game
 * controllers in a table keyed by joystick instance id. Pointer events pass through WindowSize to
 * become drawable pixels; keys and sticks pass through TranslateKey and AxisValue.
 * OpenConnectedControllers and the device-added event both fill the table and check it first, so a
 * pad is not opened twice. The destructor closes what is left, so it must run before SDL's
 * game-controller subsystem shuts down.
 */
#include "platform/input/sdl_input_translator.h"

#include <SDL.h>

#include <algorithm>

namespace orchard {

namespace {

// Keycodes follow the keyboard layout, so W is the key that types w, wherever it sits. Translate
// drops what comes back as UNKNOWN.
Key TranslateKey(SDL_Keycode _code) {
    switch (_code) {
        case SDLK_w: return Key::W;
        case SDLK_a: return Key::A;
        case SDLK_s: return Key::S;
        case SDLK_d: return Key::D;
        case SDLK_UP: return Key::UP;
        case SDLK_DOWN: return Key::DOWN;
        case SDLK_LEFT: return Key::LEFT;
        case SDLK_RIGHT: return Key::RIGHT;
        case SDLK_SPACE: return Key::SPACE;
        case SDLK_RETURN: return Key::ENTER;
        case SDLK_ESCAPE: return Key::ESCAPE;
        case SDLK_F3: return Key::F3;
        case SDLK_F11: return Key::F11;
        case SDLK_m: return Key::M;
        default: return Key::UNKNOWN;
    }
}

// SDL's axis range is -32768..32767 with y pointing down; ours is -1..1 with y up.
float AxisValue(int16_t _raw, bool _flip) {
    // Dividing by 32767 makes full right exactly 1; -32768 would come out just below -1, hence the
    // clamp. With _flip, a stick pushed fully up (-32768) gives 1.
    float v = std::clamp(static_cast<float>(_raw) / 32767.0f, -1.0f, 1.0f);
    return _flip ? -v : v;
}

}  // namespace

SdlInputTranslator::~SdlInputTranslator() {
    for (auto& [id, controller] : controllers) SDL_GameControllerClose(static_cast<SDL_GameController*>(controller));
}

void SdlInputTranslator::OpenConnectedControllers() {
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        // The loop counts device indices, which shift as pads come and go; the instance id stays
        // with the pad while it is connected, so it is the key.
        SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
        if (controllers.count(id)) continue;
        // A pad that fails to open gets no entry, so a later call tries it again.
        if (SDL_GameController* c = SDL_GameControllerOpen(i)) controllers[id] = c;
    }
}

void SdlInputTranslator::WindowSize(uint32_t _windowId, Vec2& _points, Vec2& _pixels) const {
    // Id 0 means that the event names no window.
    SDL_Window* window = _windowId ? SDL_GetWindowFromID(_windowId) : nullptr;
    if (!window) {
        _points = fallbackPoints;
        _pixels = fallbackPixels;
        return;
    }
    int w = 0, h = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window, &w, &h);
    SDL_GL_GetDrawableSize(window, &pw, &ph);
    // Without a drawable size, points count as pixels, which makes the scale 1.
    if (pw <= 0 || ph <= 0) {
        pw = w;
        ph = h;
    }
    _points = {static_cast<float>(w), static_cast<float>(h)};
    _pixels = {static_cast<float>(pw), static_cast<float>(ph)};
}

void SdlInputTranslator::Translate(const SDL_Event& _event, std::vector<InputEvent>& _out) {
    switch (_event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Touches arrive as finger events; SDL's mouse copies of them would count twice.
            if (_event.button.which == SDL_TOUCH_MOUSEID || _event.button.button != SDL_BUTTON_LEFT) return;
            Vec2 points, pixels;
            WindowSize(_event.button.windowID, points, pixels);
            // SDL gives mouse positions in points. In a window 540 points and 1080 pixels wide the
            // scale is 2, so x = 100 becomes 200. A zero size falls back to 1 instead of dividing
            // by zero.
            Vec2 scale{points.x > 0 ? pixels.x / points.x : 1.0f, points.y > 0 ? pixels.y / points.y : 1.0f};
            Vec2 p{_event.button.x * scale.x, _event.button.y * scale.y};
            _out.push_back(_event.type == SDL_MOUSEBUTTONDOWN ? InputEvent::PointerDown(p) : InputEvent::PointerUp(p));
            return;
        }
        case SDL_MOUSEMOTION: {
            // Motion counts only while the left button is held, so plain hovering yields no event.
            if (_event.motion.which == SDL_TOUCH_MOUSEID || !(_event.motion.state & SDL_BUTTON_LMASK)) return;
            Vec2 points, pixels;
            WindowSize(_event.motion.windowID, points, pixels);
            Vec2 scale{points.x > 0 ? pixels.x / points.x : 1.0f, points.y > 0 ? pixels.y / points.y : 1.0f};
            _out.push_back(InputEvent::PointerMove({_event.motion.x * scale.x, _event.motion.y * scale.y}));
            return;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            Vec2 points, pixels;
            WindowSize(_event.tfinger.windowID, points, pixels);
            // Finger positions run from 0 to 1 across the window, so the pixel size alone scales
            // them: 0.5 of 1080 is 540.
            Vec2 p{_event.tfinger.x * pixels.x, _event.tfinger.y * pixels.y};
            // Finger ids are unique per touch device only; fold the device in.
            int64_t id = static_cast<int64_t>(_event.tfinger.fingerId & 0xffffffff) |
                         (static_cast<int64_t>(_event.tfinger.touchId & 0x7fff) << 32);
            // The finger fills the low 32 bits of the id and the device the 15 above, so finger 5
            // on device 2 is 8589934597. The id is never negative and so cannot meet
            // kMousePointer.
            if (_event.type == SDL_FINGERDOWN) _out.push_back(InputEvent::PointerDown(p, id));
            else if (_event.type == SDL_FINGERUP) _out.push_back(InputEvent::PointerUp(p, id));
            else _out.push_back(InputEvent::PointerMove(p, id));
            return;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (_event.key.repeat) return;
            Key k = TranslateKey(_event.key.keysym.sym);
            if (k == Key::UNKNOWN) return;
            _out.push_back(_event.type == SDL_KEYDOWN ? InputEvent::KeyDown(k) : InputEvent::KeyUp(k));
            return;
        }
        case SDL_CONTROLLERAXISMOTION: {
            PadAxis axis;
            bool flip = false;
            switch (_event.caxis.axis) {
                case SDL_CONTROLLER_AXIS_LEFTX: axis = PadAxis::LEFT_X; break;
                case SDL_CONTROLLER_AXIS_LEFTY: axis = PadAxis::LEFT_Y; flip = true; break;
                case SDL_CONTROLLER_AXIS_RIGHTX: axis = PadAxis::RIGHT_X; break;
                case SDL_CONTROLLER_AXIS_RIGHTY: axis = PadAxis::RIGHT_Y; flip = true; break;
                // Other axes, such as the triggers, have no PadAxis.
                default: return;
            }
            _out.push_back(InputEvent::PadAxisMoved(_event.caxis.which, axis, AxisValue(_event.caxis.value, flip)));
            return;
        }
        case SDL_CONTROLLERDEVICEADDED: {
            int index = _event.cdevice.which;  // a device index for this event
            SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
            // The id is negative when the index no longer names a device.
            if (id < 0 || controllers.count(id)) return;
            if (SDL_GameController* c = SDL_GameControllerOpen(index)) controllers[id] = c;
            return;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            int32_t id = _event.cdevice.which;  // an instance id for this event
            auto it = controllers.find(id);
            if (it != controllers.end()) {
                // The table holds plain pointers, so erasing the entry would not close the pad.
                SDL_GameControllerClose(static_cast<SDL_GameController*>(it->second));
                controllers.erase(it);
            }
            // Sent even for a pad that was not in the table.
            _out.push_back(InputEvent::PadDisconnected(id));
            return;
        }
        case SDL_WINDOWEVENT:
            if (_event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) _out.push_back(InputEvent::FocusLost());
            return;
        default:
            return;
    }
}

}  // namespace orchard
