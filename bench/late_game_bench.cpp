/*
 * Measures one build of the late-game scene and reports what it holds, so that a change in the
 * setup shows up both as time and as different counts.
 */
#include <benchmark/benchmark.h>

#include "support/late_game_scene.h"

namespace {

using namespace orchard;

// Bringing the built-in scene to the late game (see support/late_game_scene.h),
// with what the scene then holds as counters.
void BM_LateGameSceneSetup(benchmark::State& _state) {
    // Declared outside the loop because the counters are filled after it, when the scene itself is
    // gone.
    bench::LateGameCounts n;
    for (auto _ : _state) {
        // The scene is destroyed at the end of the pass, so the time covers loading, counting and
        // teardown.
        std::unique_ptr<Scene> scene = bench::LoadLateGameScene(1);
        if (!scene) {
            _state.SkipWithError("the built-in scene does not load");
            return;
        }
        n = bench::CountLateGame(*scene);
    }
    _state.counters["buildings"] = n.buildings;
    _state.counters["zonesLeft"] = n.zonesLeft;
    _state.counters["workers"] = n.workers;
    _state.counters["fruits"] = n.fruits;
    _state.counters["plotRoom"] = n.plotRoom;
    _state.counters["slices"] = n.containerSlices;
    _state.counters["sliceRoom"] = n.containerRoom;
    _state.counters["shelved"] = n.shelved;
    _state.counters["visitors"] = n.visitors;
    _state.counters["cash"] = n.cash;
    _state.counters["objects"] = n.objects;
}
BENCHMARK(BM_LateGameSceneSetup)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
