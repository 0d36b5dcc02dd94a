/*
 * Enters WorkerScript in the component registry under its own name, without any operations.
 */
#include "game/game_components.h"
#include "game/workers/worker_script.h"
#include "platform/scene/component_registry.h"

namespace orchard {

void RegisterWorkerComponents(ComponentRegistry& _registry) { _registry.Add<WorkerScript>("WorkerScript"); }

}  // namespace orchard
