#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <string>

#include "app/game_session.h"
#include "game/harvest/fruit_spawner.h"
#include "game/player/stickman_controller.h"
#include "platform/data/builtin_scene.h"
#include "platform/data/scene_loader.h"
#include "support/late_game_scene.h"
#include "tooling/autopilot/autopilot.h"

namespace {

using namespace orchard;

// The built-in farm with its crowds at _percent of the largest that the scene
// file allows: each stall's queue (VisitorSpawner.maxCount, up to 100, a
// visitor every 0.6 sixtieths of a second), each plot's fruit
// (FruitSpawner.maxCount, up to 1000) and what a worker carries
// (WorkerScript.capacity, up to 1000).
std::string CrowdedFarm(int _percent) {
    nlohmann::json farm = nlohmann::json::parse(BuiltinSceneText());
    auto scaled = [&](int _max) { return std::max(1, _max * _percent / 100); };
    auto walk = [&](auto&& _self, nlohmann::json& _object) -> void {
        if (_object.contains("components")) {
            for (nlohmann::json& c : _object["components"]) {
                const std::string type = c.value("type", "");
                if (type == "VisitorSpawner") {
                    c["maxCount"] = scaled(100);
                    c["maxTimer"] = 0.6;
                } else if (type == "FruitSpawner") {
                    c["maxCount"] = scaled(1000);
                } else if (type == "WorkerScript") {
                    c["capacity"] = scaled(1000);
                }
            }
        }
        if (_object.contains("children"))
            for (nlohmann::json& child : _object["children"]) _self(_self, child);
    };
    for (const char* section : {"objects", "templates"})
        for (nlohmann::json& o : farm[section]) walk(walk, o);
    return farm.dump();
}

// One frame of 1/60 s of the late game (every building, five workers, full
// plots and queues, the autopilot playing) with the crowds at Arg percent of
// their largest: the frame's cost against the scene's object count
// (Complexity fits it; o(N) is a cost that grows in step with the crowd).
void BM_CrowdFrame(benchmark::State& _state) {
    const int percent = static_cast<int>(_state.range(0));
    std::unique_ptr<Scene> scene = bench::LoadLateGameScene(1, CrowdedFarm(percent));
    if (!scene) {
        _state.SkipWithError("the crowded farm does not load");
        return;
    }
    // The autopilot drives on: fruit is cut and grows again, visitors buy and leave.
    if (StickmanController* player = scene->FindObjectOfType<StickmanController>()) player->Owner().AddComponent<Autopilot>();
    bench::RunFor(*scene, 5.0);
    for (auto _ : _state) scene->Frame(1.0f / 60.0f);
    bench::LateGameCounts n = bench::CountLateGame(*scene);
    _state.SetComplexityN(n.objects);
    _state.counters["objects"] = n.objects;
    _state.counters["visitors"] = n.visitors;
    _state.counters["fruits"] = n.fruits;
    _state.counters["workers"] = n.workers;
}
BENCHMARK(BM_CrowdFrame)->Arg(12)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(600)->Complexity(benchmark::oN);

// The search for a plot's next free place (each spawn makes one) on a plot
// of Arg places all taken, the worst case: its cost against the plot's size.
void BM_PlotSpawnPlace(benchmark::State& _state) {
    const int places = static_cast<int>(_state.range(0));
    RegisterAllComponents();
    SceneLoadResult loaded = LoadScene(CrowdedFarm(100), "farm.json (changed)");
    if (!loaded.Ok()) {
        _state.SkipWithError("the crowded farm does not load");
        return;
    }
    Scene& scene = *loaded.scene;
    scene.Frame(1.0f / 60.0f);
    FruitSpawner* plot = scene.FindObjectsOfType<FruitSpawner>().front();
    plot->maxCount = places;
    while (static_cast<int>(plot->currentFruits.size()) < places) plot->SpawnFruit(false);
    for (auto _ : _state) benchmark::DoNotOptimize(plot->SpawnPlace());
    _state.SetComplexityN(places);
}
BENCHMARK(BM_PlotSpawnPlace)->Arg(125)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMicrosecond)->Complexity();

}  // namespace
