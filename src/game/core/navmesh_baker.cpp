/*
 * Builds the scene's navigation mesh at start-up and refreshes it a short delay after each
 * request.
 */
#include "game/core/navmesh_baker.h"

namespace orchard {

namespace {
constexpr float kRefreshDelay = 0.1f;  // seconds from a request to its refresh
}  // namespace

void NavmeshBaker::Fields(FieldVisitor& _v) { _v.Data("surface", surface); }

NavMeshSurface* NavmeshBaker::Surface() {
    // The search result is not stored, so an unset surface is looked up again on each call; with
    // none in the scene, callers do nothing.
    if (NavMeshSurface* s = surface.Get()) return s;
    return GetScene().FindObjectOfType<NavMeshSurface>();
}

void NavmeshBaker::OnStart() {
    if (NavMeshSurface* s = Surface()) s->BuildNavMesh();
}

void NavmeshBaker::UpdateNavmesh() { Invoke(&NavmeshBaker::NextFrame, kRefreshDelay); }

void NavmeshBaker::NextFrame() {
    if (NavMeshSurface* s = Surface()) s->UpdateNavMesh();
}

}  // namespace orchard
