/*
 * Passes the build settings and the build or refresh requests of a surface on to the scene's
 * NavigationWorld, which does the work and keeps the result.
 */
#include "platform/navigation/nav_mesh_surface.h"

#include "platform/navigation/navigation_world.h"
#include "platform/scene/scene.h"

namespace orchard {

void NavMeshSurface::Fields(FieldVisitor& _v) {
    _v.Data("agentRadius", agentRadius);
    _v.Data("agentHeight", agentHeight);
    _v.Data("agentClimb", agentClimb);
    _v.Data("maxSlope", maxSlope);
    _v.Data("cellSize", cellSize);
    _v.Data("cellHeight", cellHeight);
    _v.Data("tileSize", tileSize);
    _v.Data("boundsCenter", boundsCenter);
    _v.Data("boundsSize", boundsSize);
    _v.Data("maxObstacles", maxObstacles);
    _v.Data("tileUpdatesPerFrame", tileUpdatesPerFrame);
}

bool NavMeshSurface::BuildNavMesh() { return GetScene().System<NavigationWorld>().Build(*this); }

// Refresh takes no surface, so settings edited since the last build are not passed along here;
// BuildNavMesh passes them.
void NavMeshSurface::UpdateNavMesh() {
    NavigationWorld& world = GetScene().System<NavigationWorld>();
    if (world.HasMesh()) {
        world.Refresh();
    } else {
        world.Build(*this);
    }
}

bool NavMeshSurface::IsUpToDate() const {
    // Without a NavigationWorld in the scene the answer is false.
    const NavigationWorld* world = GetScene().FindSystem<NavigationWorld>();
    return world && world->IsUpToDate();
}

}  // namespace orchard
