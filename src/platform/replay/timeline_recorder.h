#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/vec2.h"

namespace orchard {

class Scene;

// Records what steers a session as an input timeline (--record FILE, the
// format of --input): the joystick direction each time it changes, every
// button press, stamped with the game time before the frame that they apply
// to, and the duration of every frame, so that replaying the file plays the
// same game frame for frame, whether the player or the autopilot played it
// and whether the frames were fixed (headless) or measured (a window).
class TimelineRecorder {
public:
    // Before each frame of _dt seconds (as given to Scene::Frame, before its
    // clamp): notes the frame's duration and the scene's joystick direction when
    // it changed since the last frame, stamped with the current game time (the
    // start of the coming frame, as a timeline event that the coming frame reads).
    void BeforeFrame(const Scene& _scene, float _dt);
    // A press of the button at _path during the frame that ends at game time _time.
    void Press(double _time, const std::string& _path);

    size_t EventCount() const { return events.size(); }
    uint64_t FrameCount() const { return frames; }
    // The timeline as JSON text, one event a line.
    std::string Text() const;
    // Writes Text() to _path; false with a message naming the file in _error.
    bool Write(const std::string& _path, std::string& _error) const;

private:
    struct Event {
        double time = 0.0;
        std::optional<Vec2> joystick;
        std::optional<Vec2> screen;
        std::string press;
    };
    std::vector<Event> events;
    struct FrameRun {
        uint64_t count = 0;
        float seconds = 0.0f;
    };
    std::vector<FrameRun> frameRuns;  // the frame durations, as runs of equal ones
    uint64_t frames = 0;
    Vec2 held;  // the direction as last recorded; the joystick rests before the first frame
    std::optional<Vec2> screen;  // the screen UI's size as last recorded, once a window set it
};

}  // namespace orchard
