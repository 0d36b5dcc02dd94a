#include "app/window_mode.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/game_session.h"
#include "platform/render/gl_renderer.h"
#include "platform/services/recording_haptics.h"
#include "platform/services/sdl_haptics.h"
#include "platform/services/service_set.h"
#include "platform/ui/screen_ui.h"
#include "platform/window/play_loop.h"
#include "platform/window/window.h"

namespace orchard {

int RunWindowed(const AppOptions& _options) { return RunWindowed(_options, {}); }

int RunWindowed(const AppOptions& _options, const WindowDriver& _driver) {
    GameSession session;
    std::vector<std::string> errors;
    if (!session.Open(_options, errors)) {
        for (const std::string& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
        std::fprintf(stderr, "orchard: cannot play: %zu %s\n", errors.size(), errors.size() == 1 ? "fault" : "faults");
        return 1;
    }
    Scene& scene = session.GetScene();

    WindowOptions wo;
    if (_options.windowWidth > 0 && _options.windowHeight > 0) {
        wo.width = _options.windowWidth;
        wo.height = _options.windowHeight;
    }
    wo.fullscreen = _options.fullscreen;
    std::string error;
    std::unique_ptr<Window> window = Window::Open(wo, &error);
    if (!window) {
        std::fprintf(stderr,
                     "orchard: cannot play: %s.\n"
                     "Without a display the game runs headless, for example:\n"
                     "  orchard --headless --seconds 10 --seed 1\n"
                     "or renders a picture: orchard --screenshot shot.png --seconds 5\n",
                     error.c_str());
        return 1;
    }
    GlRenderer::Options ro;
    ro.dialect = window->Dialect();
    std::unique_ptr<GlRenderer> renderer = GlRenderer::Create(ro, &error);
    if (!renderer) {
        std::fprintf(stderr, "orchard: cannot draw: %s (%s)\n", error.c_str(), window->GlDescription().c_str());
        return 1;
    }
    // Without a font the labels stay empty but the game still plays.
    if (!scene.System<ScreenUi>().CheckFont(error)) std::fprintf(stderr, "orchard: %s\n", error.c_str());
    scene.Services().SetHaptics(std::make_shared<SdlHaptics>());

    PlayLoop loop(scene, *window, *renderer);
    loop.SetStepFunction([&](float _dt) {
        session.Frame(_dt);
        for (const std::string& p : session.TakeInputProblems()) std::fprintf(stderr, "%s\n", p.c_str());
        for (const InvariantFailure& f : session.TakeNewFailures())
            std::fprintf(stderr, "orchard: invariant failed at %.2f s: %s: %s\n", f.time, f.invariant.c_str(), f.figures.c_str());
    });
    if (_driver) {
        while (_driver(scene.FrameCount()) && loop.Step()) {
        }
    } else {
        loop.Run();
    }
    if (loop.FramesRun() > 0)
        std::printf("orchard: %llu frames in %.1f s, %.2f ms a frame, of which %.2f ms stepping and drawing (%s)\n",
                    static_cast<unsigned long long>(loop.FramesRun()), loop.SecondsRun(),
                    loop.SecondsRun() * 1000.0 / double(loop.FramesRun()),
                    loop.WorkSecondsRun() * 1000.0 / double(loop.FramesRun()), window->GlDescription().c_str());
    if (std::string recordError; !session.WriteRecording(recordError)) {
        std::fprintf(stderr, "orchard: %s\n", recordError.c_str());
        scene.Services().SetHaptics(std::make_shared<RecordingHaptics>());
        return 1;
    }
    // The haptics' thread and pads go before the window's SDL subsystems.
    scene.Services().SetHaptics(std::make_shared<RecordingHaptics>());
    return 0;
}

}  // namespace orchard
