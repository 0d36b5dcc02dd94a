#pragma once

namespace orchard {

// Frequency over a sound's life, Hz: from `from` to `to` along an exponential
// glide of `glide` seconds (0: `to` from the start), then held; an optional
// vibrato of `vibratoDepth` semitones at `vibratoRate` Hz on top.
struct PitchEnvelope {
    float from = 440.0f;
    float to = 440.0f;
    float glide = 0.0f;
    float vibratoDepth = 0.0f;
    float vibratoRate = 0.0f;

    float At(float _t) const;
};

}  // namespace orchard
