#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/audio/limiter.h"
#include "platform/audio/sound_bank.h"
#include "platform/audio/voice.h"

namespace orchard {

// Mixes the bank's sounds into interleaved stereo floats at kAudioRate. Plays
// are placed on the output's own frame clock (Position), so a caller that
// renders in step with game time gets every sound at its game time to the
// frame. Per effect: a rate limit (a play sooner than minInterval after the
// last waits its turn, maxQueued at most wait, the rest are dropped) and a
// rising run. At most maxVoices sound at once; a full mixer gives way to
// the higher priority. A limiter keeps the sum under its ceiling. One thread.
class Mixer {
public:
    explicit Mixer(const SoundBank& _bank, int _maxVoices = 32);

    // Plays effect _effect from output frame _at (at least the current
    // position), its pitch scaled by _pitch and its volume by _gain. False if dropped.
    bool Play(int _effect, uint64_t _at, float _pitch = 1.0f, float _gain = 1.0f);
    // Starts the looping effect for _source (non-zero) unless it hums already; Stop fades it out.
    void StartHum(int _effect, uint64_t _source, uint64_t _at);
    void StopHum(int _effect, uint64_t _source, uint64_t _at);
    // Starts the bank's music loop (if any) at _at.
    void StartMusic(uint64_t _at);

    // Renders the next _frames frames into _stereo (2 floats a frame).
    void Render(float* _stereo, size_t _frames);
    // The output frame the next Render begins with.
    uint64_t Position() const { return position; }
    // Moves the clock on to _frame without rendering what lies between, for a
    // mixer that starts while the game is already under way (a window run's --skip).
    void SkipTo(uint64_t _frame) { position = std::max(position, _frame); }

    void SetEffectsVolume(float _v) { effectsVolume = _v; }
    void SetMusicVolume(float _v) { musicVolume = _v; }
    float EffectsVolume() const { return effectsVolume; }
    float MusicVolume() const { return musicVolume; }
    // Muted, the output is silence (after a ramp of a few milliseconds); the sounds go on underneath.
    void SetMuted(bool _muted) { muted = _muted; }
    bool Muted() const { return muted; }
    // Voices sounding or waiting for their start.
    size_t VoiceCount() const { return voices.size(); }
    const SoundBank& Bank() const { return *bank; }

private:
    struct EffectState {
        uint64_t nextFree = 0;     // earliest frame of its next start
        uint64_t lastAsked = 0;    // frame of the last play asked for
        bool asked = false;
        float rise = 0.0f;         // semitones of the run so far
    };
    bool Admit(int _priority);
    Voice MakeVoice(int _effect, uint64_t _at, float _pitch, float _gain);

    const SoundBank* bank;
    size_t maxVoices;
    std::vector<Voice> voices;
    std::vector<EffectState> states;
    std::vector<float> scratch;
    Limiter limiter;
    uint64_t position = 0;
    float effectsVolume = 1.0f;
    float musicVolume = 0.45f;
    bool muted = false;
    float master = 1.0f;  // follows muted, ramped
    bool masterSet = false;
};

}  // namespace orchard
