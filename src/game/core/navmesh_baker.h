#pragma once

#include "game/core/singleton.h"
#include "platform/navigation/nav_mesh_surface.h"
#include "platform/scene/ref.h"

namespace orchard {

// Builds the navigation mesh that the workers walk on at start-up, and
// refreshes it 0.1 s after each request (a build zone or an upgrade zone asks
// when something has been built).
class NavmeshBaker : public Singleton<NavmeshBaker> {
public:
    void Fields(FieldVisitor& _v) override;
    // Discards the surface's mesh and builds it anew from the scene.
    void OnStart() override;
    // Asks for NextFrame 0.1 s later; requests are not merged, each gives a refresh.
    void UpdateNavmesh();
    // Refreshes the surface's mesh in place; the tile work finishes over the
    // following frames.
    void NextFrame();

    // The scene's surface; when unset, the first NavMeshSurface in the scene.
    Ref<NavMeshSurface> surface;

private:
    NavMeshSurface* Surface();
};

}  // namespace orchard
