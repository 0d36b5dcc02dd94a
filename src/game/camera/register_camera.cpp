/*
 * Registers the follow camera with the component registry under the name "CameraController".
 */
#include "game/camera/camera_controller.h"
#include "game/game_components.h"
#include "platform/scene/component_registry.h"

namespace orchard {

void RegisterCameraComponents(ComponentRegistry& _registry) {
    _registry.Add<CameraController>("CameraController");
}

}  // namespace orchard
