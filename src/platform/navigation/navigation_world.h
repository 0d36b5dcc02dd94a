#pragma once

#include <cstdint>
#include <memory>

#include "platform/core/vec3.h"
#include "platform/scene/scene_system.h"

namespace orchard {

class NavAgent;
class NavMeshSurface;
class Scene;

// The scene's navigation: a tiled mesh (Recast, DetourTileCache) built from
// the NavSource objects with the NavObstacle objects carved out, and the crowd
// (DetourCrowd) that walks the NavAgents on it. Reached by
// GetScene().System<NavigationWorld>().
class NavigationWorld : public SceneSystem {
public:
    explicit NavigationWorld(Scene& _scene);
    ~NavigationWorld() override;

    // Discards the mesh and builds it anew with _surface's settings. Finishes
    // before it returns; false (with a message on stderr naming the surface)
    // when the settings are unusable or the scene has no NavSource.
    bool Build(const NavMeshSurface& _surface);
    // Compares the sources and obstacles with those of the last build or
    // refresh and rebuilds only the tiles that changed: changed ground at once,
    // carving over the following frames (AfterUpdate). Uses the settings of the
    // last build; does nothing before one.
    void Refresh();

    bool HasMesh() const;
    // No refresh work is outstanding.
    bool IsUpToDate() const;
    // Agents registered now, and those of them placed in the crowd.
    size_t AgentCount() const;
    int PlacedAgentCount() const;
    int BuildCount() const { return buildCount; }
    int RefreshCount() const { return refreshCount; }
    // Detour tiles built since the last full build.
    uint64_t TileBuilds() const;
    // Tile-cache layers and carved obstacle pieces of the current mesh.
    int LayerCount() const;
    int ObstaclePieceCount() const;

    // The point of the mesh nearest to _point within _maxDistance along each
    // axis; false when there is none.
    bool SamplePosition(const Vec3& _point, float _maxDistance, Vec3& _hit) const;
    // Length of the shortest path between the mesh points nearest to _from and
    // _to, negative when none; _partial tells whether it stops short of _to.
    float PathLength(const Vec3& _from, const Vec3& _to, bool* _partial = nullptr) const;

    // Frame step 3: refresh work within its per-frame budget, then the crowd
    // advances by _dt and the agents' transforms follow.
    void AfterUpdate(float _dt) override;

    // For NavAgent.
    void AddAgent(NavAgent& _agent);
    void RemoveAgent(NavAgent& _agent);
    void RequestDestination(NavAgent& _agent);
    void AgentChanged(NavAgent& _agent);
    bool PathPending(const NavAgent& _agent) const;
    float RemainingDistance(const NavAgent& _agent) const;
    Vec3 Velocity(const NavAgent& _agent) const;

private:
    struct Impl;
    Scene& scene;
    std::unique_ptr<Impl> impl;
    int buildCount = 0;
    int refreshCount = 0;
};

}  // namespace orchard
