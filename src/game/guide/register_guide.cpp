#include "game/game_components.h"
#include "game/guide/guide.h"
#include "platform/scene/component_registry.h"

namespace orchard {

void RegisterGuideComponents(ComponentRegistry& _registry) {
    _registry.Add<Guide>("Guide");
    // The pause panel's "Skip guide".
    _registry.AddOperation<Guide>("Guide", "Skip", &Guide::Skip);
}

}  // namespace orchard
