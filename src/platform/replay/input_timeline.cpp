/*
 * Reads timed input events from JSON and plays them into a scene. Parse returns a timeline only if
 * it found no fault, and Load feeds it from a file. Check reports events that a scene cannot
 * serve, without performing them. Apply, called again as game time advances, performs the events
 * that have come due and moves next past them, which is why Parse insists on time order.
 * FrameDuration answers separately from the recorded frame lengths.
 */
#include "platform/replay/input_timeline.h"

#include <algorithm>
#include <cmath>

#include "platform/data/json/line_json.h"
#include "platform/data/json/load_messages.h"
#include "platform/data/quote.h"
#include "platform/data/text_file.h"
#include "platform/scene/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/screen_ui.h"
#include "platform/ui/virtual_joystick.h"

namespace orchard {

namespace {

using data::Json;
using data::PointerAppend;

// Game times within this margin of an event count as reached (as for delayed calls).
constexpr double kDueSlack = 1e-6;

// Each recorded frame is played, however short: a count beyond any real
// session would run for days (a million frames take minutes headless).
constexpr uint64_t kMaxRecordedFrames = 10'000'000;


}  // namespace

std::optional<InputTimeline> InputTimeline::Parse(std::string_view _text, std::string_view _fileName,
                                                  std::vector<SceneFault>& _faults) {
    const std::string file(_fileName);
    data::LineJson doc;
    std::vector<data::JsonFault> jsonFaults;
    bool parsed = data::ParseWithLines(_text, doc, jsonFaults);
    // Taken before the JSON faults are added, so a text that parsed with faults still gives no
    // timeline, while faults the caller already had in the list do not count.
    size_t before = _faults.size();
    for (data::JsonFault& f : jsonFaults) _faults.push_back({file, f.line, std::move(f.message)});
    if (!parsed) return std::nullopt;
    // The pointer serves to find the line in the text; the message has to name the place itself.
    auto fault = [&](const std::string& _pointer, std::string _message) {
        _faults.push_back({file, doc.Line(_pointer), std::move(_message)});
    };

    const Json& root = doc.root;
    if (!root.is_object() || !root.contains("events")) {
        fault("", "the input timeline is " + std::string(root.is_object() ? "an object without \"events\"" : data::DescribeType(root)) +
                      " (expected {\"events\": [{\"t\": 0, \"joystick\": [0, 1]}, {\"t\": 3, \"press\": \"Path/To/Button\"}]})");
        return std::nullopt;
    }
    for (auto& [key, value] : root.items())
        if (key != "events" && key != "frames")
            fault(PointerAppend("", key), "unknown key " + Quote(key) + " (expected \"events\" and optionally \"frames\")");
    const Json& list = root["events"];
    if (!list.is_array()) {
        fault("/events", "events is " + std::string(data::DescribeType(list)) + " (expected an array of events)");
        return std::nullopt;
    }

    InputTimeline timeline;
    timeline.fileName = file;
    if (root.contains("frames")) {
        const Json& frames = root["frames"];
        if (!frames.is_array()) {
            fault("/frames", "frames is " + std::string(data::DescribeType(frames)) +
                                 " (expected an array of [count, seconds] runs of frame durations)");
        } else {
            // Frames summed over the runs so far. The sum after each run is stored, so runs of 3
            // and 2 frames give the ends 3 and 5, which FrameDuration searches.
            uint64_t total = 0;
            for (size_t i = 0; i < frames.size(); ++i) {
                const Json& run = frames[i];
                // The count must be stored as an unsigned number, which turns away negative and
                // fractional ones. The values are read only once this shape is confirmed.
                bool valid = run.is_array() && run.size() == 2 && run[0].is_number_unsigned() && run[1].is_number();
                double seconds = valid ? run[1].get<double>() : 0.0;
                uint64_t count = valid ? run[0].get<uint64_t>() : 0;
                if (!valid || count == 0 || !std::isfinite(seconds) || seconds < 0.0 || seconds > 1e6) {
                    fault(PointerAppend("/frames", i), "frame run " + std::to_string(i) + " " + run.dump() +
                                                           " is not valid (expected [count, seconds]: a whole count of "
                                                           "1 or more and a duration from 0 to 1000000 seconds)");
                    continue;
                }
                // Subtracting avoids the overflow that total + count could have with a huge count.
                // Accepted runs keep total within the limit, so the difference cannot wrap below
                // zero.
                if (count > kMaxRecordedFrames - total) {
                    fault(PointerAppend("/frames", i), "frame run " + std::to_string(i) + " " + run.dump() +
                                                           " takes the recorded frames past " + std::to_string(kMaxRecordedFrames) +
                                                           " (expected at most " + std::to_string(kMaxRecordedFrames) +
                                                           " frames in all, about 46 hours at 60 frames a second)");
                    break;
                }
                total += count;
                timeline.frameRunEnds.push_back(total);
                timeline.frameRunSeconds.push_back(static_cast<float>(seconds));
            }
        }
    }
    double previousTime = 0.0;  // of the last event with a valid time
    for (size_t i = 0; i < list.size(); ++i) {
        std::string p = PointerAppend("/events", i);
        std::string label = "event " + std::to_string(i);
        const Json& e = list[i];
        if (!e.is_object()) {
            fault(p, label + " is " + std::string(data::DescribeType(e)) + " (expected an object with \"t\" and \"joystick\" or \"press\")");
            continue;
        }
        TimelineEvent event;
        event.line = doc.Line(p);
        // Cleared by any fault in this event; the checks go on regardless, so one reading reports
        // several mistakes in the same event.
        bool ok = true;
        for (auto& [key, value] : e.items()) {
            if (key != "t" && key != "joystick" && key != "press" && key != "screen") {
                fault(PointerAppend(p, key), "unknown key " + Quote(key) + " in " + label +
                                                 " (expected \"t\", and \"joystick\", \"press\" or \"screen\")");
                ok = false;
            }
        }
        // A single chain, so a time gets at most one fault. The order test also assigns
        // event.time, and is reached only for a finite number of 0 or more. Equal times pass and
        // keep their order in the file.
        if (!e.contains("t")) {
            fault(p, label + " has no time (expected \"t\": seconds of game time, 0 or more)");
            ok = false;
        } else if (const Json& t = e["t"]; !t.is_number() || !std::isfinite(t.get<double>()) || t.get<double>() < 0) {
            fault(PointerAppend(p, "t"), label + " time " + data::ValueText(t) + " is not valid (expected seconds of game time, 0 or more)");
            ok = false;
        } else if (event.time = t.get<double>(); event.time < previousTime) {
            // A hand-written time out of order is most likely a slip ("30" for "3.0"); the file says which.
            fault(PointerAppend(p, "t"), label + " time " + data::FormatNumber(event.time) + " comes before the previous event's " +
                                             data::FormatNumber(previousTime) + " (expected events in time order)");
            ok = false;
        } else {
            // Moves on even if another part of the event is bad. A time out of order does not move
            // it: with 30, 3, 4 both later events are reported against 30.
            previousTime = event.time;
        }
        bool hasJoystick = e.contains("joystick");
        bool hasPress = e.contains("press");
        bool hasScreen = e.contains("screen");
        int kinds = int(hasJoystick) + int(hasPress) + int(hasScreen);
        if (kinds != 1) {
            fault(p, label + (kinds ? " has more than one of \"joystick\", \"press\" and \"screen\""
                                    : " has neither \"joystick\" nor \"press\" nor \"screen\"") +
                         " (expected one of them)");
            ok = false;
        }
        if (hasScreen) {
            const Json& s = e["screen"];
            bool valid = s.is_array() && s.size() == 2 && s[0].is_number() && s[1].is_number();
            double w = valid ? s[0].get<double>() : 0.0;
            double h = valid ? s[1].get<double>() : 0.0;
            // The ranges are tested in negated form so that a NaN, for which every comparison is
            // false, would be refused as well.
            if (!valid || !(w >= 1.0 && w <= 100000.0) || !(h >= 1.0 && h <= 100000.0)) {
                fault(PointerAppend(p, "screen"), label + " screen " + s.dump() +
                                                      " is not valid (expected [width, height] in pixels, each from 1 to 100000)");
                ok = false;
            } else {
                event.screen = Vec2{static_cast<float>(w), static_cast<float>(h)};
            }
        }
        if (hasJoystick) {
            const Json& j = e["joystick"];
            bool valid = j.is_array() && j.size() == 2 && j[0].is_number() && j[1].is_number();
            double x = valid ? j[0].get<double>() : 0.0;
            double y = valid ? j[1].get<double>() : 0.0;
            if (!valid || !(std::abs(x) <= 1.0) || !(std::abs(y) <= 1.0)) {
                fault(PointerAppend(p, "joystick"), label + " joystick " + data::ValueText(j) +
                                                        " is not valid (expected [x, y] with each from -1 to 1; x right, y up)");
                ok = false;
            } else {
                event.joystick = Vec2{static_cast<float>(x), static_cast<float>(y)};
            }
        }
        if (hasPress) {
            const Json& b = e["press"];
            if (!b.is_string() || b.get<std::string>().empty()) {
                fault(PointerAppend(p, "press"), label + " press " + data::ValueText(b) + " is not valid (expected the path of a button object, such as \"MainUI/Button\")");
                ok = false;
            } else {
                event.press = b.get<std::string>();
            }
        }
        // A faulty event is left out but the loop goes on, so that later events are checked too.
        if (ok) timeline.events.push_back(std::move(event));
    }
    // All or nothing: one fault drops the whole timeline, so playback does not run with events or
    // frame runs left out.
    if (_faults.size() > before) return std::nullopt;
    return timeline;
}

std::optional<InputTimeline> InputTimeline::Load(const std::string& _path, std::vector<SceneFault>& _faults) {
    std::string text;
    std::string error;
    if (!ReadTextFile(_path, text, error, data::kMaxJsonBytes)) {
        _faults.push_back({_path, 0, error});
        return std::nullopt;
    }
    return Parse(text, _path, _faults);
}

std::optional<float> InputTimeline::FrameDuration(uint64_t _index) const {
    // Finds the first run that ends after _index. With ends 3 and 5, index 2 falls in the first
    // run, 3 in the second, and 5 is past the recording and gives nullopt. Parse refuses empty
    // runs, so the ends strictly increase, as the search needs.
    auto it = std::upper_bound(frameRunEnds.begin(), frameRunEnds.end(), _index);
    if (it == frameRunEnds.end()) return std::nullopt;
    return frameRunSeconds[size_t(it - frameRunEnds.begin())];
}

std::vector<SceneFault> InputTimeline::Check(const Scene& _scene) const {
    std::vector<SceneFault> faults;
    bool joystickChecked = false;
    for (const TimelineEvent& e : events) {
        if (e.joystick && !joystickChecked) {
            // Set whether or not a joystick is found, so the scene is searched once and a missing
            // one is reported at the first joystick event alone.
            joystickChecked = true;
            if (!_scene.FindObjectOfType<VirtualJoystick>(true))
                faults.push_back({fileName, e.line, "the scene has no VirtualJoystick for the joystick events (expected a scene with a joystick)"});
        }
        // Joystick and screen events stop here: Parse allows one kind per event and refuses an
        // empty path, so an empty press means another kind.
        if (e.press.empty()) continue;
        GameObject* o = _scene.FindByPath(e.press);
        if (!o) {
            faults.push_back({fileName, e.line, "press " + Quote(e.press) + " names no object of the scene (expected the path of a button object)"});
        } else if (!o->GetComponent<Button>()) {
            faults.push_back({fileName, e.line, "press " + Quote(e.press) + " names an object without a Button (expected a button object)"});
        }
    }
    return faults;
}

void InputTimeline::Apply(Scene& _scene, std::vector<std::string>& _problems) {
    // Frame times added up can land just short of an event: at 2.9999995 s the slack still lets an
    // event at 3 s through instead of leaving it for the next frame.
    const double now = _scene.GetTime().time + kDueSlack;
    // next lasts between calls, so each event is performed once. After a long frame several may be
    // due, and they run in file order.
    for (; next < events.size() && events[next].time <= now; ++next) {
        const TimelineEvent& e = events[next];
        if (e.joystick) {
            // Only remembered here and passed on after the loop. If two joystick events are due in
            // one call the later one wins, and presses due in the same call come before the new
            // direction.
            joystick = e.joystick;
            continue;
        }
        if (e.screen) {
            _scene.System<ScreenUi>().SetScreenSize(*e.screen);
            continue;
        }
        std::string where = fileName + ":" + std::to_string(e.line) + ": press " + Quote(e.press) + " at " +
                            std::to_string(e.time) + " s: ";
        // Looked up at the moment of the press, not beforehand, since the scene may have changed
        // since Check or through an earlier press.
        GameObject* o = _scene.FindByPath(e.press);
        Button* button = o ? o->GetComponent<Button>() : nullptr;
        // A press that fails is reported and not tried again, because next moves past it either
        // way.
        if (!o) {
            _problems.push_back(where + "no object has that path now");
        } else if (!button) {
            _problems.push_back(where + "the object has no Button");
        } else if (!button->Press()) {
            _problems.push_back(where + "the button did nothing (inactive, not interactable, or its operation has no target)");
        }
    }
    // Nothing touches the stick until the first joystick event. From then on the direction is set
    // again on each call, which holds it until another event replaces it; [0, 0] is held like any
    // other direction.
    if (!joystick) return;
    if (VirtualJoystick* stick = _scene.FindObjectOfType<VirtualJoystick>(true)) {
        stick->SetDirection(*joystick);
    } else if (!missingJoystickReported) {
        // Keeps the message from repeating on each call. The search itself goes on, so a joystick
        // that turns up later still receives the held direction.
        missingJoystickReported = true;
        _problems.push_back(fileName + ": the scene has no VirtualJoystick now; joystick events do nothing");
    }
}

}  // namespace orchard
