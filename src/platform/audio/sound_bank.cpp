/*
 * Renders every sound up front, so later lookups only read. Descriptions, names and buffers share
 * one index, the effect's place in the library.
 */
#include "platform/audio/sound_bank.h"

#include "platform/audio/synthesizer.h"

namespace orchard {

SoundBank::SoundBank(const SoundLibrary& _library) : library(_library) {
    for (const SoundDescription& s : library.effects) {
        // The name views point into the bank's own library copy, not the argument's.
        effects.push_back(s.name);
        buffers.push_back(Synthesizer::Render(s));
    }
    if (library.music) music = Synthesizer::RenderMusic(*library.music);
}

int SoundBank::Find(std::string_view _name) const {
    for (size_t i = 0; i < effects.size(); ++i)
        if (effects[i] == _name) return int(i);
    return -1;
}

size_t SoundBank::Bytes() const {
    size_t n = music ? music->Bytes() : 0;
    for (const SoundBuffer& b : buffers) n += b.Bytes();
    return n;
}

}  // namespace orchard
