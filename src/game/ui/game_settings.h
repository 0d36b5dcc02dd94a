#pragma once

#include <string_view>

#include "platform/scene/field_visitor.h"

namespace orchard {

// The player's choices on the pause panel, kept with the saved farm.
struct GameSettings {
    static constexpr std::string_view kRecordName = "GameSettings";

    bool sound = true;           // every sound, effects and music
    bool music = true;           // the music loop
    float effectsVolume = 1.0f;  // 0 to 1, of the effects' full volume
    float musicVolume = 1.0f;    // 0 to 1, of the music's full volume
    bool haptics = true;

    void Fields(FieldVisitor& _v) {
        _v.Data("sound", sound);
        _v.Data("music", music);
        _v.Data("effectsVolume", effectsVolume, Between(0, 1));
        _v.Data("musicVolume", musicVolume, Between(0, 1));
        _v.Data("haptics", haptics);
    }
};

}  // namespace orchard
