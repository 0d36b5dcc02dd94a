#include "game/core/game_components.h"
#include "game/core/navmesh_baker.h"
#include "platform/scene/component_registry.h"

namespace orchard {

void RegisterCoreComponents(ComponentRegistry& _registry) {
    _registry.Add<NavmeshBaker>("NavmeshBaker");
}

}  // namespace orchard
