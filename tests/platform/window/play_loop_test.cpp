#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "gl_test_context.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/png_file.h"
#include "platform/ui/canvas_draw_list.h"
#include "platform/window/play_loop.h"
#include "support/scene_fixture.h"

namespace orchard::test {
namespace {

void PushWindowEvent(Window& _window, Uint8 _what) {
    (void)_window;
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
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

    PushWindowEvent(*ctx->window, SDL_WINDOWEVENT_FOCUS_LOST);
    ASSERT_TRUE(loop.Step(0.1f));
    EXPECT_TRUE(loop.Paused());
    EXPECT_NEAR(scene->GetTime().time, 0.1, 1e-6);  // the game waits

    PushWindowEvent(*ctx->window, SDL_WINDOWEVENT_FOCUS_GAINED);
    ASSERT_TRUE(loop.Step(0.1f));
    EXPECT_FALSE(loop.Paused());
    EXPECT_NEAR(scene->GetTime().time, 0.2, 1e-6);
}

// A page hidden in the browser gets no frames at all, so it goes and comes back
// between two of them: the time away is no game time, whichever way the
// window went (hidden, unfocused, minimised).
TEST_F(PlayLoopTest, TimeAwayBetweenTwoFramesIsNotPlayed) {
    const Uint8 away[][2] = {{SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN},
                             {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED},
                             {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED}};
    PlayLoop loop(*scene, *ctx->window, *ctx->renderer);
    ASSERT_TRUE(loop.Step());
    SDL_Delay(50);
    double before = scene->GetTime().time;
    ASSERT_TRUE(loop.Step());
    EXPECT_GT(scene->GetTime().time - before, 0.04) << "an ordinary frame plays the time it took";
    for (const auto& pair : away) {
        SDL_Delay(300);
        PushWindowEvent(*ctx->window, pair[0]);
        PushWindowEvent(*ctx->window, pair[1]);
        before = scene->GetTime().time;
        ASSERT_TRUE(loop.Step());
        EXPECT_FALSE(loop.Paused());
        EXPECT_NEAR(scene->GetTime().time - before, 1.0 / 60.0, 1e-6) << "after window event " << int(pair[0]);
    }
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
