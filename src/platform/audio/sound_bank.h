#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/audio/sound_buffer.h"
#include "platform/audio/sound_library.h"

namespace orchard {

// Every effect of a sound library rendered once (at start-up), and the music
// loop; looked up by index, the index found by name.
class SoundBank {
public:
    explicit SoundBank(const SoundLibrary& _library);

    // The effect's index, or -1 for a name the library does not have.
    int Find(std::string_view _name) const;
    size_t Count() const { return effects.size(); }
    const SoundDescription& Description(int _index) const { return library.effects[size_t(_index)]; }
    const SoundBuffer& Buffer(int _index) const { return buffers[size_t(_index)]; }
    // The music loop, when the library has one.
    const SoundBuffer* Music() const { return music ? &*music : nullptr; }
    // Bytes of every rendered buffer, music included.
    size_t Bytes() const;

private:
    SoundLibrary library;
    std::vector<std::string_view> effects;
    std::vector<SoundBuffer> buffers;
    std::optional<SoundBuffer> music;
};

}  // namespace orchard
