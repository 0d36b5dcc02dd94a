#pragma once

#include <functional>
#include <set>
#include <string>

#include "platform/audio/mixer.h"
#include "platform/services/sound.h"
#include "platform/time/random.h"

namespace orchard {

// The sound service on a mixer: each play lands on the frame of the game
// time that the clock gives (seconds), its pitch and volume varied a little
// by a random source of its own (seeded from the game's seed, so the game's
// own sequence is untouched and a run repeats exactly).
class MixerSound final : public Sound {
public:
    MixerSound(Mixer& _mixer, std::function<double()> _clock, uint64_t _seed);
    void Play(std::string_view _effect, float _pitch = 1.0f) override;
    void StartHum(std::string_view _effect, const void* _source) override;
    void StopHum(std::string_view _effect, const void* _source) override;
    // Plays only this effect from now on (empty: every one), to hear or test it alone.
    void Solo(std::string _effect) { solo = std::move(_effect); }
    // Names asked for that the sound file does not have, each once.
    const std::set<std::string, std::less<>>& UnknownNames() const { return unknown; }

private:
    int Find(std::string_view _effect);
    uint64_t Now() const;

    Mixer* mixer;
    std::function<double()> clock;
    Random random;
    std::string solo;
    std::set<std::string, std::less<>> unknown;
};

}  // namespace orchard
