/*
 * Sums the sounding voices block by block. Play, StartHum and StartMusic put voices with a start
 * frame in the list and StopHum marks them for fading; Render turns them into samples, removes the
 * finished ones, limits the sum, applies the mute ramp and moves the clock on. That clock, the
 * frame position, ties the calls together: a voice is never given a start before it, and rate
 * limits and runs are measured in its frames.
 */
#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_format.h"

namespace orchard {

namespace {
constexpr float kMuteRampFrames = 0.005f * kAudioRate;

uint64_t Frames(float _seconds) { return uint64_t(std::llround(double(_seconds) * kAudioRate)); }
}  // namespace

Mixer::Mixer(const SoundBank& _bank, int _maxVoices)
    : bank(&_bank), maxVoices(size_t(std::max(1, _maxVoices))), states(_bank.Count()) {
    // StartMusic skips Admit, so the list can reach one voice above the limit; reserving that many
    // avoids a reallocation later.
    voices.reserve(maxVoices + 1);
}

// Makes room for one voice, and must be called before each push except the music's. Voices still
// waiting for their start count and can be removed too. A voice of equal priority gives way to the
// newcomer.
bool Mixer::Admit(int _priority) {
    if (voices.size() < maxVoices) return true;
    // The lowest priority gives way, the oldest of those first; never the music.
    size_t victim = voices.size();
    for (size_t i = 0; i < voices.size(); ++i) {
        const Voice& v = voices[i];
        if (v.bus == AudioBus::MUSIC || v.priority > _priority) continue;
        if (victim == voices.size() || v.priority < voices[victim].priority ||
            (v.priority == voices[victim].priority && v.start < voices[victim].start))
            victim = i;
    }
    if (victim == voices.size()) return false;
    voices.erase(voices.begin() + std::ptrdiff_t(victim));
    return true;
}

Voice Mixer::MakeVoice(int _effect, uint64_t _at, float _pitch, float _gain) {
    const SoundDescription& d = bank->Description(_effect);
    Voice v;
    v.buffer = &bank->Buffer(_effect);
    v.effect = _effect;
    v.priority = d.priority;
    v.start = std::max(_at, position);
    v.rate = std::clamp(_pitch, 0.25f, 4.0f);
    float pan = std::clamp(d.pan, -1.0f, 1.0f);
    // Panning only turns down the far side: a pan of 0.5 gives left 0.5 and right 1, and the
    // centre leaves both at full.
    v.left = _gain * std::min(1.0f, 1.0f - pan);
    v.right = _gain * std::min(1.0f, 1.0f + pan);
    // The default 0.08 s is 3840 frames, so each takes 1/3840 off the fade. The floor of one frame
    // avoids a division by zero.
    v.fadeStep = 1.0f / std::max(1.0f, d.fadeOut * kAudioRate);
    return v;
}

bool Mixer::Play(int _effect, uint64_t _at, float _pitch, float _gain) {
    if (_effect < 0 || size_t(_effect) >= bank->Count()) return false;
    const SoundDescription& d = bank->Description(_effect);
    EffectState& s = states[size_t(_effect)];
    uint64_t at = std::max(_at, position);
    // The run rises with each play close to the last, and starts again after a pause.
    if (d.riseStep > 0.0f) {
        // With a step of 2 and a maximum of 5, quick plays rise by 0, 2, 4, 5 and then stay at 5
        // semitones.
        s.rise = s.asked && at - s.lastAsked <= Frames(d.riseReset) ? std::min(s.rise + d.riseStep, d.riseMax) : 0.0f;
    }
    s.lastAsked = at;
    s.asked = true;
    // With an interval of 0.1 s (4800 frames), two plays asked for at frame 0 start at frames 0
    // and 4800.
    uint64_t start = std::max(at, s.nextFree);
    if (d.minInterval > 0.0f && start > at) {
        int waiting = 0;
        for (const Voice& v : voices) waiting += v.effect == _effect && v.start > position;
        if (waiting >= d.maxQueued) return false;
    }
    if (!Admit(d.priority)) return false;
    voices.push_back(MakeVoice(_effect, start, _pitch * std::exp2(s.rise / 12.0f), _gain));
    // Set only once the voice is in, so a dropped play takes up no turn.
    s.nextFree = start + Frames(d.minInterval);
    return true;
}

void Mixer::StartHum(int _effect, uint64_t _source, uint64_t _at) {
    if (_effect < 0 || size_t(_effect) >= bank->Count() || _source == 0) return;
    for (Voice& v : voices)
        if (v.effect == _effect && v.source == _source) {
            if (v.stopping) {  // started again while fading: it comes back
                v.stopping = false;
                v.fade = 1.0f;
            }
            return;
        }
    if (!Admit(bank->Description(_effect).priority)) return;
    Voice v = MakeVoice(_effect, _at, 1.0f, 1.0f);
    v.source = _source;
    voices.push_back(v);
}

// Only marks the voice: Render fades it and then removes it, and until then StartHum can bring it
// back.
void Mixer::StopHum(int _effect, uint64_t _source, uint64_t /*_at*/) {
    for (Voice& v : voices)
        if (v.effect == _effect && v.source == _source) v.stopping = true;
}

void Mixer::StartMusic(uint64_t _at) {
    const SoundBuffer* music = bank->Music();
    if (!music || music->samples.empty()) return;
    for (const Voice& v : voices)
        if (v.bus == AudioBus::MUSIC) return;
    Voice v;
    v.buffer = music;
    v.bus = AudioBus::MUSIC;
    v.priority = 1 << 20;
    v.start = std::max(_at, position);
    voices.push_back(v);
}

void Mixer::Render(float* _stereo, size_t _frames) {
    std::fill(_stereo, _stereo + 2 * _frames, 0.0f);
    const uint64_t end = position + _frames;
    for (Voice& v : voices) {
        if (v.start >= end) continue;
        const std::vector<int16_t>& s = v.buffer->samples;
        const double size = double(s.size());
        const bool loop = v.buffer->loop || v.source != 0 || v.bus == AudioBus::MUSIC;
        const float bus = v.bus == AudioBus::MUSIC ? musicVolume : effectsVolume;
        const float l = v.left * bus * (1.0f / 32768.0f), r = v.right * bus * (1.0f / 32768.0f);
        // A voice may begin inside the block: with the clock at 900 and a start of 1000, it is
        // first heard at frame 100.
        size_t i = size_t(v.start > position ? v.start - position : 0);
        for (; i < _frames; ++i) {
            if (v.position >= size) {
                if (!loop || size == 0.0) break;
                // Subtracting the length, not resetting to 0, keeps the fraction, so a loop at an
                // uneven rate stays in time.
                v.position -= size;
            }
            size_t a = size_t(v.position);
            // The last sample of a loop blends into the first; a one-shot sound has no next sample
            // and holds its last.
            size_t b = a + 1 < s.size() ? a + 1 : (loop ? 0 : a);
            float frac = float(v.position - double(a));
            float x = float(s[a]) + (float(s[b]) - float(s[a])) * frac;
            if (v.stopping) {
                v.fade -= v.fadeStep;
                if (v.fade <= 0.0f) {
                    v.fade = 0.0f;
                    v.position = size;  // done
                    break;
                }
            }
            x *= v.fade;
            _stereo[2 * i] += x * l;
            _stereo[2 * i + 1] += x * r;
            v.position += v.rate;
        }
    }
    // Removal waits until every voice is mixed, since erasing inside the loop above would upset
    // it. Voices that start after this block stay.
    std::erase_if(voices, [&](const Voice& v) {
        if (v.start >= end) return false;
        bool loop = v.buffer->loop || v.source != 0 || v.bus == AudioBus::MUSIC;
        bool faded = v.stopping && v.fade <= 0.0f;
        return faded || (!loop && v.position >= double(v.buffer->samples.size()));
    });
    limiter.Process(_stereo, _frames);
    // Muting ramps the whole output, so it never clicks.
    float target = muted ? 0.0f : 1.0f;
    // The first block takes the mute state as it is, so a mixer muted before it starts is silent
    // from the first frame.
    if (!masterSet) {
        master = target;
        masterSet = true;
    }
    for (size_t i = 0; i < _frames; ++i) {
        if (master != target)
            master = target > master ? std::min(target, master + 1.0f / kMuteRampFrames)
                                     : std::max(target, master - 1.0f / kMuteRampFrames);
        _stereo[2 * i] *= master;
        _stereo[2 * i + 1] *= master;
    }
    position = end;
}

}  // namespace orchard
