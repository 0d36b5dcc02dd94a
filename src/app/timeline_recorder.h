#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/vec2.h"

namespace orchard {

class Scene;

// Records what steers a run as an input timeline (--record-input FILE, the
// format of --input): the joystick direction each time it changes and every
// button press, stamped with the game time before the frame that they apply
// to, so that replaying the file plays the same game.
class TimelineRecorder {
public:
    // Before each frame: notes the scene's joystick direction when it changed
    // since the last frame, stamped with the current game time (the start of
    // the coming frame, as a timeline event that the coming frame reads).
    void BeforeFrame(const Scene& _scene);
    // A press of the button at _path during the frame that ends at game time _time.
    void Press(double _time, const std::string& _path);

    size_t EventCount() const { return events.size(); }
    // The timeline as JSON text, one event a line.
    std::string Text() const;
    // Writes Text() to _path; false with a message naming the file in _error.
    bool Write(const std::string& _path, std::string& _error) const;

private:
    struct Event {
        double time = 0.0;
        std::optional<Vec2> joystick;
        std::string press;
    };
    std::vector<Event> events;
    Vec2 held;  // the direction as last recorded; the joystick rests before the first frame
};

}  // namespace orchard
