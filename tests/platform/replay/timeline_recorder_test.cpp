#include "platform/replay/timeline_recorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/replay/input_timeline.h"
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
    const Vec2 values[] = {{0.1f, -0.2f}, {0.1f, -0.2f}, {1.0f / 3.0f, -2.0f / 3.0f}, {-0.707f, 0.707f}, {0, 0},
                           {0.70710677f, 0.70710677f}, {0, 0}};
    // Frames measured by a window: runs of equal ones, a long one, a clock gone wrong.
    const float dts[] = {1.0f / 60.0f, 1.0f / 60.0f, 0.0213f, 2.5f, std::numeric_limits<float>::quiet_NaN(), 1.0f / 60.0f, 0.0171f};
    static_assert(std::size(dts) == std::size(values));
    std::vector<std::pair<double, Vec2>> expected;
    double pressedAt = -1.0;
    for (size_t i = 0; i < std::size(values); ++i) {
        stick.SetDirection(values[i]);
        recorder.BeforeFrame(scene, dts[i]);
        // Only changes are written; the first frame's rest is the joystick's own.
        if (i != 1) expected.push_back({scene.GetTime().time, stick.Direction()});
        if (i == 3) {
            pressedAt = scene.GetTime().time;
            recorder.Press(pressedAt, "MainUI/Panel \"A\"/Button");
        }
        scene.Frame(dts[i]);
    }
    std::vector<SceneFault> faults;
    std::optional<InputTimeline> read = InputTimeline::Parse(recorder.Text(), "recorded.json", faults);
    ASSERT_TRUE(read) << (faults.empty() ? "" : faults[0].Text()) << "\n" << recorder.Text();
    ASSERT_EQ(read->Events().size(), expected.size() + 1);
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
    // Every frame's duration, to the bit; a NaN frame stays a frame of no duration.
    ASSERT_EQ(read->RecordedFrames(), std::size(dts));
    for (size_t i = 0; i < std::size(dts); ++i)
        EXPECT_EQ(*read->FrameDuration(i), std::isnan(dts[i]) ? 0.0f : dts[i]) << i;
}

TEST(TimelineRecorderTest, AnEmptyRecordingIsAValidTimelineAndAnUnwritableFileIsReported) {
    TimelineRecorder recorder;
    std::vector<SceneFault> faults;
    std::optional<InputTimeline> read = InputTimeline::Parse(recorder.Text(), "empty.json", faults);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->Events().empty());
    std::string error;
    EXPECT_FALSE(recorder.Write("/nonexistent/folder/play.json", error));
    EXPECT_NE(error.find("cannot write /nonexistent/folder/play.json"), std::string::npos) << error;
}

}  // namespace
}  // namespace orchard::test
