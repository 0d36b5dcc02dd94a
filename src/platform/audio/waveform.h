#pragma once

namespace orchard {

// The shapes an oscillator makes; NOISE is white noise from the oscillator's own seed.
enum class Waveform { SINE, SQUARE, SAW, TRIANGLE, NOISE };

}  // namespace orchard
