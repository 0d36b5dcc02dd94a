#include "app/window_mode.h"

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/farm_keeper.h"
#include "app/fault_list.h"
#include "app/game_audio.h"
#include "app/game_session.h"
#include "app/page_bridge.h"
#include "app/pause_wiring.h"
#include "game/ui/pause_panel.h"
#include "game/ui/ui_handler.h"
#include "platform/core/program_restart.h"
#include "platform/core/side_task.h"
#include "platform/core/stop_signal.h"
#include "platform/render/canvas_draw_list.h"
#include "platform/render/frame_builder.h"
#include "platform/render/gl_renderer.h"
#include "platform/services/device_haptics.h"
#include "platform/services/recording_haptics.h"
#include "platform/services/service_set.h"
#include "platform/ui/screen_ui.h"
#include "platform/window/frame_driver.h"
#include "platform/window/page_leave.h"
#include "platform/window/play_loop.h"
#include "platform/window/window.h"
#include "tooling/watch/invariant_watch.h"

namespace orchard {
namespace {

double MonotonicMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

// ORCHARD_BENCH_FRAMES=N (for the start-up benchmark): play N frames, then
// print when the first one was shown (CLOCK_MONOTONIC, ms, so the launcher can
// measure from its exec), the phases before it and the peak resident size.
struct StartupReport {
    long frames = 0;
    double start = MonotonicMs();
    double load = 0, window = 0, renderer = 0, font = 0, firstFrame = 0;  // ms, monotonic
    StartupReport() {
        if (const char* v = std::getenv("ORCHARD_BENCH_FRAMES")) frames = std::max(0L, std::strtol(v, nullptr, 10));
    }
    static void Lap(double& _at) { _at = MonotonicMs(); }
    // The peak resident size of this program's own memory, MB. (getrusage's
    // maximum also counts what a launcher held before exec.)
    static double PeakResidentMb() {
        std::FILE* f = std::fopen("/proc/self/status", "r");
        if (!f) return 0.0;
        char line[256];
        double kb = 0.0;
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "VmHWM: %lf kB", &kb) == 1) break;
        std::fclose(f);
        return kb / 1024.0;
    }
    void Print() const {
        // The scene's load and labels run beside the window's opening; each figure is ms from main.
        std::printf("orchard: start-up: first frame shown at %.3f ms (monotonic); from main %.1f ms: scene loaded at %.1f, "
                    "labels and a frame gathered at %.1f, window open at %.1f, renderer warm at %.1f; peak resident %.1f MB\n",
                    firstFrame, firstFrame - start, load - start, font - start, window - start, renderer - start,
                    PeakResidentMb());
    }
};

// Everything a window game owns: on the web it outlives RunWindowed, which
// returns while the page's animation frames go on calling Step.
struct WindowGame {
    AppOptions options;  // the page's frames go on after RunWindowed returns
    GameSession session;
    FarmKeeper keeper;
    GameAudio audio;
    std::unique_ptr<Window> window;
    std::unique_ptr<GlRenderer> renderer;
    std::unique_ptr<PlayLoop> loop;
    std::unique_ptr<PauseWiring> pause;  // after the loop, so it goes first

    bool away = false;  // the window has lost its focus, the page is hidden
    bool restartAsked = false;  // "New farm": the program starts again on the fresh save
    bool finished = false;
    int replayStatus = -1;  // a replay that reached "New farm" ended there with this status

    // After each pass of the loop: the farm is saved as the player leaves it
    // (on a phone the app may never be told more before it is closed).
    void SaveOnLeaving() {
        const bool gone = loop->Paused();
        if (gone && !away) keeper.Save(session.GetScene());
        away = gone;
    }

    // "New farm" confirmed: the save becomes the scene's start and the
    // program starts again, so that nothing of the old farm lives on.
    void StartNewFarm() {
        std::string error;
        if (!keeper.StartNewFarm(options, error)) {
            std::fprintf(stderr, "orchard: cannot start a new farm: %s\n", error.c_str());
            UIHandler::Instance(session.GetScene()).ShowText("No new farm: the save cannot be written");
            return;
        }
        restartAsked = true;
    }

    // After the pass that asked for it: play ends as at a close, then the program starts again.
    void Restart() {
        const int status = Finish();
        std::fflush(nullptr);
        if (!options.inputPath.empty()) {
            // Started again, the program would play the same recording and press "New farm" again.
            std::printf("orchard: the replay ends at \"New farm\"\n");
            replayStatus = status;
            return;
        }
        if (std::string error; !ProgramRestart::Now(error)) std::fprintf(stderr, "orchard: %s\n", error.c_str());
    }

    // The end of play: writes the recording and gives the exit status.
    int Finish() {
        finished = true;
        Scene& scene = session.GetScene();
        if (loop->FramesRun() > 0)
            std::printf("orchard: %llu frames in %.1f s, %.2f ms a frame, of which %.2f ms stepping and drawing (%s)\n",
                        static_cast<unsigned long long>(loop->FramesRun()), loop->SecondsRun(),
                        loop->SecondsRun() * 1000.0 / double(loop->FramesRun()),
                        loop->WorkSecondsRun() * 1000.0 / double(loop->FramesRun()), window->GlDescription().c_str());
        int status = 0;
        if (!scene.RunawayCopy().empty()) {
            std::fprintf(stderr, "orchard: %s: copies ran away (%s): the scene reached %d objects (settings.maxObjects); play stops\n",
                         session.SceneFile().c_str(), scene.RunawayCopy().c_str(), scene.Settings().maxObjects);
            status = 1;
        }
        if (int signal = StopSignal::Received()) {
            std::fprintf(stderr, "orchard: stopped by %s at %.3f s of game time; what was played is written\n",
                         StopSignal::Name(signal), scene.GetTime().time);
            status = 128 + signal;
        }
        std::vector<std::string> writeErrors;
        // A farm that cannot be saved was told about when it failed; the game still ends well.
        keeper.Save(scene);
        if (!session.WriteOutputs(writeErrors) && status == 0) status = 1;
        if (std::string e; !audio.Finish(e)) {
            writeErrors.push_back(e);
            if (status == 0) status = 1;
        }
        for (const std::string& e : writeErrors) std::fprintf(stderr, "orchard: %s\n", e.c_str());
        // The haptics' thread and pads go before the window's SDL subsystems.
        scene.Services().SetHaptics(std::make_shared<RecordingHaptics>());
        pause.reset();
        if (status != 0) return status;
        // An autopilot game that broke a rule of the economy ends as a failed run, as headless.
        const InvariantWatch* invariants = session.Invariants();
        return invariants && !invariants->Holds() ? 1 : 0;
    }
};

}  // namespace

int RunWindowed(const AppOptions& _options) { return RunWindowed(_options, {}); }

int RunWindowed(const AppOptions& _options, const WindowDriver& _driver) {
    StartupReport report;
    WindowOptions wo;
    if (_options.windowWidth > 0 && _options.windowHeight > 0) {
        wo.width = _options.windowWidth;
        wo.height = _options.windowHeight;
    }
    wo.fullscreen = _options.fullscreen;

    // Start-up runs two ways at once where it can: this thread opens the
    // window and gets the GL driver's shaders ready, the other loads the
    // scene, lays out its labels (baking the font's glyphs) and gathers a
    // frame (building the meshes, painting the pictures). The scene's faults
    // are still reported first, before any window's.
    // Ctrl+C or a TERM ends play between two frames as closing the window does, the recording written.
    StopSignal::Install();
    auto game = std::make_shared<WindowGame>();
    game->options = _options;
    GameSession& session = game->session;
    std::vector<std::string> errors;
    bool opened = false;
    std::string fontError;
    bool fontFound = true;
    std::string error;
    RunBeside(
        [&] {
            opened = game->keeper.OpenSession(session, _options, errors) && game->audio.Load(_options, errors);
            if (!opened) return;
            // --skip: the game played ahead, as a headless run would play it.
            for (long n = std::lround(_options.skipSeconds * 60.0); n > 0 && !StopSignal::Received(); --n) session.Frame(1.0f / 60.0f);
            report.Lap(report.load);
            ScreenUi& ui = session.GetScene().System<ScreenUi>();
            fontFound = ui.CheckFont(fontError);
            ui.SetScreenSize({float(wo.width), float(wo.height)});
            CanvasDrawList layout;
            ui.BuildDrawList(layout);
            // Gathering a frame builds the meshes and paints the world's pictures.
            RenderFrame gathered;
            FrameBuilder::Build(session.GetScene(), {float(wo.width), float(wo.height)}, gathered);
            report.Lap(report.font);
        },
        [&] {
            game->window = Window::Open(wo, &error);
            report.Lap(report.window);
            if (game->window) {
                GlRenderer::Options ro;
                ro.dialect = game->window->Dialect();
                ro.textureSwizzle = game->window->TextureSwizzle();
                game->renderer = GlRenderer::Create(ro, &error);
            }
            if (game->renderer) game->renderer->WarmUp({});
            report.Lap(report.renderer);
        });
    if (!opened) {
        WriteFaults(std::cerr, errors, "cannot play");
        return 1;
    }
    Scene& scene = session.GetScene();
    if (!game->window) {
        std::fprintf(stderr,
                     "orchard: cannot play: %s.\n"
                     "Without a display the game runs headless, for example:\n"
                     "  orchard --headless --seconds 10 --seed 1\n"
                     "or renders a picture: orchard --screenshot shot.png --seconds 5\n",
                     error.c_str());
        return 1;
    }
    if (!game->renderer) {
        std::fprintf(stderr, "orchard: cannot draw: %s (%s)\n", error.c_str(), game->window->GlDescription().c_str());
        return 1;
    }
    // Without a font the labels stay empty but the game still plays.
    if (!fontFound) std::fprintf(stderr, "orchard: %s\n", fontError.c_str());
    if (std::string audioError; !game->audio.Start(scene, true, audioError)) {
        std::fprintf(stderr, "orchard: cannot play: %s\n", audioError.c_str());
        return 1;
    }

    game->loop = std::make_unique<PlayLoop>(scene, *game->window, *game->renderer);
    PlayLoop& loop = *game->loop;
    GameAudio& audio = game->audio;
    // The pause panel, with the device's haptics that its settings switch.
    game->pause = std::make_unique<PauseWiring>(loop, audio, MakeDeviceHaptics());
    // A resumed farm comes with the player's settings.
    if (const std::optional<GameSettings>& kept = game->keeper.ResumedSettings())
        if (PausePanel* panel = scene.FindObjectOfType<PausePanel>()) panel->SetSettings(*kept);
    game->pause->Attach(scene);
    session.KeepHapticsLogFirst();  // --haptics-log keeps the pulses that the player's setting switches off too
    game->keeper.SetSettingsSource([game] { return game->pause ? game->pause->Settings() : GameSettings{}; });
    game->pause->SetSettingsChangedHandler([game] { game->keeper.Save(game->session.GetScene()); });
    game->pause->SetNewFarmHandler([game] { game->StartNewFarm(); });
    game->pause->SetPressNote([&session](const std::string& _path) { session.NotePress(_path); });
    PauseWiring& pause = *game->pause;
    loop.SetKeyListener([&pause](Key _key) { pause.OnKey(_key); });
    FarmKeeper& keeper = game->keeper;
    if (std::string notice = keeper.TakeNotice(); !notice.empty()) UIHandler::Instance(scene).ShowText(notice);
    loop.SetStepFunction([&session, &audio, &keeper](float _dt) {
        session.Frame(_dt);
        audio.AfterFrame(session.GetScene());
        keeper.AfterFrame(session.GetScene());
        for (const std::string& p : session.TakeInputProblems()) std::fprintf(stderr, "%s\n", p.c_str());
        for (const InvariantFailure& f : session.TakeNewFailures())
            std::fprintf(stderr, "orchard: invariant failed at %.2f s: %s: %s\n", f.time, f.invariant.c_str(), f.figures.c_str());
    });
    ShareWithPage(scene);
    // On a phone a hidden page may be closed without another frame: the farm is saved as it goes.
    PageLeave::Listen([game] { game->keeper.Save(game->session.GetScene()); });
    if (_driver) {
        while (!StopSignal::Received() && _driver(scene.FrameCount()) && loop.Step()) {
            game->SaveOnLeaving();
            pause.AfterPass();
            if (game->restartAsked) break;
        }
    } else if (report.frames > 0) {
        loop.Step();
        report.firstFrame = loop.LastShownAt() * 1000.0;
        if (report.frames > 1) loop.Run(uint64_t(report.frames - 1));
        report.Print();
    } else if (!DriveFrames([game] {
                   bool go = !StopSignal::Received() && game->loop->Step() && game->session.GetScene().RunawayCopy().empty();
                   game->SaveOnLeaving();
                   game->pause->AfterPass();
                   // A hidden page, a window without focus or the pause panel pauses the game, and its sound with it.
                   game->audio.SetPaused(game->loop->Paused() || game->loop->Held());
                   if (game->restartAsked) {
                       game->Restart();
                       return false;
                   }
                   return go;
               })) {
        return 0;  // the page's animation frames play the game from now on
    }
    if (game->replayStatus >= 0) return game->replayStatus;
    // Here after a restart only when it failed.
    return game->finished ? 1 : game->Finish();
}

}  // namespace orchard
