#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace orchard {
class Scene;
}

namespace orchard::test {

// Samples what a long run holds once a game minute: resident memory and the
// counts of everything that could pile up (objects, bodies, agents, tweens,
// delayed calls, routines, handle slots), and judges whether any of them
// still grows once the game has warmed up.
class SoakSampler {
public:
    enum Measure : size_t {
        RESIDENT_KB,   // resident memory of the process
        OBJECTS,       // live scene objects
        UNRECLAIMED,   // objects in the scene's storage that are not live: templates, removed ones not yet reclaimed
        HANDLES,       // handle slots in use (objects and components alive or awaiting reclaim)
        BODIES,        // rigid bodies registered with the physics world
        COLLIDERS,     // colliders registered with the physics world
        BULLET,        // collision objects in Bullet's world
        AGENTS,        // navigation agents
        TWEENS,        // running tweens
        CALLS,         // delayed calls waiting
        ROUTINES,      // timed routines waiting
        MEASURE_COUNT
    };
    static const char* Name(Measure _m);

    struct Sample {
        int minute = 0;
        double time = 0.0;  // game seconds
        std::array<int64_t, MEASURE_COUNT> values{};
        int buildings = 0;  // plots, machines and stalls standing
        int farmSize = 0;   // buildings, workers and the panel levels: what the player has bought of the farm
    };

    // Call after every frame: takes a sample at game time 0 and at each whole minute.
    void Observe(Scene& _scene);
    const std::vector<Sample>& Samples() const { return samples; }

    // The rule, with the run cut in thirds (for an hour: warm-up 0-20 min,
    // reference 20-40, judged 40-60): both the largest and the smallest value
    // of the last third may exceed those of the middle third by at most the
    // allowance of the measure (4 MB of memory; 5 % or 5 of a count, whichever
    // is more: counts swing with the cash and slices about; at the peaks of
    // the counts that come in bursts with visitors, cash, slices in flight and
    // purchases, 25 % or 10; agents, routines and unreclaimed objects keep 5). The smallest values are the floor that a slow leak lifts; the
    // largest catch a pile-up. The measures that grow with the farm as the
    // player buys buildings and workers (objects, bodies, colliders, agents,
    // tweens, delayed calls, handles) are judged from the minute the farm
    // last grew (a building, a worker or a panel level; machine levels add
    // little; or from the first third, if later): the span after it
    // halved into reference and judged, and only when it is 6 minutes or
    // more. Memory, unreclaimed objects and routines are judged in thirds
    // always. And at every sample Bullet's world holds no more objects than
    // there are colliders. Returns one line per breach; empty when nothing grows.
    // Memory is left unjudged when !_judgeMemory: the address sanitizer holds
    // freed blocks back (its quarantine, 256 MB), so resident memory climbs there.
    std::vector<std::string> Growth(bool _judgeMemory = true) const {
        return GrowthOf(samples, FarmCompleteMinute(samples), _judgeMemory);
    }
    // _farmFrom: the minute from which the farm stands complete; below 0, never.
    static std::vector<std::string> GrowthOf(const std::vector<Sample>& _samples, int _farmFrom, bool _judgeMemory = true);
    // The minute of the last sample whose farm size differs from the one before (0 if none does).
    static int FarmCompleteMinute(const std::vector<Sample>& _samples);
    static int64_t Allowance(Measure _m, int64_t _reference, bool _peak);
    static bool GrowsWithTheFarm(Measure _m);

    // The samples as a table, one line a minute.
    std::string Table() const;
    // CSV of the samples with a header line.
    std::string Csv() const;

private:
    std::vector<Sample> samples;
};

}  // namespace orchard::test
