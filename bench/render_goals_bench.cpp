// The rendering goals, each figure with its ratio to the goal (1 or less
// meets it): the late game's frame drawn by the OpenGL backend at 540 x 960
// (on this machine Mesa's llvmpipe, software), its draw calls and state
// changes, the window's start-up from exec to the first frame shown, and the
// peak resident memory of play in a window. Without a display these start a
// virtual one (Xvfb) of their own.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/game_session.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/png_file.h"
#include "platform/ui/screen_ui.h"
#include "platform/window/scene_view.h"
#include "platform/window/window.h"
#include "support/game_process.h"
#include "support/bench_display.h"
#include "support/late_game_scene.h"


namespace {

using namespace orchard;
using Clock = std::chrono::steady_clock;

constexpr double kDrawGoalMs = 16.7;     // the whole draw of a late-game frame at 540 x 960: 60 frames a second
constexpr double kDrawCallGoal = 200.0;  // calls a frame, shadow pass included
constexpr double kStartUpGoalMs = 400.0; // exec to the first frame shown in the window
constexpr double kMemoryGoalMb = 150.0;  // peak resident, playing in a window

double Ms(Clock::duration _d) { return std::chrono::duration<double, std::milli>(_d).count(); }

double Median(std::vector<double> _v) {
    if (_v.empty()) return 0.0;
    std::sort(_v.begin(), _v.end());
    return _v[_v.size() / 2];
}

double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

// ---- the late game, drawn ----

struct GlContext {
    std::unique_ptr<Window> window;
    std::unique_ptr<GlRenderer> renderer;
    std::string error;
};

GlContext& Context() {
    static GlContext c;
    if (c.renderer || !c.error.empty()) return c;
    if (!bench::EnsureDisplay(&c.error)) return c;
    WindowOptions o;
    o.hidden = true;
    o.width = 64;
    o.height = 64;
    o.samples = 0;
    o.vsync = false;
    c.window = Window::Open(o, &c.error);
    if (!c.window) return c;
    c.renderer = GlRenderer::Create({}, &c.error);
    return c;
}

Scene* LateGame() {
    static std::unique_ptr<Scene> scene;
    if (!scene) {
        RegisterAllComponents();
        scene = bench::LoadLateGameScene(1);
        if (scene) scene->System<ScreenUi>().SetScreenSize({540, 960});
    }
    return scene.get();
}

// Frames of the late game at 540 x 960: the scene's step, gathering the frame
// and the UI, and drawing it offscreen with _samples multisampling (the
// window has 4), waited for. Arg: multisampling.
void BM_RenderGoalLateGame(benchmark::State& _state) {
    GlContext& gl = Context();
    if (!gl.renderer) {
        _state.SkipWithError(("no OpenGL: " + gl.error).c_str());
        return;
    }
    Scene* scene = LateGame();
    if (!scene) {
        _state.SkipWithError("the built-in scene does not load");
        return;
    }
    int samples = int(_state.range(0));
    SceneView view;
    const Vec2 pixels{540, 960};
    // Warm up: buffers, textures and the driver's shader variants.
    for (int i = 0; i < 10; ++i) {
        scene->Frame(1.0f / 60.0f);
        view.Prepare(*scene, pixels);
        gl.renderer->RenderOffscreen(view.Frame(), &view.Ui(), samples);
        gl.renderer->Finish();
    }
    if (const char* shot = std::getenv("ORCHARD_BENCH_SHOT"); shot && samples == 4) {
        std::string err;
        if (!PngFile::Write(shot, view.Capture(*gl.renderer, samples), &err)) std::fprintf(stderr, "%s\n", err.c_str());
    }
    std::vector<double> gather, draw, whole, cpu;
    for (auto _ : _state) {
        auto a = Clock::now();
        scene->Frame(1.0f / 60.0f);
        auto b = Clock::now();
        view.Prepare(*scene, pixels);
        auto c = Clock::now();
        double cpu0 = ProcessCpuMs();
        gl.renderer->RenderOffscreen(view.Frame(), &view.Ui(), samples);
        gl.renderer->Finish();
        cpu.push_back(ProcessCpuMs() - cpu0);
        auto d = Clock::now();
        gather.push_back(Ms(c - b));
        draw.push_back(Ms(d - c));
        whole.push_back(Ms(d - a));
    }
    // The CPU time of all the driver's threads while drawing: the work, which
    // unlike the wall time hardly depends on what else the machine runs.
    _state.counters["gl_cpu_ms"] = Median(cpu);
    const RenderStats& s = gl.renderer->Stats();
    double drawMs = Median(gather) + Median(draw);
    _state.counters["gather_ms"] = Median(gather);
    _state.counters["gl_ms"] = Median(draw);
    _state.counters["draw_ms"] = drawMs;
    _state.counters["draw_ratio"] = drawMs / kDrawGoalMs;
    _state.counters["frame_ms"] = Median(whole);
    _state.counters["calls"] = s.drawCalls;
    _state.counters["calls_ratio"] = s.drawCalls / kDrawCallGoal;
    _state.counters["states"] = s.stateChanges;
    _state.counters["tris"] = s.triangles;
    _state.counters["meshes"] = s.meshes;
    _state.counters["batches"] = s.meshBatches;
    _state.counters["casters"] = s.shadowCasters;
    _state.counters["shadow_batches"] = s.shadowBatches;
    _state.SetLabel(gl.window->GlDescription());
}
BENCHMARK(BM_RenderGoalLateGame)->Arg(4)->Arg(0)->ArgName("samples")->Iterations(120)->Unit(benchmark::kMillisecond);

// ---- the game binary in a window, spawned ----

using bench::GameBinary;

struct WindowRun {
    bool ok = false;
    double firstFrameMs = 0.0;  // from the spawn to the first frame shown
    double peakRssMb = 0.0;
    std::string report;  // the game's start-up line
};

// Plays _frames frames in a window (ORCHARD_BENCH_FRAMES) with _args, from
// the scene's start: the player's saved farm is neither read nor written.
WindowRun RunWindowed(int _frames, std::vector<std::string> _args) {
    WindowRun run;
    _args.push_back("--no-save");
    bench::GameRun game = bench::RunGame(_args, {"ORCHARD_BENCH_FRAMES=" + std::to_string(_frames)}, true);
    const std::string& text = game.out;
    size_t at = text.find("first frame shown at ");
    if (!game.succeeded || at == std::string::npos) return run;
    run.firstFrameMs = std::strtod(text.c_str() + at + 21, nullptr) - game.startMs;
    // The game's own peak: wait4's maximum would also count this process's memory before exec.
    size_t peak = text.find("peak resident ", at);
    run.peakRssMb = peak == std::string::npos ? 0.0 : std::strtod(text.c_str() + peak + 14, nullptr);
    size_t line = text.rfind('\n', at);
    run.report = text.substr(line == std::string::npos ? 0 : line + 1, text.find('\n', at) - (line == std::string::npos ? 0 : line + 1));
    run.ok = true;
    return run;
}

// Exec to the first frame shown in a 540 x 960 window (median of 9 runs).
void BM_RenderGoalWindowStartUp(benchmark::State& _state) {
    std::string err;
    if (!bench::EnsureDisplay(&err)) {
        _state.SkipWithError(err.c_str());
        return;
    }
    for (auto _ : _state) {
        std::vector<double> firsts, rss;
        std::string report;
        for (int i = 0; i < 9; ++i) {
            WindowRun run = RunWindowed(1, {});
            if (!run.ok) {
                _state.SkipWithError(("cannot play in a window: " + GameBinary()).c_str());
                return;
            }
            firsts.push_back(run.firstFrameMs);
            rss.push_back(run.peakRssMb);
            if (i == 0) report = run.report;
        }
        double first = Median(firsts);
        _state.counters["first_frame_ms"] = first;
        _state.counters["first_frame_ratio"] = first / kStartUpGoalMs;
        _state.counters["best_ms"] = *std::min_element(firsts.begin(), firsts.end());
        _state.counters["rss_MB"] = Median(rss);
        std::fprintf(stderr, "%s\n", report.c_str());
    }
}
BENCHMARK(BM_RenderGoalWindowStartUp)->Iterations(1)->Unit(benchmark::kMillisecond);

// Peak resident memory of play in a window: 600 frames of the autopilot from the start.
void BM_RenderGoalWindowMemory(benchmark::State& _state) {
    std::string err;
    if (!bench::EnsureDisplay(&err)) {
        _state.SkipWithError(err.c_str());
        return;
    }
    for (auto _ : _state) {
        WindowRun run = RunWindowed(600, {"--autopilot"});
        if (!run.ok) {
            _state.SkipWithError(("cannot play in a window: " + GameBinary()).c_str());
            return;
        }
        _state.counters["peak_rss_MB"] = run.peakRssMb;
        _state.counters["rss_ratio"] = run.peakRssMb / kMemoryGoalMb;
    }
}
BENCHMARK(BM_RenderGoalWindowMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
