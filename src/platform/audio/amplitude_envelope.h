#pragma once

namespace orchard {

// Loudness over a sound's life, 0 to 1: a linear rise over `attack`, a fall
// to `sustain` over `decay`, held, then a linear fall to 0 over the last
// `release` seconds of `duration`. Times in seconds.
struct AmplitudeEnvelope {
    float attack = 0.005f;
    float decay = 0.05f;
    float sustain = 0.6f;
    float release = 0.05f;
    float duration = 0.2f;

    float At(float _t) const;
};

}  // namespace orchard
