/*
 * Translates the game's calls, made by effect name and source pointer, into the mixer's calls by
 * index, number and output frame. The clock is read on each call, so a sound is placed at the
 * moment it was asked for. Names the bank lacks are collected and otherwise ignored.
 */
#include "platform/audio/mixer_sound.h"

#include <cmath>
#include <cstdint>

#include "platform/audio/audio_format.h"

namespace orchard {

MixerSound::MixerSound(Mixer& _mixer, std::function<double()> _clock, uint64_t _seed)
    : mixer(&_mixer), clock(std::move(_clock)), random(_seed ^ 0x50a2d5eed5a1dull) {}

uint64_t MixerSound::Now() const {
    double t = clock();
    return t > 0.0 ? uint64_t(std::llround(t * kAudioRate)) : 0;
}

int MixerSound::Find(std::string_view _effect) {
    // A name silenced by solo returns before the lookup, so it is not noted as unknown.
    if (!solo.empty() && _effect != solo) return -1;
    int i = mixer->Bank().Find(_effect);
    if (i < 0 && !unknown.count(_effect)) unknown.emplace(_effect);
    return i;
}

void MixerSound::Play(std::string_view _effect, float _pitch) {
    int i = Find(_effect);
    if (i < 0) return;
    const SoundDescription& d = mixer->Bank().Description(i);
    // Drawn whether or not the effect varies, so one effect's settings never shift another's draws.
    float semis = random.Range(-1.0f, 1.0f) * d.pitchJitter;
    float gain = 1.0f + random.Range(-1.0f, 1.0f) * d.volumeJitter;
    mixer->Play(i, Now(), _pitch * std::exp2(semis / 12.0f), gain);
}

void MixerSound::StartHum(std::string_view _effect, const void* _source) {
    int i = Find(_effect);
    if (i >= 0) mixer->StartHum(i, reinterpret_cast<uintptr_t>(_source), Now());
}

void MixerSound::StopHum(std::string_view _effect, const void* _source) {
    // Asks the bank directly, not through Find, so a hum begun before Solo can still be stopped.
    int i = mixer->Bank().Find(_effect);
    if (i >= 0) mixer->StopHum(i, reinterpret_cast<uintptr_t>(_source), Now());
}

}  // namespace orchard
