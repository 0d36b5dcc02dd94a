#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orchard {

// A rendered sound: mono 16-bit samples at kAudioRate.
struct SoundBuffer {
    std::vector<int16_t> samples;
    bool loop = false;  // the end joins the start without a click

    size_t Bytes() const { return samples.size() * sizeof(int16_t); }
    float Seconds() const;
};

}  // namespace orchard
