#pragma once

#include <cstdint>

namespace orchard {

struct SoundBuffer;

enum class AudioBus { EFFECTS, MUSIC };

// One sound playing (or waiting for its start frame) in the mixer.
struct Voice {
    const SoundBuffer* buffer = nullptr;
    int effect = -1;        // the bank's index; -1 for the music
    AudioBus bus = AudioBus::EFFECTS;
    int priority = 0;
    uint64_t start = 0;     // output frame of its first sample
    uint64_t source = 0;    // the hum's owner (0: not a hum)
    double position = 0.0;  // in the buffer, samples
    float rate = 1.0f;      // buffer samples an output frame (the pitch)
    float left = 1.0f, right = 1.0f;
    float fade = 1.0f;      // 1 while playing; a stopped hum falls to 0 by fadeStep a frame
    float fadeStep = 0.0f;
    bool stopping = false;
};

}  // namespace orchard
