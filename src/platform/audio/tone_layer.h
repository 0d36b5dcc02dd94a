#pragma once

#include "platform/audio/amplitude_envelope.h"
#include "platform/audio/audio_filter.h"
#include "platform/audio/pitch_envelope.h"
#include "platform/audio/waveform.h"

namespace orchard {

// One voice of an effect: an oscillator shaped by a pitch and an amplitude
// envelope and a filter, starting `start` seconds into the effect.
struct ToneLayer {
    Waveform wave = Waveform::SINE;
    float start = 0.0f;  // seconds
    PitchEnvelope pitch;
    AmplitudeEnvelope amplitude;  // its duration is the layer's
    float volume = 0.5f;          // 0 to 1
    FilterKind filter = FilterKind::NONE;
    float cutoffFrom = 2000.0f;  // Hz, glides exponentially to cutoffTo over the layer
    float cutoffTo = 2000.0f;
    float resonance = 0.707f;  // the filter's Q
};

}  // namespace orchard
