#pragma once

namespace orchard {

// Every buffer, voice and file of the game's sound runs at this rate (frames a second).
inline constexpr int kAudioRate = 48000;
// Output channels: left and right, interleaved.
inline constexpr int kAudioChannels = 2;

}  // namespace orchard
