/*
 * Registers the four processing behaviours, each under a string equal to its class name;
 * IcecreamMachineScript has its own entry beside its base BlenderScript, so either machine can be
 * named.
 */
#include "game/game_components.h"
#include "game/processing/blender_script.h"
#include "game/processing/icecream_machine_script.h"
#include "game/processing/production_script.h"
#include "game/processing/smoothie_script.h"
#include "platform/scene/component_registry.h"

namespace orchard {

void RegisterProcessingComponents(ComponentRegistry& _registry) {
    _registry.Add<BlenderScript>("BlenderScript");
    _registry.Add<IcecreamMachineScript>("IcecreamMachineScript");
    _registry.Add<ProductionScript>("ProductionScript");
    _registry.Add<SmoothieScript>("SmoothieScript");
}

}  // namespace orchard
