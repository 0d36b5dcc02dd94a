#pragma once

#include <string>
#include <vector>

#include "platform/audio/tone_layer.h"

namespace orchard {

// One effect as the sound file describes it: how it sounds (its layers) and
// how the mixer plays it.
struct SoundDescription {
    std::string name;
    int line = 0;  // in the sound file, for messages
    std::vector<ToneLayer> layers;
    float volume = 1.0f;        // 0 to 1
    float pan = 0.0f;           // -1 left to 1 right
    int priority = 1;           // a full mixer drops the lowest first; higher wins
    float minInterval = 0.0f;   // seconds between two starts; plays sooner wait their turn
    int maxQueued = 8;          // plays that may wait their turn; more are dropped
    float pitchJitter = 0.0f;   // semitones, each play drawn within ±
    float volumeJitter = 0.0f;  // fraction of the volume, each play drawn within ±
    // A run: each play within riseReset seconds of the last one sounds
    // riseStep semitones higher, up to riseMax; a pause starts again at the bottom.
    float riseStep = 0.0f;
    float riseMax = 0.0f;
    float riseReset = 0.5f;
    bool loop = false;       // a hum: plays until stopped, the buffer loops seamlessly
    float fadeOut = 0.08f;   // seconds a stopped hum takes to fall silent
};

}  // namespace orchard
