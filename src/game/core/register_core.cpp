/*
 * Puts the core behaviours into the component registry under string names; Singleton::Instance
 * looks its class up in the registry to name an object it creates.
 */
#include "game/core/farm_tally.h"
#include "game/core/navmesh_baker.h"
#include "game/core/particles_script.h"
#include "game/core/person_look.h"
#include "game/game_components.h"
#include "platform/scene/component_registry.h"

namespace orchard {

void RegisterCoreComponents(ComponentRegistry& _registry) {
    _registry.Add<ParticlesScript>("ParticlesScript");
    _registry.Add<NavmeshBaker>("NavmeshBaker");
    _registry.Add<PersonLook>("PersonLook");
    _registry.Add<FarmTally>("FarmTally");
}

}  // namespace orchard
