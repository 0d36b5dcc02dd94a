#pragma once

#include <cstddef>

namespace orchard {

// Keeps interleaved stereo under a ceiling: the gain drops at once to what
// the loudest channel of a frame needs and recovers over `release` seconds,
// both channels alike (the image stays put). The output never exceeds the ceiling.
class Limiter {
public:
    explicit Limiter(float _ceiling = 0.84f, float _release = 0.08f);
    void Process(float* _stereo, size_t _frames);
    // The gain applied to the last frame, 0 to 1.
    float Gain() const { return gain; }

private:
    float ceiling;
    float recover;  // per frame, the fraction of the way back to 1
    float gain = 1.0f;
};

}  // namespace orchard
