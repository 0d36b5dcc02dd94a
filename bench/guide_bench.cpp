#include <benchmark/benchmark.h>

#include <memory>

#include "game/guide/guide.h"
#include "game/player/stickman_controller.h"
#include "support/builtin_farm.h"

namespace {

using namespace orchard;

// The guide's own share of a frame on the built-in farm, after a few seconds
// of play: its per-frame reads and pictures, with the look round the scene
// that comes once every 60 frames. Arg 0: a step of the loop (the
// strawberries); arg 1: after the onboarding, with a wallet that can pay
// everything (the cheapest purchase is sought at each look).
void BM_GuideUpdate(benchmark::State& _state) {
    std::unique_ptr<Scene> farm = bench::LoadBuiltinFarm(_state);
    if (!farm) return;
    Scene& scene = *farm;
    Guide* guide = scene.FindObjectOfType<Guide>();
    StickmanController* player = scene.FindObjectOfType<StickmanController>();
    if (!guide || !player) {
        _state.SkipWithError("the built-in scene has no guide or no player");
        return;
    }
    guide->SetStep(_state.range(0) == 0 ? GuideStep::HARVEST : GuideStep::DONE);
    if (_state.range(0) == 1) player->SetWallet(1000000);
    for (int i = 0; i < 5 * 60; ++i) scene.Frame(1.0f / 60.0f);
    for (auto _ : _state) guide->Update(1.0f / 60.0f);
}
BENCHMARK(BM_GuideUpdate)->Arg(0)->Arg(1)->ArgName("afterOnboarding")->Unit(benchmark::kMicrosecond);

}  // namespace
