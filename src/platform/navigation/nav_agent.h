#pragma once

#include <memory>

#include "platform/core/vec3.h"
#include "platform/scene/component.h"

namespace orchard {

// Walks its object over the scene's navigation mesh (DetourCrowd). A
// destination off the mesh is replaced by the nearest reachable point. The
// crowd moves the object after the per-frame steps and turns it to face its
// motion; every setter may be called before the agent's start-up.
class NavAgent : public Component {
public:
    NavAgent();
    ~NavAgent() override;

    void Fields(FieldVisitor& _v) override;
    void OnCreate() override;
    void OnRemove() override;

    // Plans a path to _target; the same destination again changes nothing.
    void SetDestination(const Vec3& _target);
    Vec3 Destination() const { return destination; }
    // True while the path to the last destination is still being computed.
    bool PathPending() const;
    // Distance left along the path; 0 when there is none. While the path is
    // pending, the straight-line distance to the destination.
    float RemainingDistance() const;
    bool IsStopped() const { return stopped; }
    void Stop();    // halts where it is and keeps the destination
    void Resume();
    float Speed() const { return speed; }
    void SetSpeed(float _speed);
    float StoppingDistance() const { return stoppingDistance; }
    void SetStoppingDistance(float _d) { stoppingDistance = _d; }
    Vec3 Velocity() const;
    // The reachable point the agent walks to: the destination, or the mesh
    // point nearest to it; the agent's own position before a path exists.
    Vec3 PathEnd() const;
    // True once the agent stands within its stopping distance of PathEnd.
    bool HasArrived() const;

    struct AgentState;
    AgentState* GetState() const { return state.get(); }

private:
    friend class NavCrowd;
    float speed = 3.5f;           // units per second
    float acceleration = 30.0f;   // units per second squared
    float angularSpeed = 720.0f;  // degrees per second the object turns to face its motion
    float radius = 0.4f;          // units, for avoiding other agents
    float height = 1.8f;
    float stoppingDistance = 0.0f;  // units along the path before its end
    Vec3 destination;
    bool stopped = false;
    std::unique_ptr<AgentState> state;
};

}  // namespace orchard
