/*
 * Registers the four navigation component types with the given registry under text names, which
 * are plain literals and do not follow when a class is renamed.
 */
#include "platform/navigation/nav_agent.h"
#include "platform/navigation/nav_mesh_surface.h"
#include "platform/navigation/nav_obstacle.h"
#include "platform/navigation/nav_source.h"
#include "platform/platform_components.h"
#include "platform/scene/component_registry.h"

namespace orchard {

void RegisterNavigationComponents(ComponentRegistry& _registry) {
    _registry.Add<NavMeshSurface>("NavMeshSurface");
    _registry.Add<NavSource>("NavSource");
    _registry.Add<NavObstacle>("NavObstacle");
    _registry.Add<NavAgent>("NavAgent");
}

}  // namespace orchard
