/*
 * Adds the four sales components, stall, cash, visitor and spawner, to the component registry,
 * each under a text key equal to its class name.
 */
#include "game/game_components.h"
#include "game/sales/coin_script.h"
#include "game/sales/stall_script.h"
#include "game/sales/visitor_script.h"
#include "game/sales/visitor_spawner.h"
#include "platform/scene/component_registry.h"

namespace orchard {

void RegisterSalesComponents(ComponentRegistry& _registry) {
    _registry.Add<StallScript>("StallScript");
    _registry.Add<CoinScript>("CoinScript");
    _registry.Add<VisitorScript>("VisitorScript");
    _registry.Add<VisitorSpawner>("VisitorSpawner");
}

}  // namespace orchard
