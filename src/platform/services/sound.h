#pragma once

#include <string_view>

namespace orchard {

// The game's sound effects, by the names of the sound file. Play starts an
// effect now (game time); _pitch scales its pitch (1: as written). A hum
// plays from Start until Stop, one for each _source (the object making it).
class Sound {
public:
    virtual ~Sound() = default;
    virtual void Play(std::string_view _effect, float _pitch = 1.0f) = 0;
    virtual void StartHum(std::string_view _effect, const void* _source) = 0;
    virtual void StopHum(std::string_view _effect, const void* _source) = 0;
};

}  // namespace orchard
