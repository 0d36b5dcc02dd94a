/*
 * Produces repeatable random numbers from four 32-bit words of state. Seed fills the state,
 * NextU32 advances it, and both Range methods draw from NextU32, so each call shifts the sequence
 * for later callers.
 */
#include "platform/time/random.h"

namespace orchard {

namespace {
uint64_t SplitMix(uint64_t& _x) {
    uint64_t z = (_x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
// _k must be 1 to 31, since shifting by 32 is undefined.
uint32_t Rotl(uint32_t _x, int _k) { return (_x << _k) | (_x >> (32 - _k)); }
}  // namespace

void Random::Seed(uint64_t _seed) {
    uint64_t x = _seed;
    for (int i = 0; i < 4; i += 2) {
        uint64_t v = SplitMix(x);
        s[i] = static_cast<uint32_t>(v);
        s[i + 1] = static_cast<uint32_t>(v >> 32);
    }
}

uint32_t Random::NextU32() {
    uint32_t result = Rotl(s[1] * 5, 7) * 9;
    uint32_t t = s[1] << 9;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 11);
    return result;
}

int Random::Range(int _min, int _max) {
    if (_max <= _min) return _min;
    // Widened to 64 bits because _max - _min can overflow an int.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(_max) - _min);
    // Rejection keeps every value equally likely.
    uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
    uint64_t v;
    // For a span of 10 the limit is 4294967290, so the top six raw values are drawn again.
    do {
        v = NextU32();
    } while (v >= limit);
    return static_cast<int>(_min + static_cast<int64_t>(v % span));
}

float Random::Range(float _min, float _max) {
    // 24 random bits over 2^24 - 1 reach both 0 and 1 exactly.
    float unit = static_cast<float>(NextU32() >> 8) / 16777215.0f;
    return _min + (_max - _min) * unit;
}

}  // namespace orchard
