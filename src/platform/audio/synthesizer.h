#pragma once

#include <vector>

#include "platform/audio/music_description.h"
#include "platform/audio/sound_buffer.h"
#include "platform/audio/sound_description.h"

namespace orchard {

// Renders descriptions into buffers, once, at start-up. The same description
// always gives the same samples.
class Synthesizer {
public:
    static SoundBuffer Render(const SoundDescription& _sound);
    static SoundBuffer RenderMusic(const MusicDescription& _music);
    // Adds one layer into _mix (floats at kAudioRate) from frame _offset, its
    // pitch scaled by _pitch and its volume by _gain.
    static void AddLayer(const ToneLayer& _layer, float _pitch, float _gain, size_t _offset, uint32_t _seed,
                         std::vector<float>& _mix);
};

}  // namespace orchard
