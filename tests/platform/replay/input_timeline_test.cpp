#include "platform/replay/input_timeline.h"

#include <gtest/gtest.h>

#include "platform/data/scene_loader.h"
#include "platform/platform_components.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/screen_ui.h"
#include "platform/ui/virtual_joystick.h"

namespace orchard::test {
namespace {

// A target for buttons: "PressCounter.Count" adds one.
class PressCounter : public Behaviour {
public:
    void Fields(FieldVisitor& _v) override { _v.State("presses", presses); }
    void Count() { ++presses; }
    int32_t presses = 0;
};

void RegisterTimelineTestComponents() {
    static bool done = [] {
        ComponentRegistry& r = ComponentRegistry::Global();
        RegisterPlatformComponents(r);
        r.Add<PressCounter>("PressCounter");
        r.AddOperation("PressCounter", "Count", &PressCounter::Count);
        return true;
    }();
    (void)done;
}

struct TimelineFault {
    const char* name;
    const char* text;
    int line;
    const char* message;
};

const TimelineFault kFaults[] = {
    {"BrokenJson", "{\n  \"events\": [\n    {\"t\": 0, \"joystick\": [0, 1]},\n  ]\n}", 4, "broken JSON"},
    {"NoEvents", "{\n  \"event\": []\n}", 1, "an object without \"events\""},
    {"EventsNotAList", "{\n  \"events\": {}\n}", 2, "events is an object (expected an array of events)"},
    {"UnknownTopKey", "{\n  \"events\": [],\n  \"speed\": 2\n}", 3, "unknown key \"speed\" (expected \"events\" and optionally \"frames\")"},
    {"NoTime", "{ \"events\": [\n  {\"joystick\": [0, 1]}\n] }", 2, "event 0 has no time"},
    {"NegativeTime", "{ \"events\": [\n  {\"t\": 0, \"joystick\": [0, 1]},\n  {\"t\": -1, \"joystick\": [0, 0]}\n] }", 3,
     "event 1 time -1 is not valid (expected seconds of game time, 0 or more)"},
    {"TimeNotANumber", "{ \"events\": [\n  {\"t\": \"soon\", \"press\": \"A\"}\n] }", 2, "event 0 time \"soon\" is not valid"},
    {"BothKinds", "{ \"events\": [\n  {\"t\": 0, \"joystick\": [0, 1], \"press\": \"A\"}\n] }", 2,
     "event 0 has more than one of \"joystick\", \"press\" and \"screen\" (expected one of them)"},
    {"NeitherKind", "{ \"events\": [\n  {\"t\": 0}\n] }", 2, "event 0 has neither \"joystick\" nor \"press\""},
    {"JoystickOutOfRange", "{ \"events\": [\n  {\"t\": 0, \"joystick\": [2, 0]}\n] }", 2,
     "event 0 joystick [2,0] is not valid (expected [x, y] with each from -1 to 1"},
    {"JoystickOfThreeNumbers", "{ \"events\": [\n  {\"t\": 0, \"joystick\": [0, 1, 0]}\n] }", 2, "joystick [0,1,0] is not valid"},
    {"EmptyPress", "{ \"events\": [\n  {\"t\": 0, \"press\": \"\"}\n] }", 2, "event 0 press \"\" is not valid"},
    {"ScreenOfNoWidth", "{ \"events\": [\n  {\"t\": 0, \"screen\": [0, 960]}\n] }", 2,
     "event 0 screen [0,960] is not valid (expected [width, height] in pixels"},
    {"FramesNotAList", "{ \"events\": [],\n  \"frames\": {}\n}", 2, "frames is an object (expected an array of [count, seconds] runs"},
    {"FrameRunOfNone", "{ \"events\": [],\n  \"frames\": [[2, 0.1],\n    [0, 0.1]]\n}", 3, "frame run 1 [0,0.1] is not valid"},
    {"FrameRunNegative", "{ \"events\": [],\n  \"frames\": [[3, -0.5]]\n}", 2, "frame run 0 [3,-0.5] is not valid"},
    {"FrameRunCountNotWhole", "{ \"events\": [],\n  \"frames\": [[1.5, 0.1]]\n}", 2, "frame run 0 [1.5,0.1] is not valid"},
    {"UnknownEventKey", "{ \"events\": [\n  {\"t\": 0, \"press\": \"A\",\n   \"hold\": 2}\n] }", 3,
     "unknown key \"hold\" in event 0"},
    {"TimeOutOfOrder", "{ \"events\": [\n  {\"t\": 2.5, \"joystick\": [0, 1]},\n  {\"t\": 2.5, \"press\": \"A\"},\n  {\"t\": 1.5, \"press\": \"A\"}\n] }", 4,
     "event 2 time 1.5 comes before the previous event's 2.5 (expected events in time order)"},
    {"JoystickOfStrings", "{ \"events\": [\n  {\"t\": 0, \"joystick\": [\"left\", \"up\"]}\n] }", 2,
     "event 0 joystick [\"left\",\"up\"] is not valid"},
    {"PressOfANumber", "{ \"events\": [\n  {\"t\": 0, \"press\": 3}\n] }", 2, "event 0 press 3 is not valid"},
    {"TheWholeFileIsAnArray", "[\n  {\"t\": 0, \"press\": \"A\"}\n]", 1, "the input timeline is an array"},
};

class TimelineFaultTest : public ::testing::TestWithParam<TimelineFault> {};

TEST_P(TimelineFaultTest, ReportsTheFaultWithItsLine) {
    const TimelineFault& c = GetParam();
    std::vector<SceneFault> faults;
    EXPECT_FALSE(InputTimeline::Parse(c.text, "walk.json", faults).has_value());
    ASSERT_EQ(faults.size(), 1u) << (faults.empty() ? "" : faults[0].Text() + " ...");
    EXPECT_EQ(faults[0].line, c.line) << faults[0].Text();
    EXPECT_NE(faults[0].message.find(c.message), std::string::npos) << faults[0].Text();
    EXPECT_EQ(faults[0].file, "walk.json");
}

INSTANTIATE_TEST_SUITE_P(BadTimelines, TimelineFaultTest, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<TimelineFault>& _i) { return std::string(_i.param.name); });

// A recorded session's frame durations and window size replay as recorded.
TEST(InputTimelineFramesTest, FramesAndTheScreenSizeReplayAsRecorded) {
    std::vector<SceneFault> faults;
    std::optional<InputTimeline> t = InputTimeline::Parse(
        R"({"events": [{"t": 0, "screen": [540, 960]}], "frames": [[2, 0.05], [1, 0.5], [1, 0.016666668]]})", "w.json", faults);
    ASSERT_TRUE(t) << (faults.empty() ? "" : faults[0].Text());
    EXPECT_EQ(t->RecordedFrames(), 4u);
    const std::optional<float> expected[] = {0.05f, 0.05f, 0.5f, 0.016666668f, std::nullopt};
    for (uint64_t k = 0; k < std::size(expected); ++k) EXPECT_EQ(t->FrameDuration(k), expected[k]) << k;
    Scene scene;
    std::vector<std::string> problems;
    t->Apply(scene, problems);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(scene.System<ScreenUi>().ScreenSize(), (Vec2{540, 960}));
}

class InputTimelineTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTimelineTestComponents();
        SceneLoadResult r = LoadScene(R"({
  "objects": [
    { "name": "Player", "components": [ { "type": "PressCounter" } ] },
    { "name": "UI", "children": [
      { "name": "Joystick", "components": [ { "type": "VirtualJoystick" } ] },
      { "name": "Speed", "components": [ { "type": "Button", "target": "Player", "component": "PressCounter", "operation": "Count" } ] },
      { "name": "Label" }
    ] }
  ]
})",
                                      "ui.json");
        for (const SceneFault& f : r.faults) ADD_FAILURE() << f.Text();
        scene = std::move(r.scene);
        ASSERT_TRUE(scene);
        stick = scene->FindObjectOfType<VirtualJoystick>();
        counter = scene->FindByPath("Player")->GetComponent<PressCounter>();
    }

    InputTimeline Parse(const char* _text) {
        std::vector<SceneFault> faults;
        std::optional<InputTimeline> t = InputTimeline::Parse(_text, "walk.json", faults);
        for (const SceneFault& f : faults) ADD_FAILURE() << f.Text();
        return t ? *t : InputTimeline{};
    }

    // One frame as the app runs it: scripted input first.
    void Frame(InputTimeline& _t) {
        _t.Apply(*scene, problems);
        scene->Frame(1.0f / 60.0f);
    }

    std::unique_ptr<Scene> scene;
    VirtualJoystick* stick = nullptr;
    PressCounter* counter = nullptr;
    std::vector<std::string> problems;
};

TEST_F(InputTimelineTest, AJoystickValueHoldsUntilTheNextOneAndIsWrittenEveryFrame) {
    InputTimeline t = Parse(R"({"events": [
        {"t": 0.0, "joystick": [0, 1]},
        {"t": 0.5, "joystick": [1, 0]},
        {"t": 1.0, "joystick": [0, 0]}
    ]})");
    ASSERT_EQ(t.Events().size(), 3u);
    std::vector<Vec2> seen;
    for (int i = 0; i < 75; ++i) {
        Frame(t);
        seen.push_back(stick->Direction());
        stick->SetDirection({0, -1});  // a touch in between is overwritten by the held value
    }
    // Before frame k runs, the game time is (k - 1) / 60.
    EXPECT_EQ(seen[0], (Vec2{0, 1}));
    EXPECT_EQ(seen[29], (Vec2{0, 1}));
    EXPECT_EQ(seen[30], (Vec2{1, 0})) << "frame 31 starts at 0.5 s";
    EXPECT_EQ(seen[59], (Vec2{1, 0}));
    EXPECT_EQ(seen[60], (Vec2{0, 0}));
    EXPECT_EQ(seen[74], (Vec2{0, 0}));
    EXPECT_TRUE(problems.empty());
}

TEST_F(InputTimelineTest, APressRunsTheButtonsOperationOnceAtItsTime) {
    InputTimeline t = Parse(R"({"events": [ {"t": 0.25, "press": "UI/Speed"}, {"t": 0.25, "press": "UI/Speed"}, {"t": 1, "press": "UI/Speed"} ]})");
    EXPECT_TRUE(t.Check(*scene).empty());
    for (int i = 0; i < 15; ++i) Frame(t);
    EXPECT_EQ(counter->presses, 0);
    Frame(t);
    EXPECT_EQ(counter->presses, 2) << "two presses of the same time run before the same frame";
    for (int i = 0; i < 60; ++i) Frame(t);
    EXPECT_EQ(counter->presses, 3);
    EXPECT_TRUE(problems.empty());
}

TEST_F(InputTimelineTest, PathsAreCheckedAgainstTheSceneBeforeTheRun) {
    InputTimeline t = Parse(R"({"events": [
        {"t": 0, "press": "UI/Sped"},
        {"t": 1, "press": "UI/Label"},
        {"t": 2, "press": "UI/Speed"}
    ]})");
    std::vector<SceneFault> faults = t.Check(*scene);
    ASSERT_EQ(faults.size(), 2u);
    EXPECT_EQ(faults[0].Text(), "walk.json:2: press \"UI/Sped\" names no object of the scene (expected the path of a button object)");
    EXPECT_EQ(faults[1].Text(), "walk.json:3: press \"UI/Label\" names an object without a Button (expected a button object)");

    SceneLoadResult bare = LoadScene(R"({ "objects": [ { "name": "A" } ] })", "bare.json");
    ASSERT_TRUE(bare.Ok());
    InputTimeline steer = Parse("{\"events\": [\n {\"t\": 0, \"joystick\": [0, 1]}\n]}");
    faults = steer.Check(*bare.scene);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].line, 2);
    EXPECT_NE(faults[0].message.find("no VirtualJoystick"), std::string::npos);
}

TEST_F(InputTimelineTest, APressThatDoesNothingAtRunTimeIsDescribedAndTheRunGoesOn) {
    InputTimeline t = Parse(R"({"events": [ {"t": 0, "press": "UI/Speed"}, {"t": 0.5, "press": "UI/Speed"} ]})");
    scene->FindByPath("UI/Speed")->GetComponent<Button>()->interactable = false;
    Frame(t);
    scene->Remove(*scene->FindByPath("UI/Speed"));
    for (int i = 0; i < 40; ++i) Frame(t);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].rfind("walk.json:1: press \"UI/Speed\" at 0", 0), 0u) << problems[0];
    EXPECT_NE(problems[0].find("the button did nothing"), std::string::npos);
    EXPECT_NE(problems[1].find("no object has that path now"), std::string::npos);
    EXPECT_EQ(counter->presses, 0);
}

}  // namespace
}  // namespace orchard::test
