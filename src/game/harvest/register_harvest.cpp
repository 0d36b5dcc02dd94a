/*
 * Ties each harvest behaviour type to a text name in the registry it is given. The names match the
 * class names, and the function keeps no state of its own.
 */
#include "game/game_components.h"
#include "game/harvest/container_script.h"
#include "game/harvest/fruit_spawner.h"
#include "game/harvest/item_script.h"
#include "game/harvest/roller_script.h"
#include "game/harvest/slice_script.h"
#include "platform/scene/component_registry.h"

namespace orchard {

void RegisterHarvestComponents(ComponentRegistry& _registry) {
    _registry.Add<FruitSpawner>("FruitSpawner");
    _registry.Add<ItemScript>("ItemScript");
    _registry.Add<SliceScript>("SliceScript");
    _registry.Add<ContainerScript>("ContainerScript");
    _registry.Add<RollerScript>("RollerScript");
}

}  // namespace orchard
