#pragma once

#include <memory>

#include "platform/scene/scene.h"

namespace benchmark {
class State;
}

namespace orchard::bench {

// The built-in farm, loaded with every component registered, before its first
// frame; null, and _state skipped with the reason, when it does not load.
std::unique_ptr<Scene> LoadBuiltinFarm(benchmark::State& _state);

}  // namespace orchard::bench
