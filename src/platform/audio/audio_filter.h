#pragma once

namespace orchard {

enum class FilterKind { NONE, LOWPASS, HIGHPASS, BANDPASS };

// A two-pole state-variable filter (trapezoidal, stable at any cutoff below
// half the rate). The cutoff may move every sample.
class AudioFilter {
public:
    AudioFilter(FilterKind _kind, float _resonance) : kind(_kind), damping(1.0f / _resonance) {}
    // Filters one sample with the cutoff at _hz.
    float Next(float _in, float _hz);

private:
    FilterKind kind;
    float damping;
    float ic1 = 0.0f, ic2 = 0.0f;
    float cutoff = -1.0f;  // Hz of the coefficients below
    float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
};

}  // namespace orchard
