#include <benchmark/benchmark.h>

#include <memory>

#include "app/game_session.h"
#include "platform/data/scene_loader.h"
#include "support/builtin_farm.h"

namespace {

using namespace orchard;

// One frame of the built-in farm at 60 frames per second, headless (no
// drawing): the game's share of a phone's 16.7 ms frame. Loading and the
// first seconds of play happen before timing starts.
void BM_BuiltinSceneFrame(benchmark::State& _state) {
    std::unique_ptr<Scene> farm = bench::LoadBuiltinFarm(_state);
    if (!farm) return;
    Scene& scene = *farm;
    const int warmup = static_cast<int>(_state.range(0)) * 60;
    for (int i = 0; i < warmup; ++i) scene.Frame(1.0f / 60.0f);
    for (auto _ : _state) scene.Frame(1.0f / 60.0f);
    _state.counters["objects"] = static_cast<double>(scene.ObjectCount());
}
BENCHMARK(BM_BuiltinSceneFrame)->Arg(5)->Arg(120)->ArgName("afterSeconds")->Unit(benchmark::kMicrosecond);

void BM_BuiltinSceneLoad(benchmark::State& _state) {
    RegisterAllComponents();
    for (auto _ : _state) {
        SceneLoadResult r = LoadBuiltinScene();
        benchmark::DoNotOptimize(r.scene.get());
    }
}
BENCHMARK(BM_BuiltinSceneLoad)->Unit(benchmark::kMillisecond);

}  // namespace
