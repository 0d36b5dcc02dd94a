#pragma once

#include <cstdint>

#include "platform/core/vec3.h"
#include "platform/navigation/nav_agent.h"

namespace orchard {

// What the crowd keeps per agent; only NavCrowd changes it.
struct NavAgent::AgentState {
    bool registered = false;      // between its creation step and its removal
    int slot = -1;                // crowd slot, -1 while the agent is off the crowd
    bool hasDestination = false;  // a destination was set
    bool requestPending = false;  // the destination still has to go to the crowd
    bool userPending = false;     // the caller's destination has no path yet
    bool arrived = false;         // within the stopping distance of the path's end
    bool unreachable = false;     // the mesh has no point at all near the destination
    uint64_t targetPoly = 0;
    Vec3 target;                  // the reachable point the agent walks to
    Vec3 written;                 // position last written to the transform
    int failures = 0;             // consecutive failed plans
    bool reported = false;        // a failure was reported once
    mutable uint64_t distanceStamp = 0;
    mutable float distance = 0.0f;
};

}  // namespace orchard
