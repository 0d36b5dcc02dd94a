#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/services/sound.h"

namespace orchard {

// Counts the effects played and the hums running, by name; the default where
// nothing is heard (headless runs without --audio-out, tests). Its memory
// stays as small as the list of names however long the game runs.
class CountingSound final : public Sound {
public:
    void Play(std::string_view _effect, float /*_pitch*/) override { ++plays[std::string(_effect)]; }
    void StartHum(std::string_view _effect, const void* /*_source*/) override { ++hums[std::string(_effect)]; }
    void StopHum(std::string_view _effect, const void* /*_source*/) override {
        auto it = hums.find(_effect);
        if (it != hums.end() && it->second > 0) --it->second;
    }
    int Plays(std::string_view _effect) const {
        auto it = plays.find(_effect);
        return it == plays.end() ? 0 : it->second;
    }
    // Hums of the name started and not stopped.
    int Humming(std::string_view _effect) const {
        auto it = hums.find(_effect);
        return it == hums.end() ? 0 : it->second;
    }

private:
    std::map<std::string, int, std::less<>> plays;
    std::map<std::string, int, std::less<>> hums;
};

}  // namespace orchard
