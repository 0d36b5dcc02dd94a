#pragma once

#include <cstdint>

#include "platform/core/vec3.h"
#include "platform/scene/component.h"

namespace orchard {

// The build settings of the scene's navigation mesh, and the handle through
// which the mesh is built and refreshed. The mesh itself lives in the scene's
// NavigationWorld; a scene holds one surface.
class NavMeshSurface : public Component {
public:
    void Fields(FieldVisitor& _v) override;

    // Discards the mesh and builds it anew from the scene's NavSource and
    // NavObstacle objects. Finishes before it returns; false (with a message
    // on stderr) when the settings are unusable.
    bool BuildNavMesh();
    // Rebuilds only the tiles whose sources or obstacles changed since the last
    // build or refresh; the tile work finishes over the following frames. Builds
    // the mesh fully when there is none yet.
    void UpdateNavMesh();
    // No tile work of a refresh is outstanding.
    bool IsUpToDate() const;

    float agentRadius = 0.4f;   // units; walls and obstacles keep agents this far away
    float agentHeight = 1.8f;   // units of headroom an agent needs
    float agentClimb = 0.4f;    // highest step, units
    float maxSlope = 45.0f;     // degrees
    float cellSize = 0.2f;      // horizontal voxel size, units
    float cellHeight = 0.1f;    // vertical voxel size, units
    int32_t tileSize = 48;      // tile edge in cells (8 to 200)
    // Region the mesh covers; a zero size takes the bounds of the sources.
    Vec3 boundsCenter;
    Vec3 boundsSize;
    int32_t maxObstacles = 512;        // carved pieces the mesh can hold at once
    int32_t tileUpdatesPerFrame = 16;  // tile rebuilds per frame while a refresh runs
};

}  // namespace orchard
