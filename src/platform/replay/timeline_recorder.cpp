#include "platform/replay/timeline_recorder.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/core/shortest_number.h"
#include "platform/data/text_file.h"
#include "platform/scene/scene.h"
#include "platform/ui/screen_ui.h"
#include "platform/ui/virtual_joystick.h"

namespace orchard {

namespace {
// The shortest decimal that reads back as the same double.
std::string Number(double _v) { return ShortestNumber(_v); }

// A decimal that reads back (as a double, then narrowed, as the timeline reader
// does) as exactly the same float.
std::string Number(float _v) {
    std::string text = ShortestNumber(_v);
    if (static_cast<float>(std::strtod(text.c_str(), nullptr)) == _v) return text;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.9g", double(_v));
    return buffer;
}
}  // namespace

void TimelineRecorder::BeforeFrame(const Scene& _scene, float _dt) {
    // The scene plays a frame of no duration for these and clamps long ones
    // far below this; what the file holds stays valid JSON and in range.
    if (!(_dt >= 0.0f)) _dt = 0.0f;
    _dt = std::min(_dt, 1e6f);
    ++frames;
    if (!frameRuns.empty() && frameRuns.back().seconds == _dt) {
        ++frameRuns.back().count;
    } else {
        frameRuns.push_back({1, _dt});
    }
    if (const ScreenUi* ui = _scene.FindSystem<ScreenUi>(); ui && ui->ScreenSizeSet() && ui->ScreenSize() != screen) {
        screen = ui->ScreenSize();
        Event e;
        e.time = _scene.GetTime().time;
        e.screen = screen;
        events.push_back(std::move(e));
    }
    const VirtualJoystick* stick = _scene.FindObjectOfType<VirtualJoystick>(true);
    if (!stick || stick->Direction() == held) return;
    held = stick->Direction();
    Event e;
    e.time = _scene.GetTime().time;
    e.joystick = held;
    events.push_back(std::move(e));
}

void TimelineRecorder::Press(double _time, const std::string& _path) {
    Event e;
    e.time = _time;
    e.press = _path;
    events.push_back(std::move(e));
}

std::string TimelineRecorder::Text() const {
    std::string out = "{\"events\": [";
    for (size_t i = 0; i < events.size(); ++i) {
        const Event& e = events[i];
        out += i ? ",\n  " : "\n  ";
        out += "{\"t\": " + Number(e.time);
        if (e.joystick) {
            out += ", \"joystick\": [" + Number(e.joystick->x) + ", " + Number(e.joystick->y) + "]}";
        } else if (e.screen) {
            out += ", \"screen\": [" + Number(e.screen->x) + ", " + Number(e.screen->y) + "]}";
        } else {
            out += ", \"press\": " + nlohmann::json(e.press).dump() + "}";
        }
    }
    out += events.empty() ? "]" : "\n]";
    if (!frameRuns.empty()) {
        out += ",\n\"frames\": [";
        for (size_t i = 0; i < frameRuns.size(); ++i) {
            out += i ? ",\n  " : "\n  ";
            out += '[';
            out += std::to_string(frameRuns[i].count);
            out += ", ";
            out += Number(frameRuns[i].seconds);
            out += ']';
        }
        out += "\n]";
    }
    out += "}\n";
    return out;
}

bool TimelineRecorder::Write(const std::string& _path, std::string& _error) const {
    return WriteTextFile(_path, Text(), _error);
}

}  // namespace orchard
