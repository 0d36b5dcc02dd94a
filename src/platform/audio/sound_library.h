#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/music_description.h"
#include "platform/audio/sound_description.h"
#include "platform/data/scene_fault.h"

namespace orchard {

// Everything a sound file describes: the effects by name and the music loop.
struct SoundLibrary {
    std::vector<SoundDescription> effects;
    std::optional<MusicDescription> music;

    // Reads and checks a sound file's text; nothing with every fault
    // ("file:line: what is wrong (what was expected)") in _faults.
    static std::optional<SoundLibrary> Parse(std::string_view _text, const std::string& _file,
                                             std::vector<SceneFault>& _faults);
    // The file compiled into the program (assets/sounds/sounds.json).
    static std::string_view BuiltinText();
    static constexpr std::string_view kBuiltinFileName = "sounds.json (built-in)";
};

}  // namespace orchard
