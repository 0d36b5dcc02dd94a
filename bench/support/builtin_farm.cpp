/*
 * Loads the built-in scene for a benchmark; a failed load marks the state as skipped but still
 * returns, so callers check the pointer.
 */
#include "support/builtin_farm.h"

#include <benchmark/benchmark.h>

#include "app/game_session.h"
#include "platform/data/scene_loader.h"

namespace orchard::bench {

std::unique_ptr<Scene> LoadBuiltinFarm(benchmark::State& _state) {
    RegisterAllComponents();
    SceneLoadResult r = LoadBuiltinScene();
    if (!r.Ok()) _state.SkipWithError("the built-in scene does not load");
    return std::move(r.scene);
}

}  // namespace orchard::bench
