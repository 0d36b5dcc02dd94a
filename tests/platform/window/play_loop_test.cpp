#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "gl_test_context.h"
#include "platform/render/camera.h"
#include "platform/render/canvas_draw_list.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/png_file.h"
#include "platform/scene/component_registry.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/screen_ui.h"
#include "platform/ui/ui_image.h"
#include "platform/window/play_loop.h"
#include "support/scene_fixture.h"

namespace orchard::test {
namespace {

void PushWindowEvent(Window& _window, Uint8 _what, uint32_t _otherWindow = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = _otherWindow ? _otherWindow : _window.Id();
    e.window.event = _what;
    SDL_PushEvent(&e);
}

void PushKey(SDL_Keycode _key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = _key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(_key);
    e.key.state = SDL_PRESSED;
    SDL_PushEvent(&e);
}

// The game side of a button: counts its presses.
class LoopPressCounter : public Component {
public:
    void Count() { ++count; }
    int count = 0;
};

const bool kRegistered = [] {
    ComponentRegistry::Global().Add<LoopPressCounter>("LoopPressCounter");
    ComponentRegistry::Global().AddOperation<LoopPressCounter>("LoopPressCounter", "Count", &LoopPressCounter::Count);
    return true;
}();

class PlayLoopTest : public SceneFixture {
protected:
    void SetUp() override {
        GlTestContext& c = GlTestContext::Get(false);
        ASSERT_NE(c.renderer, nullptr) << c.error;
        ctx = &c;
        GameObject& cam = scene->CreateObject("Camera");
        cam.AddComponent<Camera>();
        scene->CreateObject("Box").AddComponent<MeshRenderer>().mesh = "box";
        Start();
    }
    GlTestContext* ctx = nullptr;
};

TEST_F(PlayLoopTest, StepsDrawsAndPausesWithoutFocus) {
    PlayLoop loop(*scene, *ctx->window, *ctx->renderer);
    ASSERT_TRUE(loop.Step(0.1f));
    EXPECT_NEAR(scene->GetTime().time, 0.1, 1e-6);
    EXPECT_GT(ctx->renderer->Stats().drawCalls, 1);
    EXPECT_EQ(ctx->renderer->TakeGlErrors(), "");

    // A window closed before this one may leave its events behind: they are not this window's.
    PushWindowEvent(*ctx->window, SDL_WINDOWEVENT_FOCUS_LOST, ctx->window->Id() + 1000);
    ASSERT_TRUE(loop.Step(0.1f));
    EXPECT_FALSE(loop.Paused());
    EXPECT_NEAR(scene->GetTime().time, 0.2, 1e-6);

    PushWindowEvent(*ctx->window, SDL_WINDOWEVENT_FOCUS_LOST);
    ASSERT_TRUE(loop.Step(0.1f));
    EXPECT_TRUE(loop.Paused());
    EXPECT_FALSE(loop.Returned());
    EXPECT_NEAR(scene->GetTime().time, 0.2, 1e-6);  // the game waits

    PushWindowEvent(*ctx->window, SDL_WINDOWEVENT_FOCUS_GAINED);
    ASSERT_TRUE(loop.Step(0.1f));
    EXPECT_FALSE(loop.Paused());
    EXPECT_TRUE(loop.Returned());
    EXPECT_NEAR(scene->GetTime().time, 0.3, 1e-6);
    // Focus given without being lost (a window opening) is no return.
    PushWindowEvent(*ctx->window, SDL_WINDOWEVENT_FOCUS_GAINED);
    ASSERT_TRUE(loop.Step(0.1f));
    EXPECT_FALSE(loop.Returned());
}

// A page hidden in the browser gets no frames at all, so it goes and comes back
// between two of them: the time away is no game time, whichever way the
// window went (hidden, unfocused, minimised).
TEST_F(PlayLoopTest, TimeAwayBetweenTwoFramesIsNotPlayed) {
    const Uint8 away[][2] = {{SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN},
                             {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED},
                             {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED}};
    PlayLoop loop(*scene, *ctx->window, *ctx->renderer);
    PushWindowEvent(*ctx->window, SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindowEvent(*ctx->window, SDL_WINDOWEVENT_FOCUS_GAINED);
    ASSERT_TRUE(loop.Step());
    EXPECT_FALSE(loop.Returned()) << "nothing was played yet: a window opening is no return";
    SDL_Delay(50);
    double before = scene->GetTime().time;
    ASSERT_TRUE(loop.Step());
    EXPECT_GT(scene->GetTime().time - before, 0.04) << "an ordinary frame plays the time it took";
    EXPECT_FALSE(loop.Returned());
    for (const auto& pair : away) {
        SDL_Delay(300);
        PushWindowEvent(*ctx->window, pair[0]);
        PushWindowEvent(*ctx->window, pair[1]);
        before = scene->GetTime().time;
        ASSERT_TRUE(loop.Step());
        EXPECT_FALSE(loop.Paused());
        EXPECT_TRUE(loop.Returned()) << "after window event " << int(pair[0]);
        EXPECT_NEAR(scene->GetTime().time - before, 1.0 / 60.0, 1e-6) << "after window event " << int(pair[0]);
    }
}

// Held (a pause panel open), the loop still feeds the UI and draws, but no
// game time passes and the held passes are not counted as played frames. A
// button that holds the loop from the after-input hook holds its own pass.
TEST_F(PlayLoopTest, HeldTheButtonsWorkButNoGameTimePasses) {
    ASSERT_TRUE(kRegistered);
    GameObject& canvas = scene->CreateObject("MainUI");
    canvas.AddComponent<Canvas>();
    GameObject& pause = scene->CreateObject("Pause", &canvas);
    pause.AddComponent<RectTransform>().size = {400, 400};
    pause.AddComponent<UiImage>();
    LoopPressCounter& counter = scene->CreateObject("Panel").AddComponent<LoopPressCounter>();
    Button& button = pause.AddComponent<Button>();
    button.target = Ref<GameObject>(&counter.Owner());
    button.component = "LoopPressCounter";
    button.operation = "Count";
    Start();

    PlayLoop loop(*scene, *ctx->window, *ctx->renderer);
    loop.SetAfterInput([&] { loop.SetHeld(counter.count % 2 == 1); });  // each press holds or lets go
    ASSERT_TRUE(loop.Step());
    ASSERT_TRUE(loop.Step());
    const double before = scene->GetTime().time;
    const uint64_t played = loop.FramesRun();
    EXPECT_EQ(played, 1u) << "the first frame's time is a guess";
    Vec2 centre;
    ASSERT_TRUE(scene->System<ScreenUi>().ScreenCentre(pause, centre));
    auto tap = [&] {
        loop.LiveInput().Push(scene->FrameCount(), InputEvent::PointerDown(centre));
        loop.LiveInput().Push(scene->FrameCount(), InputEvent::PointerUp(centre));
    };

    tap();
    ASSERT_TRUE(loop.Step());
    EXPECT_EQ(counter.count, 1);
    EXPECT_TRUE(loop.Held());
    EXPECT_EQ(scene->GetTime().time, before) << "the pass of the press is held already";
    for (int i = 0; i < 3; ++i) {
        SDL_Delay(100);
        ASSERT_TRUE(loop.Step());
    }
    EXPECT_EQ(scene->GetTime().time, before);
    EXPECT_EQ(loop.FramesRun(), played) << "held passes are not played frames";
    EXPECT_GT(ctx->renderer->Stats().drawCalls, 1) << "held passes are drawn";

    SDL_Delay(100);
    tap();  // the second press lets go
    ASSERT_TRUE(loop.Step());
    EXPECT_EQ(counter.count, 2);
    EXPECT_FALSE(loop.Held());
    EXPECT_NEAR(scene->GetTime().time - before, 1.0 / 60.0, 1e-6) << "the hold's length is not played";
    EXPECT_EQ(loop.FramesRun(), played);
    ASSERT_TRUE(loop.Step());
    EXPECT_EQ(loop.FramesRun(), played + 1);
}

TEST_F(PlayLoopTest, F3TogglesTheFrameTimeOverlay) {
    PlayLoop loop(*scene, *ctx->window, *ctx->renderer);
    ASSERT_TRUE(loop.Step(0.02f));
    size_t plain = loop.View().Ui().quads.size();
    PushKey(SDLK_F3);
    ASSERT_TRUE(loop.Step(0.02f));
    EXPECT_TRUE(loop.View().Overlay().Visible());
    // The panel, the graph's bars and the 60-frames line (text too when a font is found).
    EXPECT_GE(loop.View().Ui().quads.size(), plain + 4);
    if (const char* path = std::getenv("ORCHARD_OVERLAY_PNG")) {
        std::string err;
        FrameOverlayStats stats;
        stats.frames = &loop.Times();
        loop.View().Prepare(*scene, {540, 960}, &stats);
        EXPECT_TRUE(PngFile::Write(path, loop.View().Capture(*ctx->renderer, 0), &err)) << err;
    }
    PushKey(SDLK_F3);
    ASSERT_TRUE(loop.Step(0.02f));
    EXPECT_EQ(loop.View().Ui().quads.size(), plain);
}

TEST_F(PlayLoopTest, ClosingTheWindowEndsTheLoop) {
    PlayLoop loop(*scene, *ctx->window, *ctx->renderer);
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    EXPECT_FALSE(loop.Step(0.02f));
    EXPECT_TRUE(ctx->window->CloseRequested());
}

}  // namespace
}  // namespace orchard::test
