// The simulation's performance goals, each figure with its ratio to the goal
// (a ratio of 1 or less meets it): frame cost of the start and the late game,
// headless speed, the whole game played by the autopilot, scaling with object
// counts, start-up time and peak memory. Run on one core for comparable
// figures: taskset -c 2 build/bin/orchard_bench --benchmark_filter=Goal
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app_options.h"
#include "app/game_session.h"
#include "game/player/stickman_controller.h"
#include "game/sales/stall_script.h"
#include "game/sales/visitor_script.h"
#include "game/sales/visitor_spawner.h"
#include "platform/data/scene_loader.h"
#include "platform/navigation/nav_mesh_surface.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/physics_world_impl.h"
#include "platform/physics/rigidbody.h"
#include "support/game_process.h"
#include "support/late_game_scene.h"


namespace {

using namespace orchard;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kMeasuredFrames = 3000;

// Goals.
constexpr double kMedianGoalMs = 0.5;
constexpr double kP99GoalMs = 1.5;
constexpr double kLateSpeedGoal = 30.0;    // x real time
constexpr double kStartSpeedGoal = 200.0;  // x real time
constexpr double kWholeGameGoalS = 60.0;   // wall seconds for 3600 game seconds
constexpr double kStartUpGoalMs = 150.0;
constexpr double kMemoryGoalMb = 60.0;


// Frame costs are this thread's CPU time: the machine may be shared, and a
// frame of ours never waits for anything.
double ThreadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return 1e3 * double(t.tv_sec) + 1e-6 * double(t.tv_nsec);
}

struct FrameTimes {
    std::vector<double> ms;
    double Quantile(double _q) const {
        std::vector<double> s = ms;
        std::sort(s.begin(), s.end());
        if (s.empty()) return 0.0;
        size_t i = static_cast<size_t>(std::ceil(_q * double(s.size()))) - 1;
        return s[std::min(i, s.size() - 1)];
    }
    double Mean() const {
        double t = 0.0;
        for (double m : ms) t += m;
        return ms.empty() ? 0.0 : t / double(ms.size());
    }
};

template <class F>
FrameTimes TimeFrames(int _frames, F&& _frame) {
    FrameTimes t;
    t.ms.reserve(_frames);
    for (int i = 0; i < _frames; ++i) {
        const double a = ThreadMs();
        _frame();
        t.ms.push_back(ThreadMs() - a);
    }
    return t;
}

// Dynamic bodies that are awake, and all dynamic bodies.
std::pair<int, int> AwakeBodies(Scene& _scene) {
    int awake = 0, all = 0;
    for (Rigidbody* b : _scene.FindObjectsOfType<Rigidbody>()) {
        if (b->IsKinematic()) continue;
        ++all;
        awake += b->IsSleeping() ? 0 : 1;
    }
    return {awake, all};
}

// Frames of _scene with the awake share sampled every second.
template <class F>
FrameTimes TimeGameFrames(benchmark::State& _state, Scene& _scene, F&& _frame) {
    FrameTimes t;
    t.ms.reserve(kMeasuredFrames);
    double awake = 0, all = 0;
    int samples = 0;
    const PhysicsWorld::Impl::Timings before = _scene.System<PhysicsWorld>().GetImpl().timings;
    for (int i = 0; i < kMeasuredFrames; ++i) {
        const double a = ThreadMs();
        _frame();
        t.ms.push_back(ThreadMs() - a);
        if (i % 60 == 0) {
            auto [w, n] = AwakeBodies(_scene);
            awake += w;
            all += n;
            ++samples;
        }
    }
    const PhysicsWorld::Impl::Timings after = _scene.System<PhysicsWorld>().GetImpl().timings;
    // The physics steps' share of a frame: our sync and notices, and Bullet's own work.
    _state.counters["phys_ours_ms"] = 1000.0 * (after.ours - before.ours) / kMeasuredFrames;
    _state.counters["phys_bullet_ms"] = 1000.0 * (after.bullet - before.bullet) / kMeasuredFrames;
    _state.counters["awake_bodies"] = awake / samples;
    _state.counters["dynamic_bodies"] = all / samples;
    return t;
}

void ReportFrames(benchmark::State& _state, const FrameTimes& _t, double _speedGoal) {
    const double median = _t.Quantile(0.5), p99 = _t.Quantile(0.99), mean = _t.Mean();
    const double speed = 1000.0 * kFrame / mean;
    _state.counters["median_ms"] = median;
    _state.counters["median_ratio"] = median / kMedianGoalMs;
    _state.counters["p99_ms"] = p99;
    _state.counters["p99_ratio"] = p99 / kP99GoalMs;
    _state.counters["mean_ms"] = mean;
    _state.counters["max_ms"] = _t.Quantile(1.0);
    _state.counters["x_realtime"] = speed;
    _state.counters["speed_ratio"] = _speedGoal / speed;  // <= 1 meets the goal
}

// The start of the game with the autopilot playing: the first 50 s.
void BM_GoalFrameStartAutopilot(benchmark::State& _state) {
    AppOptions options;
    options.mode = RunMode::HEADLESS;
    options.autopilot = true;
    for (auto _ : _state) {
        GameSession session;
        std::vector<std::string> errors;
        if (!session.Open(options, errors)) {
            _state.SkipWithError("the built-in scene does not open");
            return;
        }
        FrameTimes t = TimeGameFrames(_state, session.GetScene(), [&] { session.Frame(kFrame); });
        ReportFrames(_state, t, kStartSpeedGoal);
        _state.counters["objects"] = double(session.GetScene().ObjectCount());
    }
}
BENCHMARK(BM_GoalFrameStartAutopilot)->Iterations(1)->Unit(benchmark::kMillisecond);

// The late game idling: the workers carry, the visitors buy, the plots and the container are full.
void BM_GoalFrameLateGame(benchmark::State& _state) {
    std::unique_ptr<Scene> scene = bench::LoadLateGameScene(1);
    if (!scene) {
        _state.SkipWithError("the built-in scene does not load");
        return;
    }
    const bench::LateGameCounts before = bench::CountLateGame(*scene);
    for (auto _ : _state) {
        FrameTimes t = TimeGameFrames(_state, *scene, [&] { scene->Frame(kFrame); });
        ReportFrames(_state, t, kLateSpeedGoal);
    }
    const bench::LateGameCounts after = bench::CountLateGame(*scene);
    _state.counters["objects"] = before.objects;
    _state.counters["slices_lost"] = before.containerSlices - after.containerSlices;
    _state.SetLabel(after.Text());
}
BENCHMARK(BM_GoalFrameLateGame)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- the game binary, spawned ----

using bench::GameBinary;
using bench::GameRun;
using bench::RunGame;

// The autopilot's whole game: an hour of game time at 60 frames per second;
// its peak resident memory is the late game's.
void BM_GoalWholeGameAutopilot(benchmark::State& _state) {
    for (auto _ : _state) {
        GameRun run = RunGame({"--headless", "--autopilot", "--seconds", "3600", "--dt", "0.0166667"});
        if (!run.succeeded) {
            _state.SkipWithError(("cannot run " + GameBinary()).c_str());
            return;
        }
        _state.counters["wall_s"] = run.wallMs / 1000.0;
        _state.counters["cpu_s"] = run.cpuMs / 1000.0;
        _state.counters["wall_ratio"] = run.wallMs / 1000.0 / kWholeGameGoalS;
        _state.counters["cpu_ratio"] = run.cpuMs / 1000.0 / kWholeGameGoalS;
        _state.counters["mean_frame_ms"] = run.cpuMs / 216000.0;
        _state.counters["peak_rss_MB"] = run.maxRssMb;
        _state.counters["rss_ratio"] = run.maxRssMb / kMemoryGoalMb;
    }
}
BENCHMARK(BM_GoalWholeGameAutopilot)->Iterations(1)->Unit(benchmark::kSecond);

// Start-up: the process from exec to exit after its first frame (median of 15
// runs), and, in process, the scene load and the navigation build within it.
void BM_GoalStartUp(benchmark::State& _state) {
    RegisterAllComponents();
    for (auto _ : _state) {
        std::vector<double> walls, cpus;
        double rss = 0.0;
        for (int i = 0; i < 15; ++i) {
            GameRun run = RunGame({"--headless", "--seconds", "0.0167"});
            if (!run.succeeded) {
                _state.SkipWithError(("cannot run " + GameBinary()).c_str());
                return;
            }
            walls.push_back(run.wallMs);
            cpus.push_back(run.cpuMs);
            rss = std::max(rss, run.maxRssMb);
        }
        std::sort(walls.begin(), walls.end());
        std::sort(cpus.begin(), cpus.end());
        const double process = walls[walls.size() / 2];
        _state.counters["process_ms"] = process;
        _state.counters["process_cpu_ms"] = cpus[cpus.size() / 2];
        _state.counters["process_ratio"] = process / kStartUpGoalMs;
        _state.counters["start_rss_MB"] = rss;

        std::vector<double> loads, navs, firsts;
        for (int i = 0; i < 5; ++i) {
            const double a = ThreadMs();
            SceneLoadResult r = LoadBuiltinScene();
            const double b = ThreadMs();
            if (!r.Ok()) {
                _state.SkipWithError("the built-in scene does not load");
                return;
            }
            r.scene->Frame(kFrame);
            const double c = ThreadMs();
            loads.push_back(b - a);
            firsts.push_back(c - b);
            if (NavMeshSurface* s = r.scene->FindObjectOfType<NavMeshSurface>()) {
                const double d = ThreadMs();
                s->BuildNavMesh();  // the same full build as the start-up's
                navs.push_back(ThreadMs() - d);
            }
        }
        auto median = [](std::vector<double> _v) {
            std::sort(_v.begin(), _v.end());
            return _v.empty() ? 0.0 : _v[_v.size() / 2];
        };
        _state.counters["load_ms"] = median(loads);  // parse, build, creation and start-up steps
        _state.counters["nav_build_ms"] = median(navs);  // part of load_ms
        _state.counters["first_frame_ms"] = median(firsts);
    }
}
BENCHMARK(BM_GoalStartUp)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- scaling ----

// Median frame cost of _scene over _frames frames after _warm frames.
double MedianFrameMs(Scene& _scene, int _warm, int _frames) {
    for (int i = 0; i < _warm; ++i) _scene.Frame(kFrame);
    return TimeFrames(_frames, [&] { _scene.Frame(kFrame); }).Quantile(0.5);
}

void ReportScaling(benchmark::State& _state, int _n, double _base, double _one, double _ten) {
    const double perOne = 1000.0 * (_one - _base) / _n;
    const double perTen = 1000.0 * (_ten - _base) / (10.0 * _n);
    _state.counters["base_us"] = 1000.0 * _base;
    _state.counters["n_us"] = 1000.0 * _one;
    _state.counters["n10_us"] = 1000.0 * _ten;
    _state.counters["per_obj_n_us"] = perOne;
    _state.counters["per_obj_n10_us"] = perTen;
    _state.counters["per_obj_ratio"] = perOne > 0 ? perTen / perOne : 0.0;  // about 1: linear
}

std::unique_ptr<Scene> IdleStartScene() {
    RegisterAllComponents();
    SceneLoadResult r = LoadBuiltinScene();
    if (!r.Ok()) return nullptr;
    bench::RunFor(*r.scene, 2.0);
    return std::move(r.scene);
}

// Visitors queued at the smoothie stall (nothing to buy, so they stay).
std::unique_ptr<Scene> SceneWithVisitors(int _count) {
    std::unique_ptr<Scene> scene = IdleStartScene();
    if (!scene) return nullptr;
    VisitorSpawner* spawner = scene->FindObjectOfType<VisitorSpawner>();
    if (!spawner) return scene;
    spawner->maxCount = _count;
    for (int i = 0; i < 20 * _count + 10 && static_cast<int>(spawner->visitors.size()) < _count; ++i) {
        spawner->timer = std::min(spawner->timer, 0.0f);
        scene->Frame(kFrame);
    }
    bench::RunFor(*scene, 5.0);
    return scene;
}

// Cash objects on the smoothie stall's pile (the player is away).
std::unique_ptr<Scene> SceneWithCash(int _count) {
    std::unique_ptr<Scene> scene = IdleStartScene();
    if (!scene) return nullptr;
    StallScript* stall = scene->FindObjectOfType<StallScript>();
    VisitorSpawner* spawner = scene->FindObjectOfType<VisitorSpawner>();
    if (spawner) spawner->maxCount = 0;
    GameObject* cash = spawner && spawner->visitor ? spawner->visitor->money.Get() : nullptr;
    if (!stall || !cash) return scene;
    for (int i = 0; i < _count; ++i)
        stall->AddCash(scene->Instantiate(*cash, stall->GetTransform().Position(), Quat::Identity()));
    bench::RunFor(*scene, 1.0);
    return scene;
}

void BM_GoalScalingVisitors(benchmark::State& _state) {
    const int n = static_cast<int>(_state.range(0));
    for (auto _ : _state) {
        auto base = SceneWithVisitors(0);
        auto one = SceneWithVisitors(n);
        auto ten = SceneWithVisitors(10 * n);
        if (!base || !one || !ten) {
            _state.SkipWithError("the built-in scene does not load");
            return;
        }
        ReportScaling(_state, n, MedianFrameMs(*base, 60, 1200), MedianFrameMs(*one, 60, 1200),
                      MedianFrameMs(*ten, 60, 1200));
    }
}
BENCHMARK(BM_GoalScalingVisitors)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_GoalScalingCash(benchmark::State& _state) {
    const int n = static_cast<int>(_state.range(0));
    for (auto _ : _state) {
        auto base = SceneWithCash(0);
        auto one = SceneWithCash(n);
        auto ten = SceneWithCash(10 * n);
        if (!base || !one || !ten) {
            _state.SkipWithError("the built-in scene does not load");
            return;
        }
        ReportScaling(_state, n, MedianFrameMs(*base, 60, 1200), MedianFrameMs(*one, 60, 1200),
                      MedianFrameMs(*ten, 60, 1200));
    }
}
BENCHMARK(BM_GoalScalingCash)->Arg(30)->Iterations(1)->Unit(benchmark::kMillisecond);

// Slices piled in a carried, moving container whose floor grows with the
// count (the pile's height stays about four layers), kept awake: the worst case.
class PileMover : public Component {
public:
    void Update(float _dt) override {
        clock += _dt;
        const float heading = 30.0f * float(clock);
        const float a = heading * 3.14159265f / 180.0f;
        const float radius = 10.0f / (30.0f * 3.14159265f / 180.0f);
        GetTransform().SetPosition({radius * (1.0f - std::cos(a)), 1.0f, radius * std::sin(a)});
        GetTransform().SetRotation(Quat::AngleAxis(heading, Vec3::Up()));
        for (Rigidbody* b : pile) b->WakeUp();
    }
    double clock = 0.0;
    std::vector<Rigidbody*> pile;
};

const Vec3 kSliceSize{0.42f, 0.1f, 0.48f};  // the scene's slice collider

std::unique_ptr<Scene> CarriedPile(int _count) {
    auto scene = std::make_unique<Scene>();
    const int side = std::max(2, static_cast<int>(std::ceil(std::sqrt(double(_count) / 4.0))));
    const float pitch = 0.5f;
    const float inner = pitch * float(side);
    const float wall = 0.3f, height = 1.2f;
    GameObject& box = scene->CreateObject("Container");
    box.GetTransform().SetPosition({0, 1, 0});
    box.AddComponent<Rigidbody>().SetKinematic(true);
    const float h = inner * 0.5f + wall * 0.5f;
    const struct {
        Vec3 at, size;
    } parts[] = {{{0, -wall * 0.5f, 0}, {inner + 2 * wall, wall, inner + 2 * wall}},
                 {{-h, height * 0.5f, 0}, {wall, height, inner + 2 * wall}},
                 {{h, height * 0.5f, 0}, {wall, height, inner + 2 * wall}},
                 {{0, height * 0.5f, -h}, {inner, height, wall}},
                 {{0, height * 0.5f, h}, {inner, height, wall}}};
    for (const auto& p : parts) {
        GameObject& w = scene->CreateObject("Wall", &box);
        w.GetTransform().SetLocalPosition(p.at);
        w.AddComponent<BoxCollider>().size = p.size;
    }
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < _count; ++i) {
        const int layer = i / (side * side), k = i % (side * side);
        GameObject& s = scene->CreateObject("Slice", &box);
        s.GetTransform().SetLocalPosition({-inner * 0.5f + pitch * (float(k % side) + 0.5f), 0.08f + 0.14f * float(layer),
                                           -inner * 0.5f + pitch * (float(k / side) + 0.5f)});
        s.GetTransform().SetLocalRotation(Quat::FromEuler({float(i * 7 % 20), float(i * 13 % 90), 0}));
        s.AddComponent<BoxCollider>().size = kSliceSize;
        Rigidbody& b = s.AddComponent<Rigidbody>();
        b.SetMass(1000.0f);
        bodies.push_back(&b);
    }
    scene->RunPendingStartups();
    for (int i = 0; i < 90; ++i) scene->Frame(kFrame);  // settle
    box.AddComponent<PileMover>().pile = bodies;
    return scene;
}

// The two piles take turns, frame by frame, so that each frame starts with
// the other pile's work in the core's cache, as in a game, where drawing and
// the scripts run between two physics steps. Stepped alone for hundreds of
// frames, the small pile's bodies, contacts and solver rows (about 0.5 MB)
// stay in a core's own cache (1 MB here) and the large one's (about 6 MB)
// cannot: per_obj_ratio_alone gives that figure.
void BM_GoalScalingSlices(benchmark::State& _state) {
    const int n = static_cast<int>(_state.range(0));
    for (auto _ : _state) {
        auto one = CarriedPile(n);
        auto ten = CarriedPile(10 * n);
        for (int i = 0; i < 60; ++i) {
            one->Frame(kFrame);
            ten->Frame(kFrame);
        }
        FrameTimes oneTimes, tenTimes;
        for (int i = 0; i < 600; ++i) {
            oneTimes.ms.push_back(TimeFrames(1, [&] { one->Frame(kFrame); }).ms[0]);
            tenTimes.ms.push_back(TimeFrames(1, [&] { ten->Frame(kFrame); }).ms[0]);
        }
        const double aloneOne = MedianFrameMs(*one, 30, 600), aloneTen = MedianFrameMs(*ten, 30, 600);
        ReportScaling(_state, n, 0.0, oneTimes.Quantile(0.5), tenTimes.Quantile(0.5));
        _state.counters["per_obj_ratio_alone"] = (aloneTen / (10.0 * n)) / (aloneOne / n);
    }
}
BENCHMARK(BM_GoalScalingSlices)->Arg(50)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
