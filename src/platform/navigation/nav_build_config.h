#pragma once

#include <cstdint>
#include <string>

#include "platform/core/vec3.h"

namespace orchard {

class NavMeshSurface;

// The values a navigation mesh is built with, taken from a NavMeshSurface at a
// full build and kept for the refreshes that follow it.
struct NavBuildConfig {
    float agentRadius = 0.4f;
    float agentHeight = 1.8f;
    float agentClimb = 0.4f;
    float maxSlope = 45.0f;
    float cellSize = 0.2f;
    float cellHeight = 0.1f;
    int32_t tileSize = 48;
    Vec3 boundsCenter;
    Vec3 boundsSize;
    int32_t maxObstacles = 512;
    int32_t tileUpdatesPerFrame = 16;

    static NavBuildConfig From(const NavMeshSurface& _surface);
    // Empty when every value is usable, else what is wrong and what was expected.
    std::string Validate() const;
    // Cells of padding around each tile, enough for the agent radius.
    int BorderCells() const;
};

}  // namespace orchard
