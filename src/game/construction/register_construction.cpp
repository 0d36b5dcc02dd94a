/*
 * Registers the build zones, machine upgrade zones and upgrade panels as components, then the
 * methods of the panels and upgrade zones that can be called by name. Each string is the
 * registered name, written apart from the C++ name, so renaming a class or method leaves it
 * unchanged.
 */
#include "game/construction/build_script.h"
#include "game/construction/upgrade_handler.h"
#include "game/construction/upgrade_script.h"
#include "game/game_components.h"
#include "platform/scene/component_registry.h"

namespace orchard {

void RegisterConstructionComponents(ComponentRegistry& _registry) {
    _registry.Add<BuildScript>("BuildScript");
    // A BuildScript by inheritance, but registered separately under its own name.
    _registry.Add<UpgradeScript>("UpgradeScript");
    _registry.Add<UpgradeHandler>("UpgradeHandler");

    // Panel buttons: each purchase takes the pressed button's object.
    _registry.AddOperation<UpgradeHandler>("UpgradeHandler", "UpgradeWheels", &UpgradeHandler::UpgradeWheels);
    _registry.AddOperation<UpgradeHandler>("UpgradeHandler", "UpgradeManipulators", &UpgradeHandler::UpgradeManipulators);
    _registry.AddOperation<UpgradeHandler>("UpgradeHandler", "UpgradeContainer", &UpgradeHandler::UpgradeContainer);
    // This purchase and the three after it take effect when the button's tilt ends; the vehicle
    // ones above act at the press.
    _registry.AddOperation<UpgradeHandler>("UpgradeHandler", "SpawnWorker", &UpgradeHandler::SpawnWorker);
    _registry.AddOperation<UpgradeHandler>("UpgradeHandler", "UpgradeCapacity", &UpgradeHandler::UpgradeCapacity);
    _registry.AddOperation<UpgradeHandler>("UpgradeHandler", "UpgradeWorkers", &UpgradeHandler::UpgradeWorkers);
    _registry.AddOperation<UpgradeHandler>("UpgradeHandler", "UpgradeFarms", &UpgradeHandler::UpgradeFarms);
    // Close buttons.
    _registry.AddOperation<UpgradeHandler>("UpgradeHandler", "CloseUpgradeCanvas", &UpgradeHandler::CloseUpgradeCanvas);
    _registry.AddOperation<UpgradeHandler>("UpgradeHandler", "CloseWorkerCanvas", &UpgradeHandler::CloseWorkerCanvas);
    _registry.AddOperation<UpgradeHandler>("UpgradeHandler", "CloseFarmCanvas", &UpgradeHandler::CloseFarmCanvas);
    // Scene events that show or hide a machine upgrade zone by a level.
    _registry.AddOperation<UpgradeScript>("UpgradeScript", "CheckActivity", &UpgradeScript::CheckActivity);
}

}  // namespace orchard
