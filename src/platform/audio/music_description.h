#pragma once

#include <string>
#include <vector>

#include "platform/audio/tone_layer.h"

namespace orchard {

// The music loop: a tune on a scale, a bass line and percussion, rendered once
// into one seamless loop. Notes are scale degrees (0 the root, 5 the root an
// octave up on a five-note scale); kRest is silence.
struct MusicDescription {
    static constexpr int kRest = -1000;
    int line = 0;
    float bpm = 100.0f;
    float rootHz = 261.63f;
    std::vector<int> scale = {0, 2, 4, 7, 9};  // semitones above the root
    int beatsPerBar = 4;
    int bars = 4;
    std::vector<int> melody;  // one degree an eighth note, repeated to fill the bars
    std::vector<int> bass;    // one degree a beat, an octave or two below, repeated
    std::string drums;        // one letter an eighth: k kick, s snare, h hat, . nothing; repeated
    ToneLayer lead, bassTone, kick, snare, hat;  // instruments: their pitch is the note's
    int bassOctave = -2;      // octaves the bass sits below the tune
    float volume = 0.5f;

    float Seconds() const { return float(beatsPerBar * bars) * 60.0f / bpm; }
};

}  // namespace orchard
