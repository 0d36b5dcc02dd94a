#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/vec2.h"
#include "platform/data/scene_fault.h"

namespace orchard {

class Scene;

// One entry of a scripted input timeline: at game time `time`, either the
// joystick takes a direction (held until the next one) or a button is pressed.
struct TimelineEvent {
    double time = 0.0;             // seconds of game time
    std::optional<Vec2> joystick;  // x right, y up, each -1 to 1
    std::string press;             // path of an object with a Button
    std::optional<Vec2> screen;    // the window's drawable size from now on, pixels
    int line = 0;                  // in the timeline file
};

// A scripted input timeline (--input FILE):
//   {"events": [{"t": 0.0, "joystick": [0, 1]}, {"t": 3.0, "press": "UpgradeCanvas/SpeedButton"},
//               {"t": 0.0, "screen": [540, 960]}],
//    "frames": [[120, 0.016666668], [1, 0.05]]}
// Before each frame, Apply runs the events that are due and writes the held
// joystick direction to the scene's VirtualJoystick; a "screen" event sets
// the screen UI's size (where the game projects world points), as the window
// had it. The optional "frames"
// are the durations of the recorded frames from the first, as runs of
// [count, seconds]: a session played in a window, replayed with them, steps
// exactly as it did.
class InputTimeline {
public:
    // Reads timeline text; every fault goes to _faults and the result is empty.
    static std::optional<InputTimeline> Parse(std::string_view _text, std::string_view _fileName,
                                              std::vector<SceneFault>& _faults);
    static std::optional<InputTimeline> Load(const std::string& _path, std::vector<SceneFault>& _faults);

    // What can be checked against the loaded scene before the first frame:
    // a press path that names no object or an object without a Button, and
    // joystick events in a scene without a VirtualJoystick.
    std::vector<SceneFault> Check(const Scene& _scene) const;

    // Call before each frame: runs the events whose time is at or before the
    // scene's current game time (the start of the coming frame), then writes
    // the held joystick direction. A press that does nothing is described in
    // _problems ("file:line: ..."), and the run goes on.
    void Apply(Scene& _scene, std::vector<std::string>& _problems);

    const std::vector<TimelineEvent>& Events() const { return events; }
    // The recorded duration of frame _index (0 for the first frame), seconds;
    // empty past the recorded frames or when the file has none.
    std::optional<float> FrameDuration(uint64_t _index) const;
    uint64_t RecordedFrames() const { return frameRunEnds.empty() ? 0 : frameRunEnds.back(); }
    const std::string& FileName() const { return fileName; }
    // The direction written before each frame, once a joystick event has run.
    std::optional<Vec2> HeldJoystick() const { return joystick; }

private:
    std::string fileName;
    std::vector<TimelineEvent> events;  // in time order
    std::vector<uint64_t> frameRunEnds;   // frames up to the end of each run of "frames"
    std::vector<float> frameRunSeconds;   // the duration of each run's frames
    size_t next = 0;
    std::optional<Vec2> joystick;
    bool missingJoystickReported = false;
};

}  // namespace orchard
