#include "platform/window/play_loop.h"

#include <SDL.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/input/sdl_input_translator.h"
#include "platform/render/renderer.h"
#include "platform/scene/scene.h"
#include "platform/ui/screen_ui.h"
#include "platform/window/window.h"

namespace orchard {
namespace {

double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

struct PlayLoop::Translator {
    SdlInputTranslator sdl;
    std::vector<InputEvent> events;
    bool gameControllers = false;
};

PlayLoop::PlayLoop(Scene& _scene, Window& _window, Renderer& _renderer)
    : scene(&_scene), window(&_window), renderer(&_renderer), source(&live), translator(new Translator) {
    // Game pads need their subsystem; without one the keys and touch still work.
    translator->gameControllers = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (translator->gameControllers) translator->sdl.OpenConnectedControllers();
}

PlayLoop::~PlayLoop() {
    bool controllers = translator->gameControllers;
    delete translator;  // closes the pads before their subsystem goes
    if (controllers) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void PlayLoop::Run(uint64_t _maxFrames) {
    for (uint64_t n = 0; _maxFrames == 0 || n < _maxFrames; ++n)
        if (!Step()) break;
}

bool PlayLoop::Step(float _dt) {
    double now = Now();
    bool lastTickValid = lastTick >= 0.0 && !paused && !heldLast;
    float measured = lastTickValid ? float(now - lastTick) : 1.0f / 60.0f;
    lastTick = now;

    uint64_t coming = scene->FrameCount();
    window->PollEvents([&](const SDL_Event& _e) {
        translator->events.clear();
        translator->sdl.Translate(_e, translator->events);
        for (const InputEvent& ev : translator->events) {
            if (ev.type == InputEventType::KEY_DOWN && keyListener) keyListener(ev.key);
            if (ev.type == InputEventType::KEY_DOWN && ev.key == Key::F3) {
                view.Overlay().Toggle();
                continue;
            }
            live.Push(coming, ev);
        }
    });
    if (window->CloseRequested()) return false;

    // A window that came back (or a page shown again) spent the time since
    // the last frame away: like the end of a pause, it is not game time.
    bool resumed = window->TakeResumed();
    if (resumed) lastTickValid = false;
    bool wasPaused = paused || resumed;
    bool wasAway = paused || window->TakeLeft();
    paused = !window->Focused();
    // A window opening (its first focus and showing) is no return.
    returned = wasAway && !paused && everStepped;
    ScreenUi& ui = scene->System<ScreenUi>();
    Vec2 pixels = window->DrawableSize();
    ui.SetScreenSize(pixels);
    bool stepped = false;
    if (!paused) {
        // Coming back from a pause or a hold continues with a normal frame, not the pause's length.
        float dt = _dt >= 0.0f ? _dt : (wasPaused || heldLast ? 1.0f / 60.0f : measured);
        double t0 = Now();
        ui.Feed(*source);
        if (afterInput) afterInput();
        if (!held) {
            stepped = true;
            everStepped = true;
            if (step) {
                step(dt);
            } else {
                scene->Frame(dt);
            }
            updateMs = float((Now() - t0) * 1000.0);
            // The first frame's time is a guess, not a measurement.
            if (lastTickValid) {
                times.Add(measured * 1000.0f);
                ++framesRun;
                secondsRun += measured;
            }
        }
    }
    heldLast = !stepped && !paused;


    double t1 = Now();
    FrameOverlayStats stats;
    stats.frames = &times;
    stats.updateMs = updateMs;
    stats.renderMs = renderMs;
    stats.render = renderer->Stats();
    stats.paused = paused || !stepped;
    view.Prepare(*scene, pixels, &stats);
    view.Draw(*renderer);
    window->SwapBuffers();
    double end = Now();
    lastShown = end;
    renderMs = float((end - t1) * 1000.0);
    if (stepped && lastTickValid) workSecondsRun += end - now;
    // Paused, the picture stays and the loop idles instead of spinning; a
    // display without vsync (Xvfb) would otherwise redraw as fast as it can.
    // Where the display paces the frames (a browser) the loop never waits.
    if (window->PacedByDisplay()) {
    } else if (paused) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } else if (frameCap > 0.0f && end - now < 1.0 / frameCap) {
        std::this_thread::sleep_for(std::chrono::duration<double>(1.0 / frameCap - (end - now)));
    }
    return true;
}

}  // namespace orchard
