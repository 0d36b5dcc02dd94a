/*
 * Gives game code a handle on one walking agent while leaving path finding and movement to the
 * scene's NavigationWorld. Setters here store their value on the agent first and then notify the
 * world, which receives nothing but the agent and so has to read the new value from it. Queries
 * either look the world up and fall back to a plain answer when there is none, or read the
 * AgentState that the crowd keeps up to date.
 */
#include "platform/navigation/nav_agent.h"

#include "platform/navigation/nav_agent_state.h"
#include "platform/navigation/navigation_world.h"
#include "platform/scene/scene.h"

namespace orchard {

NavAgent::NavAgent() : state(std::make_unique<AgentState>()) {}

NavAgent::~NavAgent() = default;

void NavAgent::Fields(FieldVisitor& _v) {
    _v.Data("speed", speed, Between(0, 1000));
    _v.Data("acceleration", acceleration, Between(0, 10000));
    _v.Data("angularSpeed", angularSpeed, Between(0, 100000));
    _v.Data("radius", radius, Between(0, 10));
    _v.Data("height", height, Between(0, 1000));
    _v.Data("stoppingDistance", stoppingDistance, Between(0, 1000));
    _v.State("destination", destination);
    _v.State("stopped", stopped);
}

void NavAgent::OnCreate() { GetScene().System<NavigationWorld>().AddAgent(*this); }

void NavAgent::OnRemove() {
    // The world may be absent by the time of removal, and then there is nothing to unregister
    // from.
    if (NavigationWorld* world = GetScene().FindSystem<NavigationWorld>()) world->RemoveAgent(*this);
}

// An unreachable destination is let through even when repeated, so asking again after a failure
// starts a new attempt.
void NavAgent::SetDestination(const Vec3& _target) {
    // The same destination again keeps the path (or the search) under way, so
    // asking every frame never restarts a long search.
    if (state->hasDestination && !state->unreachable && Distance(destination, _target) < 1e-3f) return;
    destination = _target;
    GetScene().System<NavigationWorld>().RequestDestination(*this);
}

bool NavAgent::PathPending() const {
    const NavigationWorld* world = GetScene().FindSystem<NavigationWorld>();
    return world ? world->PathPending(*this) : state->hasDestination;
}

float NavAgent::RemainingDistance() const {
    const NavigationWorld* world = GetScene().FindSystem<NavigationWorld>();
    return world ? world->RemainingDistance(*this) : 0.0f;
}

void NavAgent::Stop() {
    stopped = true;
    GetScene().System<NavigationWorld>().AgentChanged(*this);
}

void NavAgent::Resume() {
    stopped = false;
    GetScene().System<NavigationWorld>().AgentChanged(*this);
}

void NavAgent::SetSpeed(float _speed) {
    speed = _speed;
    GetScene().System<NavigationWorld>().AgentChanged(*this);
}

Vec3 NavAgent::Velocity() const {
    const NavigationWorld* world = GetScene().FindSystem<NavigationWorld>();
    return world ? world->Velocity(*this) : Vec3{};
}

Vec3 NavAgent::PathEnd() const {
    // targetPoly stays 0 until the crowd accepts a first target; until then the agent's own
    // position is the answer.
    return state->hasDestination && state->targetPoly ? state->target : GetTransform().Position();
}

bool NavAgent::HasArrived() const { return state->hasDestination && state->arrived; }

}  // namespace orchard
