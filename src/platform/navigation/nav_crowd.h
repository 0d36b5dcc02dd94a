#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/vec3.h"

class dtCrowd;
struct dtCrowdAgentParams;

namespace orchard {

class NavAgent;
class NavTileMesh;

// Drives the scene's NavAgents with DetourCrowd over a NavTileMesh: places
// them on the mesh, hands their destinations over (the nearest reachable point
// for one off the mesh), stops them within their stopping distance and writes
// their positions and facing back to their transforms.
class NavCrowd {
public:
    NavCrowd();
    ~NavCrowd();
    NavCrowd(const NavCrowd&) = delete;
    NavCrowd& operator=(const NavCrowd&) = delete;

    // Binds the crowd to a new mesh (nullptr: none). Every agent leaves the
    // crowd and is placed again, keeping its destination.
    void Attach(NavTileMesh* _mesh);
    // The mesh changed: every agent plans its path again (the old path is
    // followed meanwhile, and PathPending stays as it was).
    void ReplanAll();

    void Add(NavAgent& _agent);
    void Remove(NavAgent& _agent);
    void RequestDestination(NavAgent& _agent);
    // Speed, size or stop flag changed.
    void Changed(NavAgent& _agent);
    // Places new agents, advances the crowd by _dt and writes the transforms.
    void Update(float _dt);

    bool PathPending(const NavAgent& _agent) const;
    float RemainingDistance(const NavAgent& _agent) const;
    Vec3 Velocity(const NavAgent& _agent) const;
    int PlacedCount() const;
    size_t AgentCount() const { return agents.size(); }

private:
    void Reinit(int _capacity);
    bool Place(NavAgent& _agent);
    void Unplace(NavAgent& _agent);
    void Issue(NavAgent& _agent);
    void AfterStep();
    void SyncParams(NavAgent& _agent);
    void FillParams(const NavAgent& _agent, dtCrowdAgentParams& _params) const;
    bool Halted(const NavAgent& _agent) const;
    void WriteTransform(NavAgent& _agent, float _dt);
    void Report(NavAgent& _agent, const char* _what);

    dtCrowd* crowd = nullptr;
    NavTileMesh* mesh = nullptr;
    int capacity = 64;
    std::vector<NavAgent*> agents;  // registered in OnCreate, dropped in OnRemove
    uint64_t stamp = 1;             // grows with every crowd step; dates cached distances
};

}  // namespace orchard
