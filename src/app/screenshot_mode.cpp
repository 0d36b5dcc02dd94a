#include "app/screenshot_mode.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app/farm_keeper.h"
#include "app/fault_list.h"
#include "app/game_session.h"
#include "platform/ui/screen_ui.h"
#include "platform/window/screenshot_runner.h"

namespace orchard {

int RunScreenshot(const AppOptions& _options) {
    ScreenshotOptions so;
    so.path = _options.screenshotPath;
    so.seconds = float(_options.seconds);
    so.dt = _options.dt;
    if (_options.windowWidth > 0 && _options.windowHeight > 0) {
        so.width = _options.windowWidth;
        so.height = _options.windowHeight;
    }
    // The display first, so a machine without one fails fast with a clear message.
    ScreenshotRunner runner;
    std::string error;
    if (!runner.Open(so, &error)) {
        std::fprintf(stderr, "orchard: %s\n", error.c_str());
        return 1;
    }
    GameSession session;
    std::vector<std::string> errors;
    // --save: the picture shows the saved farm, which it leaves as it was.
    FarmKeeper keeper;
    if (!keeper.OpenSession(session, _options, errors)) {
        WriteFaults(std::cerr, errors, "cannot run");
        return 1;
    }
    Scene& scene = session.GetScene();
    if (!scene.System<ScreenUi>().CheckFont(error)) std::fprintf(stderr, "orchard: %s\n", error.c_str());
    // Cameras and the screen UI use the picture's size from the first frame on.
    scene.System<ScreenUi>().SetScreenSize({float(so.width), float(so.height)});
    long frames = 0;
    // Same frame count rule as a headless run: until the game time reaches --seconds.
    while (scene.GetTime().time + 1e-6 < _options.seconds) {
        session.Frame(so.dt);
        ++frames;
        for (const std::string& p : session.TakeInputProblems()) std::fprintf(stderr, "%s\n", p.c_str());
    }
    // The picture and the analytics are each written (whole or not at all), whichever fails.
    bool captured = runner.Capture(scene, &error);
    if (!captured) std::fprintf(stderr, "orchard: %s\n", error.c_str());
    std::vector<std::string> writeErrors;
    bool written = session.WriteOutputs(writeErrors);
    for (const std::string& e : writeErrors) std::fprintf(stderr, "orchard: %s\n", e.c_str());
    if (!captured || !written) return 1;
    std::printf("orchard: %s: %ld frames, %.3f s of game time, picture %dx%d written to %s\n",
                session.SceneFile().c_str(), frames, scene.GetTime().time, so.width, so.height, so.path.c_str());
    return 0;
}

}  // namespace orchard
