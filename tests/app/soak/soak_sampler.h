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
        STORED,        // objects in the scene's storage (live, templates, awaiting reclaim)
        HANDLES,       // handle slots ever handed out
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
    };

    // Call after every frame: takes a sample at game time 0 and at each whole minute.
    void Observe(Scene& _scene);
    const std::vector<Sample>& Samples() const { return samples; }

    // The rule, with the run cut in thirds (for an hour: warm-up 0-20 min,
    // reference 20-40, judged 40-60): the largest value of the last third may
    // exceed the largest of the middle third by at most the allowance of its
    // measure (4 MB of memory; 2 % or 3 of a count, whichever is more).
    // Returns one line per breach; empty when nothing grows.
    std::vector<std::string> Growth() const { return GrowthOf(samples); }
    static std::vector<std::string> GrowthOf(const std::vector<Sample>& _samples);
    static int64_t Allowance(Measure _m, int64_t _reference);

    // The samples as a table, one line a minute.
    std::string Table() const;
    // CSV of the samples with a header line.
    std::string Csv() const;

private:
    std::vector<Sample> samples;
};

}  // namespace orchard::test
