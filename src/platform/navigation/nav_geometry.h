#pragma once

#include <string>
#include <vector>

#include "platform/core/vec3.h"
#include "platform/navigation/nav_volume.h"
#include "platform/scene/ref.h"

namespace orchard {

class Scene;

// The walkable triangles of one NavSource in world space.
struct NavSourceMesh {
    RefBase owner;
    std::vector<float> verts;  // x, y, z per vertex
    std::vector<int> tris;     // three vertex indices per triangle, facing outwards
    Vec3 bmin;
    Vec3 bmax;

    bool SameShape(const NavSourceMesh& _o) const;
};

// One NavObstacle's carved volume in world space.
struct NavObstacleRecord {
    RefBase owner;
    NavVolume volume;
};

// Every enabled NavSource on an active object, in the scene's order.
std::vector<NavSourceMesh> CollectNavSources(const Scene& _scene);
// Every enabled NavObstacle on an active object, grown by _agentRadius and
// reaching _agentHeight further down.
std::vector<NavObstacleRecord> CollectNavObstacles(const Scene& _scene, float _agentRadius, float _agentHeight);

}  // namespace orchard
