/*
 * Tests that input events come out of a queue on the right frame and that a recorded session can
 * be played again. Drive feeds a source to the scene's ScreenUi, steps one frame and notes the
 * joystick's direction. The replay test runs it first through an InputRecorder wrapped around a
 * live queue, then on a second scene with a queue filled from the recorder's log, and expects
 * equal directions.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/input/input_queue.h"
#include "platform/input/input_recorder.h"
#include "platform/ui/canvas.h"
#include "platform/ui/screen_ui.h"
#include "platform/ui/virtual_joystick.h"
#include "support/scene_fixture.h"

namespace orchard::test {
namespace {

TEST(InputQueue, DeliversEachEventBeforeItsFrameInOrder) {
    InputQueue q;
    q.Push(3, InputEvent::KeyDown(Key::W));
    q.Push(1, InputEvent::PointerDown({1, 1}));
    q.Push(3, InputEvent::KeyUp(Key::W));
    q.Push(1, InputEvent::PointerUp({1, 1}));
    std::vector<InputEvent> out;
    q.Collect(0, out);
    EXPECT_TRUE(out.empty());
    // Asking for frame 2 also hands over what was pushed for frame 1, while the two events of
    // frame 3 stay queued.
    q.Collect(2, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], InputEvent::PointerDown({1, 1})) << "same frame keeps the order of pushing";
    EXPECT_EQ(out[1], InputEvent::PointerUp({1, 1}));
    out.clear();
    q.Push(2, InputEvent::KeyDown(Key::A));  // late: its frame has gone by
    q.Collect(3, out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0], InputEvent::KeyDown(Key::A)) << "a late event comes first, not never";
    EXPECT_EQ(out[1], InputEvent::KeyDown(Key::W));
    EXPECT_EQ(out[2], InputEvent::KeyUp(Key::W));
    EXPECT_EQ(q.Pending(), 0u);
}

class RecordAndReplay : public SceneFixture {};

// Drives a joystick from a source frame by frame; returns its direction after each frame.
std::vector<Vec2> Drive(Scene& _scene, InputSource& _source, int _frames) {
    std::vector<Vec2> directions;
    ScreenUi& ui = _scene.System<ScreenUi>();
    for (int i = 0; i < _frames; ++i) {
        // The feed comes before the step, so an event pushed for frame n already shows in entry n
        // of the result.
        ui.Feed(_source);
        _scene.Frame(1.0f / 60.0f);
        directions.push_back(_scene.FindObjectOfType<VirtualJoystick>()->Direction());
    }
    return directions;
}

TEST_F(RecordAndReplay, ARecordedLogReplaysTheSameDirections) {
    // Both scenes are built by the same steps, since the replay can match only if layout and
    // screen size are equal. Start-ups run here so the joystick is ready before the first feed.
    auto build = [](Scene& _s) {
        GameObject& canvas = _s.CreateObject("MainUI");
        canvas.AddComponent<Canvas>();
        _s.CreateObject("Joystick", &canvas).AddComponent<VirtualJoystick>();
        _s.System<ScreenUi>().SetScreenSize({1080, 1920});
        _s.RunPendingStartups();
    };
    build(*scene);
    InputQueue live;
    live.Push(2, InputEvent::PointerDown({540, 960}, 4));
    live.Push(3, InputEvent::PointerMove({600, 960}, 4));
    live.Push(5, InputEvent::PointerMove({540, 800}, 4));
    live.Push(5, InputEvent::KeyDown(Key::D));
    live.Push(7, InputEvent::PointerUp({540, 800}, 4));
    live.Push(9, InputEvent::KeyUp(Key::D));
    InputRecorder recorder(live);
    std::vector<Vec2> first = Drive(*scene, recorder, 12);
    ASSERT_EQ(recorder.Log().size(), 6u);
    // Entry 2 is the first of the two events of frame 5, the pointer move.
    EXPECT_EQ(recorder.Log()[2].frame, 5u);

    // Directions change on the frames the script says.
    EXPECT_EQ(first[1], Vec2(0, 0));
    // The finger is 60 pixels right of where it went down. In frame 5 it is 160 pixels above that
    // point, which is past the radius, so the direction is cut to length 1; screen y falls while
    // direction y is positive.
    EXPECT_NEAR(first[3].x, 0.4f, 1e-5f);
    EXPECT_EQ(first[5], Vec2(0, 1)) << "dragged beyond the radius; the finger wins over the key";
    EXPECT_EQ(first[7], Vec2(1, 0)) << "finger up: the held key steers";
    EXPECT_EQ(first[9], Vec2(0, 0));

    Scene replay;
    build(replay);
    InputQueue script;
    for (const TimedInputEvent& e : recorder.Log()) script.Push(e);
    EXPECT_EQ(Drive(replay, script, 12), first);
}

}  // namespace
}  // namespace orchard::test
