#pragma once

#include <cstdint>

namespace orchard {

// The game's one seedable random source (xoshiro128**), the same sequence on
// every machine for the same seed.
class Random {
public:
    explicit Random(uint64_t _seed = 1) { Seed(_seed); }
    void Seed(uint64_t _seed);

    // Integer from _min up to but excluding _max; _min when the range is empty.
    int Range(int _min, int _max);
    // Real number from _min to _max, both ends included.
    float Range(float _min, float _max);
    // Real number from 0 to 1, both ends included.
    float Value() { return Range(0.0f, 1.0f); }
    uint32_t NextU32();

private:
    uint32_t s[4];
};

}  // namespace orchard
