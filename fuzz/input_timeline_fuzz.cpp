// Reads arbitrary text as an --input timeline, checks it against a small scene
// with a joystick and a button, and plays it for a few frames. Crashes,
// sanitizer reports and broken promises of the parser (events out of time
// order, an event of none or several kinds, a joystick value outside -1..1,
// a screen without size, a negative or non-finite time, a timeline together
// with faults) stop the fuzzer.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz_support.h"
#include "platform/data/scene_loader.h"
#include "platform/replay/input_timeline.h"

namespace {

constexpr std::string_view kScene = R"({
  "objects": [
    { "name": "UI", "children": [
      { "name": "Joystick", "components": [ { "type": "VirtualJoystick" } ] },
      { "name": "Label", "components": [ { "type": "Text" } ] },
      { "name": "Button", "components": [ { "type": "Button" } ] }
    ] }
  ]
})";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _data, size_t _size) {
    using namespace orchard;
    using fuzz::Require;
    std::string_view text(reinterpret_cast<const char*>(_data), _size);
    std::vector<SceneFault> faults;
    std::optional<InputTimeline> timeline = InputTimeline::Parse(text, "fuzz.json", faults);
    Require(timeline.has_value() == faults.empty());
    for (const SceneFault& f : faults) Require(f.file == "fuzz.json" && f.line >= 0 && !f.message.empty());
    if (!timeline) return 0;
    const std::vector<TimelineEvent>& events = timeline->Events();
    for (size_t i = 0; i < events.size(); ++i) {
        const TimelineEvent& e = events[i];
        Require(std::isfinite(e.time) && e.time >= 0.0);
        Require(i == 0 || events[i - 1].time <= e.time);
        Require(int(e.joystick.has_value()) + int(!e.press.empty()) + int(e.screen.has_value()) == 1);
        if (e.joystick) Require(std::abs(e.joystick->x) <= 1.0f && std::abs(e.joystick->y) <= 1.0f);
        if (e.screen) Require(e.screen->x >= 1.0f && e.screen->y >= 1.0f);
        Require(e.line >= 1);
    }
    SceneLoadResult scene = LoadScene(kScene, "ui.json");
    Require(scene.Ok());
    std::vector<SceneFault> unmet = timeline->Check(*scene.scene);
    for (const SceneFault& f : unmet) Require(f.file == "fuzz.json" && f.line >= 1);
    std::vector<std::string> problems;
    for (int i = 0; i < 8; ++i) {
        timeline->Apply(*scene.scene, problems);
        scene.scene->Frame(0.25f);
    }
    return 0;
}
