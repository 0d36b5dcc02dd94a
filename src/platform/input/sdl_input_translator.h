#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "platform/core/vec2.h"
#include "platform/input/input_event.h"

union SDL_Event;

namespace orchard {

// Turns SDL events into InputEvents and opens game controllers when they are
// connected (closing them when they go). Main thread only; SDL's video and
// game-controller subsystems must be initialised by the caller.
// Mouse positions become drawable pixels of the event's window; finger
// positions (normalised by SDL) are scaled by that window's drawable size.
class SdlInputTranslator {
public:
    SdlInputTranslator() = default;
    ~SdlInputTranslator();
    SdlInputTranslator(const SdlInputTranslator&) = delete;
    SdlInputTranslator& operator=(const SdlInputTranslator&) = delete;

    // Opens every controller already plugged in (SDL also sends them as
    // device-added events at start, which are then ignored as duplicates).
    void OpenConnectedControllers();
    // Appends the InputEvents that _event stands for (none for unrelated ones).
    void Translate(const SDL_Event& _event, std::vector<InputEvent>& _out);
    // Used when an event names no window that SDL knows (windowless tests):
    // window size in SDL's points and in drawable pixels.
    void SetFallbackWindow(Vec2 _points, Vec2 _pixels) {
        fallbackPoints = _points;
        fallbackPixels = _pixels;
    }
    size_t OpenControllerCount() const { return controllers.size(); }

private:
    void WindowSize(uint32_t _windowId, Vec2& _points, Vec2& _pixels) const;

    std::map<int32_t, void*> controllers;  // SDL_GameController by joystick instance id
    Vec2 fallbackPoints{1080, 1920};
    Vec2 fallbackPixels{1080, 1920};
};

}  // namespace orchard
