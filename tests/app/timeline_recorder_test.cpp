/*
 * Checks that a recorder turns stick changes and panel presses into text that the timeline parser
 * restores without loss. Each pass keeps one order: the stick is set, BeforeFrame samples it, a
 * press may be added, and only then does the scene run the frame. Events therefore carry the time
 * at which their frame begins.
 */
#include "app/timeline_recorder.h"

#include <gtest/gtest.h>

#include "platform/input/input_timeline.h"
#include "platform/scene/scene.h"
#include "platform/ui/virtual_joystick.h"

namespace orchard::test {
namespace {

// What the recorder writes reads back as the very same timeline: every time
// and every stick value to the bit, so that a replay applies them to the same frames.
TEST(TimelineRecorderTest, WritesATimelineThatReadsBackExactly) {
    Scene scene;
    VirtualJoystick& stick = scene.CreateObject("Joystick").AddComponent<VirtualJoystick>();
    scene.RunPendingStartups();
    TimelineRecorder recorder;
    // The second value repeats the first and must add no event. Fractions such as 1/3 have no
    // exact binary form, so text with too few digits would read back changed.
    const Vec2 values[] = {{0.1f, -0.2f}, {0.1f, -0.2f}, {1.0f / 3.0f, -2.0f / 3.0f}, {-0.707f, 0.707f}, {0, 0},
                           {0.70710677f, 0.70710677f}, {0, 0}};
    std::vector<std::pair<double, Vec2>> expected;
    double pressedAt = -1.0;
    for (size_t i = 0; i < std::size(values); ++i) {
        stick.SetDirection(values[i]);
        recorder.BeforeFrame(scene, 1.0f / 60.0f);
        // Only changes are written; the first frame's rest is the joystick's own.
        if (i != 1) expected.push_back({scene.GetTime().time, stick.Direction()});
        if (i == 3) {
            pressedAt = scene.GetTime().time;
            // The quotes inside the path must survive both writing and parsing.
            recorder.Press(pressedAt, "MainUI/Panel \"A\"/Button");
        }
        scene.Frame(1.0f / 60.0f);
    }
    std::vector<SceneFault> faults;
    std::optional<InputTimeline> read = InputTimeline::Parse(recorder.Text(), "recorded.json", faults);
    ASSERT_TRUE(read) << (faults.empty() ? "" : faults[0].Text()) << "\n" << recorder.Text();
    // Seven values less one repeat give six stick events; the press makes seven.
    ASSERT_EQ(read->Events().size(), expected.size() + 1);
    // Counts stick events only, so the press in between does not shift the pairing with expected.
    size_t k = 0;
    for (const TimelineEvent& e : read->Events()) {
        if (!e.joystick) {
            EXPECT_EQ(e.press, "MainUI/Panel \"A\"/Button");
            EXPECT_EQ(e.time, pressedAt) << "the press is stamped with its frame's time";
            continue;
        }
        EXPECT_EQ(e.time, expected[k].first) << k;
        EXPECT_EQ(e.joystick->x, expected[k].second.x) << k;
        EXPECT_EQ(e.joystick->y, expected[k].second.y) << k;
        ++k;
    }
    EXPECT_EQ(k, expected.size());
}

TEST(TimelineRecorderTest, AnEmptyRecordingIsAValidTimelineAndAnUnwritableFileIsReported) {
    TimelineRecorder recorder;
    std::vector<SceneFault> faults;
    std::optional<InputTimeline> read = InputTimeline::Parse(recorder.Text(), "empty.json", faults);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->Events().empty());
    std::string error;
    // The folder is absent, so Write must return false and name the path in error.
    EXPECT_FALSE(recorder.Write("/nonexistent/folder/play.json", error));
    EXPECT_NE(error.find("cannot write /nonexistent/folder/play.json"), std::string::npos) << error;
}

}  // namespace
}  // namespace orchard::test
