/*
 * Copies the build settings out of a NavMeshSurface and checks whether a mesh can be built with
 * them. From takes a snapshot without judging it, so Validate has to run on the result before its
 * numbers are relied on. Validate reports one problem at a time and checks the float ranges first,
 * because the tile width test divides by cellSize.
 */
#include "platform/navigation/nav_build_config.h"

#include <cmath>
#include <sstream>

#include "platform/navigation/nav_mesh_surface.h"

namespace orchard {

NavBuildConfig NavBuildConfig::From(const NavMeshSurface& _surface) {
    NavBuildConfig c;
    c.agentRadius = _surface.agentRadius;
    c.agentHeight = _surface.agentHeight;
    c.agentClimb = _surface.agentClimb;
    c.maxSlope = _surface.maxSlope;
    c.cellSize = _surface.cellSize;
    c.cellHeight = _surface.cellHeight;
    c.tileSize = _surface.tileSize;
    c.boundsCenter = _surface.boundsCenter;
    c.boundsSize = _surface.boundsSize;
    c.maxObstacles = _surface.maxObstacles;
    c.tileUpdatesPerFrame = _surface.tileUpdatesPerFrame;
    return c;
}

// A radius of 0.4 with a cell size of 0.2 gives 2 + 3 = 5 cells. cellSize must not be 0.
int NavBuildConfig::BorderCells() const { return static_cast<int>(std::ceil(agentRadius / cellSize)) + 3; }

std::string NavBuildConfig::Validate() const {
    std::ostringstream err;
    // Written as a negated in-range test so that NaN fails too; the tellp check keeps the first
    // message and drops later ones.
    auto range = [&](const char* _name, float _v, float _lo, float _hi) {
        if (!(std::isfinite(_v) && _v >= _lo && _v <= _hi) && err.tellp() == 0)
            err << _name << " is " << _v << " (expected " << _lo << " to " << _hi << ")";
    };
    range("cellSize", cellSize, 0.01f, 10.0f);
    range("cellHeight", cellHeight, 0.01f, 10.0f);
    range("agentRadius", agentRadius, 0.0f, 50.0f);
    range("agentHeight", agentHeight, 0.01f, 100.0f);
    range("agentClimb", agentClimb, 0.0f, 100.0f);
    range("maxSlope", maxSlope, 0.0f, 89.0f);
    range("boundsSize.x", boundsSize.x, 0.0f, 1e5f);
    range("boundsSize.y", boundsSize.y, 0.0f, 1e5f);
    range("boundsSize.z", boundsSize.z, 0.0f, 1e5f);
    if (err.tellp() != 0) return err.str();
    // The border lies on both sides of a tile: 48 cells with a border of 5 make 58, which fits,
    // while 200 with a border of 28 make 256 and are refused.
    if (tileSize < 8 || tileSize > 200) {
        err << "tileSize is " << tileSize << " (expected 8 to 200 cells)";
    } else if (tileSize + 2 * BorderCells() > 255) {
        err << "tileSize " << tileSize << " with agentRadius " << agentRadius << " and cellSize " << cellSize
            << " gives tiles wider than 255 cells (expected a smaller tileSize or a larger cellSize)";
    } else if (maxObstacles < 1 || maxObstacles > 65535) {
        err << "maxObstacles is " << maxObstacles << " (expected 1 to 65535)";
    } else if (tileUpdatesPerFrame < 1) {
        err << "tileUpdatesPerFrame is " << tileUpdatesPerFrame << " (expected 1 or more)";
    }
    return err.str();
}

}  // namespace orchard
