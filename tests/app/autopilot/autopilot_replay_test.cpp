/*
 * Plays one autopilot game while recording its input, then feeds the recording to a second session
 * and compares the two games' snapshots. Both go through Play with the same length and seed, so
 * their snapshots fall at the same game times.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "game/player/stickman_controller.h"
#include "platform/data/builtin_scene.h"
#include "platform/data/state_dump.h"
#include "platform/replay/input_timeline.h"
#include "support/autopilot_session.h"
#include "tooling/autopilot/autopilot.h"

namespace orchard::test {
namespace {

std::string TempFile(const std::string& _name) {
    return ::testing::TempDir() + "autopilot_replay_" + _name;
}

// Plays _seconds and returns the snapshots taken every 20 s.
std::string Play(AutopilotSession& _run, double _seconds, uint64_t _seed) {
    StateDump dump(std::string(kBuiltinSceneFileName), _seed, 1.0f / 60.0f);
    // For 240 seconds this takes 12 snapshots, the last at 240 itself; the tiny slack keeps that
    // one even if the sum of steps rounds slightly high.
    for (double t = 20.0; t <= _seconds + 1e-9; t += 20.0) {
        _run.RunUntil(t);
        dump.Capture(_run.GetScene(), t);
    }
    return GameSnapshots(dump.Text());
}

// What the autopilot did, written by the recorder and replayed as --input, is the same game.
TEST(AutopilotReplayTest, TheRecordedJoystickAndPressesReplayTheSameGame) {
    const double seconds = 240.0;  // long enough for the first panel purchases
    AppOptions live = AutopilotSession::Options(3);
    live.recordPath = TempFile("record.json");
    AutopilotSession played(live);
    ASSERT_TRUE(played.Ok()) << played.Errors();
    const std::string original = Play(played, seconds, 3);
    std::vector<std::string> errors;
    // The recording has to be written out before it can be loaded below.
    ASSERT_TRUE(played.Session().WriteOutputs(errors)) << (errors.empty() ? "" : errors[0]);
    ASSERT_GT(played.Session().GetAutopilot()->presses, 0) << "the run must contain button presses";

    std::vector<SceneFault> faults;
    std::optional<InputTimeline> timeline = InputTimeline::Load(live.recordPath, faults);
    ASSERT_TRUE(timeline) << (faults.empty() ? "" : faults[0].Text());
    size_t presses = 0, sticks = 0;
    // The conditional picks which counter to raise: events with a joystick value count as sticks,
    // the rest as presses.
    for (const TimelineEvent& e : timeline->Events()) (e.joystick ? sticks : presses) += 1;
    EXPECT_EQ(presses, size_t(played.Session().GetAutopilot()->presses));
    EXPECT_GT(sticks, 10u);

    // Seed 3 again, because a different seed plays a different game whatever the input.
    AppOptions replay = AutopilotSession::Options(3, false);
    replay.inputPath = live.recordPath;
    AutopilotSession replayed(replay);
    ASSERT_TRUE(replayed.Ok()) << replayed.Errors();
    const std::string again = Play(replayed, seconds, 3);
    EXPECT_TRUE(replayed.Session().TakeInputProblems().empty());
    // Compared inside EXPECT_TRUE so that a mismatch prints this message rather than both long
    // texts.
    EXPECT_TRUE(original == again) << "the replay went another way";
}

}  // namespace
}  // namespace orchard::test
