#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/vec3.h"

namespace orchard {
class Scene;
}

namespace orchard::test {

// Watches the bodies and navigation agents of the farm after every frame and
// notes every fault: a body that is not a finite point above the ground or
// the water inside the farm's bounds (fallen through, flung off, sunk), an
// agent off the navigation mesh, or one that moved further in a frame than
// its speed allows (teleported, scattered).
class WorldWatch {
public:
    // The farm: ground 70 x 70 centred on the origin with its top at y = 0,
    // water round it with its top at y = -0.35.
    struct Bounds {
        float halfSize = 35.5f;  // units from the origin along x and z
        float floor = -0.3f;     // lowest centre of a body, units
        float ceiling = 40.0f;   // highest centre of a body, units
    };

    explicit WorldWatch(Bounds _bounds) : bounds(_bounds) {}
    WorldWatch() : WorldWatch(Bounds{}) {}

    // Call after every frame; _dt is the frame's duration after clamping.
    void Observe(Scene& _scene);

    const std::vector<std::string>& Faults() const { return faults; }
    // The faults, at most _limit of them, one a line.
    std::string Report(size_t _limit = 20) const;
    // Bodies and agents looked at, summed over the frames.
    size_t BodiesSeen() const { return bodiesSeen; }
    size_t AgentsSeen() const { return agentsSeen; }
    // The farthest any agent went in one frame, in units per second of frame time.
    float FastestAgent() const { return fastest; }

private:
    using Key = std::pair<uint32_t, uint32_t>;
    void Fault(const Scene& _scene, std::string _what);

    Bounds bounds;
    std::vector<std::string> faults;
    size_t bodiesSeen = 0;
    size_t agentsSeen = 0;
    std::map<Key, Vec3> agentsLast;  // each agent's position after the last frame
    float fastest = 0.0f;
};

}  // namespace orchard::test
