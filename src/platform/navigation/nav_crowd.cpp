/*
 * Keeps a Detour crowd in step with the scene's agents, in both directions. Update places or drops
 * agents, hands over waiting destinations, advances the crowd in short steps and then writes
 * positions and facing to the transforms; after each step AfterStep reads back what became of the
 * path requests. The flags in AgentState carry work between calls: a slot of -1 asks for placement
 * and requestPending asks for Issue, so a request made without a crowd is picked up later. Placing
 * an agent can rebuild or lose the whole crowd, so the crowd pointer has to be checked again after
 * Place.
 */
#include "platform/navigation/nav_crowd.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/navigation/nav_agent.h"
#include "platform/navigation/nav_agent_state.h"
#include "platform/navigation/nav_tile_mesh.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"

namespace orchard {

namespace {

constexpr float kMaxStep = 1.0f / 30.0f;  // longest crowd step, seconds
// A stopping distance of 0 counts as reached this close to the end, units.
constexpr float kArriveEpsilon = 0.02f;
// An arrived agent walks again once pushed this much beyond its stopping distance.
constexpr float kResumeSlack = 0.25f;
// A transform that moved this far from where the crowd put it was moved by the game.
constexpr float kTeleportDistance = 1e-3f;
constexpr float kCrowdAgentRadius = 2.0f;  // sizes the crowd's neighbour grid
constexpr int kMaxCorners = 64;
// The first and second failure in a row plan again, the third gives up.
constexpr int kMaxPlanFailures = 2;
// Separation is left out: it pushes agents apart across its whole query range
// (12 radii), far enough to hold them off their goals; overlaps are still resolved.
constexpr unsigned char kMovingFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
// Avoidance also steers from the mesh's edges, and slows an agent to a crawl
// when its goal lies next to one; within this distance of the end it is off.
constexpr float kApproachDistance = 2.0f;

Vec3 ToVec(const float* _p) { return {_p[0], _p[1], _p[2]}; }

}  // namespace

NavCrowd::NavCrowd() = default;

NavCrowd::~NavCrowd() { dtFreeCrowd(crowd); }

// Slots are cleared before the crowd is freed, because a slot number means nothing in the next
// crowd. Reinit therefore finds no placed agents here; the next Update or destination request
// places them on the new mesh.
void NavCrowd::Attach(NavTileMesh* _mesh) {
    for (NavAgent* a : agents) {
        NavAgent::AgentState& st = *a->state;
        st.slot = -1;
        if (st.hasDestination) st.requestPending = true;
    }
    dtFreeCrowd(crowd);
    crowd = nullptr;
    mesh = _mesh;
    if (mesh) Reinit(capacity);
}

// Rebuilds the crowd with room for at least one more than the registered agents: with 64 agents,
// 64 doubles to 128. If set-up fails the crowd stays null and no agent is moved until Attach makes
// a new one.
void NavCrowd::Reinit(int _capacity) {
    // Keep every placed agent where it stands; the crowd forgets slots.
    std::vector<NavAgent*> placed;
    for (NavAgent* a : agents)
        if (a->state->slot >= 0) placed.push_back(a);
    while (_capacity < static_cast<int>(agents.size()) + 1) _capacity *= 2;
    capacity = _capacity;
    if (!crowd) crowd = dtAllocCrowd();
    if (!crowd || !crowd->init(capacity, kCrowdAgentRadius, mesh->Mesh())) {
        std::fprintf(stderr, "navigation: the crowd of %d agents could not be set up (out of memory)\n", capacity);
        dtFreeCrowd(crowd);
        crowd = nullptr;
        return;
    }
    dtObstacleAvoidanceParams avoid = *crowd->getObstacleAvoidanceParams(0);
    avoid.velBias = 0.5f;
    avoid.adaptiveDivs = 5;
    avoid.adaptiveRings = 2;
    avoid.adaptiveDepth = 2;
    avoid.horizTime = 1.0f;
    crowd->setObstacleAvoidanceParams(0, &avoid);
    for (NavAgent* a : placed) {
        a->state->slot = -1;
        if (a->state->hasDestination && !a->state->unreachable) a->state->requestPending = true;
        Place(*a);
    }
}

void NavCrowd::ReplanAll() {
    for (NavAgent* a : agents) {
        NavAgent::AgentState& st = *a->state;
        if (!st.hasDestination) continue;
        // Giving up had also marked the agent as arrived, so both flags are cleared together or it
        // would stay halted. An agent that did reach its goal keeps its flag.
        if (st.unreachable) {
            st.unreachable = false;
            st.arrived = false;
        }
        st.failures = 0;
        st.requestPending = true;
    }
}

void NavCrowd::Add(NavAgent& _agent) {
    if (_agent.state->registered) return;
    _agent.state->registered = true;
    agents.push_back(&_agent);
}

void NavCrowd::Remove(NavAgent& _agent) {
    if (!_agent.state->registered) return;
    if (crowd && _agent.state->slot >= 0) crowd->removeAgent(_agent.state->slot);
    _agent.state->slot = -1;
    _agent.state->registered = false;
    std::erase(agents, &_agent);
}

void NavCrowd::RequestDestination(NavAgent& _agent) {
    NavAgent::AgentState& st = *_agent.state;
    st.hasDestination = true;
    st.requestPending = true;
    st.userPending = true;
    st.arrived = false;
    st.unreachable = false;
    st.failures = 0;
    st.reported = false;
    ++stamp;
    // Without a crowd or an active agent the flags set above are enough: Update issues the request
    // once the agent can be placed.
    if (!crowd || !st.registered || !_agent.IsActiveAndEnabled()) return;
    if (st.slot < 0 && !Place(_agent)) return;
    Issue(_agent);
    SyncParams(_agent);
}

void NavCrowd::Changed(NavAgent& _agent) {
    if (crowd && _agent.state->slot >= 0) SyncParams(_agent);
}

// Puts the agent on the mesh point nearest to its transform and moves the transform there. Returns
// false with the slot still -1 when there is no crowd, no mesh point, or no room even after
// doubling the capacity.
bool NavCrowd::Place(NavAgent& _agent) {
    NavAgent::AgentState& st = *_agent.state;
    uint64_t poly = 0;
    Vec3 at;
    if (!crowd || !mesh->NearestAnywhere(_agent.GetTransform().Position(), poly, at)) return false;
    dtCrowdAgentParams params{};
    FillParams(_agent, params);
    int slot = crowd->addAgent(&at.x, &params);
    if (slot < 0) {
        Reinit(capacity * 2);
        if (!crowd) return false;
        slot = crowd->addAgent(&at.x, &params);
        if (slot < 0) return false;
    }
    st.slot = slot;
    // A new slot knows no target, so a known destination has to be issued again.
    if (st.hasDestination && !st.unreachable) st.requestPending = true;
    Transform& t = _agent.GetTransform();
    t.SetPosition(ToVec(crowd->getAgent(slot)->npos));
    // Read back rather than copied from npos, so that rounding inside the transform is not taken
    // for a teleport by Update.
    st.written = t.Position();
    return true;
}

void NavCrowd::Unplace(NavAgent& _agent) {
    NavAgent::AgentState& st = *_agent.state;
    if (crowd && st.slot >= 0) crowd->removeAgent(st.slot);
    st.slot = -1;
    if (st.hasDestination && !st.unreachable) st.requestPending = true;
}

// Needs a valid slot. Snaps the destination to the mesh and asks the crowd for a path, whose
// outcome shows up later in AfterStep.
void NavCrowd::Issue(NavAgent& _agent) {
    NavAgent::AgentState& st = *_agent.state;
    st.requestPending = false;
    ++stamp;
    uint64_t poly = 0;
    Vec3 at;
    if (!mesh->NearestAnywhere(_agent.destination, poly, at)) {
        st.unreachable = true;
        st.userPending = false;
        st.arrived = true;
        st.target = _agent.GetTransform().Position();
        Report(_agent, "has no walkable point anywhere near its destination; it stays where it is");
        return;
    }
    if (!crowd->requestMoveTarget(st.slot, static_cast<dtPolyRef>(poly), &at.x)) {
        st.requestPending = true;  // tried again next frame
        return;
    }
    st.targetPoly = poly;
    st.target = at;
}

// Place calls this before the slot is set, and RemainingDistance then falls back to the straight
// line.
void NavCrowd::FillParams(const NavAgent& _agent, dtCrowdAgentParams& _params) const {
    bool halted = Halted(_agent);
    _params.radius = std::max(0.0f, _agent.radius);
    _params.height = std::max(0.01f, _agent.height);
    _params.maxAcceleration = std::max(0.0f, _agent.acceleration);
    _params.maxSpeed = halted ? 0.0f : std::max(0.0f, _agent.speed);
    // A radius of 0.4 gives a query range of 4.8 and an optimization range of 12 units; the lower
    // limits keep both above zero for a radius of 0.
    _params.collisionQueryRange = std::max(0.1f, _params.radius * 12.0f);
    _params.pathOptimizationRange = std::max(0.1f, _params.radius * 30.0f);
    _params.separationWeight = 0.0f;
    _params.updateFlags = halted ? 0 : kMovingFlags;
    if (!halted && !_agent.state->userPending && RemainingDistance(_agent) > kApproachDistance)
        _params.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
    _params.obstacleAvoidanceType = 0;
    _params.queryFilterType = 0;
    _params.userData = nullptr;
}

bool NavCrowd::Halted(const NavAgent& _agent) const {
    const NavAgent::AgentState& st = *_agent.state;
    return _agent.stopped || !st.hasDestination || st.arrived || st.unreachable;
}

void NavCrowd::SyncParams(NavAgent& _agent) {
    dtCrowdAgentParams want{};
    FillParams(_agent, want);
    dtCrowdAgent* ag = crowd->getEditableAgent(_agent.state->slot);
    const dtCrowdAgentParams& cur = ag->params;
    // The two ranges follow from the radius and the remaining fields are constant, so these five
    // comparisons catch every change.
    if (cur.radius != want.radius || cur.height != want.height || cur.maxAcceleration != want.maxAcceleration ||
        cur.maxSpeed != want.maxSpeed || cur.updateFlags != want.updateFlags)
        crowd->updateAgentParameters(_agent.state->slot, &want);
    if (Halted(_agent)) {
        // A halted agent stands at once; only other agents can push it.
        dtVset(ag->vel, 0, 0, 0);
        dtVset(ag->dvel, 0, 0, 0);
        dtVset(ag->nvel, 0, 0, 0);
        ag->desiredSpeed = 0.0f;
    }
}

void NavCrowd::Update(float _dt) {
    if (!crowd) return;
    for (NavAgent* a : agents) {
        NavAgent::AgentState& st = *a->state;
        if (!a->IsActiveAndEnabled()) {
            if (st.slot >= 0) Unplace(*a);
            continue;
        }
        if (st.slot >= 0 && Distance(a->GetTransform().Position(), st.written) > kTeleportDistance) Unplace(*a);
        if (st.slot < 0 && !Place(*a)) continue;
        // An earlier agent's Place may have lost the crowd while this one still holds its old slot
        // number.
        if (!crowd) return;
        if (st.requestPending) Issue(*a);
        SyncParams(*a);
    }
    if (_dt <= 0.0f) return;
    // 0.05 s becomes two steps of 0.025 s. The small subtraction keeps rounding from adding a
    // step, so 0.1 s stays at three.
    int steps = std::max(1, static_cast<int>(std::ceil(_dt / kMaxStep - 1e-4f)));
    float h = _dt / static_cast<float>(steps);
    for (int i = 0; i < steps && crowd; ++i) {
        crowd->update(h, nullptr);
        ++stamp;
        AfterStep();
    }
    if (!crowd) return;
    for (NavAgent* a : agents)
        if (a->state->slot >= 0) WriteTransform(*a, _dt);
}

void NavCrowd::AfterStep() {
    for (NavAgent* a : agents) {
        NavAgent::AgentState& st = *a->state;
        if (st.slot < 0) continue;
        dtCrowdAgent* ag = crowd->getEditableAgent(st.slot);
        if (ag->state == DT_CROWDAGENT_STATE_INVALID) {
            // Off the mesh (its ground was carved away): back onto the nearest point.
            Unplace(*a);
            if (!Place(*a) || !crowd) continue;
            if (st.requestPending) Issue(*a);
            SyncParams(*a);
            continue;
        }
        // While a request waits, the crowd's target state still belongs to the former one, so it
        // is not read.
        if (st.requestPending || !st.hasDestination || st.unreachable) {
            SyncParams(*a);
            continue;
        }
        switch (ag->targetState) {
        case DT_CROWDAGENT_TARGET_VALID: {
            st.failures = 0;
            // Cleared before the distance is taken, because RemainingDistance answers with the
            // straight line while it is set.
            st.userPending = false;
            float d = RemainingDistance(*a);
            float reach = std::max(a->stoppingDistance, kArriveEpsilon);
            // The slack stops a nudged agent from flipping between the two states: with a stopping
            // distance of 1 it arrives at 1 and walks again only beyond 1.25.
            if (!st.arrived && d <= reach) st.arrived = true;
            else if (st.arrived && d > reach + kResumeSlack) st.arrived = false;
            const dtPathCorridor& c = ag->corridor;
            if (c.getPathCount() > 0 && c.getLastPoly() != ag->targetRef) {
                // The destination cannot be reached: settle on the reachable end,
                // so the crowd does not search for it again and again.
                st.targetPoly = c.getLastPoly();
                st.target = ToVec(c.getTarget());
                crowd->requestMoveTarget(st.slot, c.getLastPoly(), c.getTarget());
            }
            break;
        }
        case DT_CROWDAGENT_TARGET_FAILED:
        case DT_CROWDAGENT_TARGET_NONE:
            // The crowd dropped the request (its target or start was carved away):
            // plan again from fresh nearest points, a few times at most.
            if (++st.failures <= kMaxPlanFailures) {
                Unplace(*a);
                if (!Place(*a) || !crowd) continue;
                Issue(*a);
            } else {
                st.unreachable = true;
                st.userPending = false;
                st.arrived = true;
                st.target = ToVec(ag->npos);
                Report(*a, "cannot find a path to its destination; it stays where it is");
            }
            break;
        default:
            break;
        }
        if (crowd && st.slot >= 0) SyncParams(*a);
    }
}

void NavCrowd::WriteTransform(NavAgent& _agent, float _dt) {
    NavAgent::AgentState& st = *_agent.state;
    const dtCrowdAgent* ag = crowd->getAgent(st.slot);
    Transform& t = _agent.GetTransform();
    Vec3 p = ToVec(ag->npos);
    if (Distance(p, t.Position()) > 1e-6f) t.SetPosition(p);
    st.written = t.Position();
    Vec3 flat{ag->vel[0], 0.0f, ag->vel[2]};
    // At low speed the direction says little, so the facing is kept. At 720 degrees per second a
    // frame of 1/60 s turns by at most 12 degrees.
    if (!Halted(_agent) && flat.Length() > 0.1f) {
        Quat want = Quat::LookRotation(flat.Normalized());
        t.SetRotation(RotateTowards(t.Rotation(), want, std::max(0.0f, _agent.angularSpeed) * _dt));
    }
}

bool NavCrowd::PathPending(const NavAgent& _agent) const {
    return _agent.state->hasDestination && _agent.state->userPending;
}

// Adds up the corners of the straightened path once per stamp; later calls return the cached
// value. The straight-line answer for an agent without a slot or path is not cached, as it depends
// on the transform.
float NavCrowd::RemainingDistance(const NavAgent& _agent) const {
    const NavAgent::AgentState& st = *_agent.state;
    if (!st.hasDestination || st.unreachable) return 0.0f;
    if (!crowd || st.slot < 0 || st.userPending) {
        Vec3 goal = st.targetPoly ? st.target : _agent.destination;
        return Distance(_agent.GetTransform().Position(), goal);
    }
    if (st.distanceStamp == stamp) return st.distance;
    const dtCrowdAgent* ag = crowd->getAgent(st.slot);
    const dtPathCorridor& c = ag->corridor;
    float d = 0.0f;
    if (c.getPathCount() == 0) {
        d = dtVdist(ag->npos, &st.target.x);
    } else {
        float corners[3 * kMaxCorners];
        int n = 0;
        mesh->Query()->findStraightPath(ag->npos, c.getTarget(), c.getPath(), c.getPathCount(), corners, nullptr,
                                        nullptr, &n, kMaxCorners);
        const float* prev = ag->npos;
        for (int i = 0; i < n; ++i) {
            d += dtVdist(prev, &corners[3 * i]);
            prev = &corners[3 * i];
        }
        // A full buffer may have cut the path short, so the rest counts as one straight line and
        // the result can be too low.
        if (n == kMaxCorners) d += dtVdist(prev, c.getTarget());
    }
    st.distanceStamp = stamp;
    st.distance = d;
    return d;
}

Vec3 NavCrowd::Velocity(const NavAgent& _agent) const {
    if (!crowd || _agent.state->slot < 0) return {};
    return ToVec(crowd->getAgent(_agent.state->slot)->vel);
}

int NavCrowd::PlacedCount() const {
    int n = 0;
    for (const NavAgent* a : agents)
        if (a->state->slot >= 0) ++n;
    return n;
}

// Prints once per destination: RequestDestination clears the flag, while ReplanAll leaves it set
// so that mesh changes do not repeat the message.
void NavCrowd::Report(NavAgent& _agent, const char* _what) {
    if (_agent.state->reported) return;
    _agent.state->reported = true;
    std::fprintf(stderr, "navigation: agent '%s' %s\n", _agent.Owner().Path().c_str(), _what);
}

}  // namespace orchard
