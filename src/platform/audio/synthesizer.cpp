#include "platform/audio/synthesizer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "platform/audio/audio_format.h"
#include "platform/audio/oscillator.h"

namespace orchard {

namespace {

// Loops cross-fade their last part into their first over this long, seconds.
constexpr float kLoopFade = 0.05f;

size_t Frames(float _seconds) { return size_t(std::lround(double(_seconds) * kAudioRate)); }

SoundBuffer ToBuffer(const std::vector<float>& _mix, size_t _frames, bool _loop) {
    SoundBuffer b;
    b.loop = _loop;
    b.samples.resize(_frames);
    for (size_t i = 0; i < _frames; ++i) {
        float v = i < _mix.size() ? _mix[i] : 0.0f;
        float x = std::clamp(v, -1.0f, 1.0f) * 32767.0f;
        b.samples[i] = int16_t(x >= 0.0f ? x + 0.5f : x - 0.5f);
    }
    return b;
}

// Folds what rings on past _frames back onto the start, where the next round
// of the loop plays it: notes of the last bar run on across the joint.
void FoldLoop(std::vector<float>& _mix, size_t _frames) {
    std::vector<float> tail(_mix.begin() + std::ptrdiff_t(std::min(_frames, _mix.size())), _mix.end());
    for (size_t i = 0; i < tail.size(); ++i) _mix[i % _frames] += tail[i];
}

}  // namespace

float SoundBuffer::Seconds() const { return float(samples.size()) / kAudioRate; }

void Synthesizer::AddLayer(const ToneLayer& _layer, float _pitch, float _gain, size_t _offset, uint32_t _seed,
                           std::vector<float>& _mix) {
    size_t frames = Frames(_layer.amplitude.duration);
    if (_mix.size() < _offset + frames) _mix.resize(_offset + frames, 0.0f);
    Oscillator osc(_layer.wave, _seed);
    AudioFilter filter(_layer.filter, _layer.resonance);
    float cutoffRatio = _layer.cutoffTo / _layer.cutoffFrom;
    float duration = std::max(_layer.amplitude.duration, 1e-6f);
    float gain = _layer.volume * _gain;
    const float cutoffScale = _layer.cutoffFrom * std::sqrt(_pitch);
    // Pitch and cutoff move at a control rate of a block of samples: a
    // sixteenth of a millisecond apart, far below what an ear can tell, and
    // the pow, exp and tan calls are a sixteenth as many.
    constexpr size_t kBlock = 16;
    // The loudness goes in straight lines between the block's ends (exact
    // on the envelope's own straight stretches).
    float cutoff = 0.0f, level = 0.0f, slope = 0.0f;
    for (size_t i = 0; i < frames; ++i) {
        if (i % kBlock == 0) {
            float t = float(i) / kAudioRate;
            osc.SetFrequency(_layer.pitch.At(t) * _pitch);
            cutoff = cutoffScale * (cutoffRatio == 1.0f ? 1.0f : std::pow(cutoffRatio, t / duration));
            level = _layer.amplitude.At(t) * gain;
            slope = (_layer.amplitude.At(float(i + kBlock) / kAudioRate) * gain - level) / float(kBlock);
        }
        float s = osc.Next();
        if (_layer.filter != FilterKind::NONE) s = filter.Next(s, cutoff);
        _mix[_offset + i] += s * level;
        level += slope;
    }
}

SoundBuffer Synthesizer::Render(const SoundDescription& _sound) {
    std::vector<float> mix;
    size_t end = 0;
    uint32_t seed = 0x2545f491u;
    for (const ToneLayer& l : _sound.layers) {
        size_t offset = Frames(l.start);
        AddLayer(l, 1.0f, _sound.volume, offset, seed, mix);
        end = std::max(end, offset + Frames(l.amplitude.duration));
        seed = seed * 1664525u + 1013904223u;
    }
    if (!_sound.loop) return ToBuffer(mix, end, false);
    // A hum: its length is the longest layer's; a fade at the joint hides any phase step.
    size_t frames = std::max<size_t>(end, 1);
    size_t fade = std::min(Frames(kLoopFade), frames / 2);
    std::vector<float> looped(frames);
    for (size_t i = 0; i < frames; ++i) looped[i] = mix[i];
    // The last `fade` frames cross into the first ones: out[i] mixes the start
    // with what came just before the end, so the end runs straight into out[0].
    for (size_t i = 0; i < fade; ++i) {
        float w = float(i) / float(fade);
        looped[i] = mix[i] * w + mix[frames - fade + i] * (1.0f - w);
    }
    return ToBuffer(looped, frames - fade, true);
}

SoundBuffer Synthesizer::RenderMusic(const MusicDescription& _m) {
    float beat = 60.0f / _m.bpm;
    float eighth = beat * 0.5f;
    int eighths = _m.beatsPerBar * _m.bars * 2;
    size_t frames = Frames(_m.Seconds());
    std::vector<float> mix(frames, 0.0f);
    auto degreeHz = [&](int _degree, int _octaves) {
        int n = int(_m.scale.size());
        int octave = (_degree >= 0 ? _degree / n : -((-_degree + n - 1) / n)) + _octaves;
        int index = _degree - (octave - _octaves) * n;
        return _m.rootHz * std::exp2((float(octave * 12 + _m.scale[size_t(index)])) / 12.0f);
    };
    // The instrument's own pitch is relative to the root: a note is that ratio.
    // A note is rendered once and added wherever it plays again; the
    // percussion's noise comes in four takes, so no two neighbours hit alike.
    std::map<std::tuple<const ToneLayer*, float, uint32_t>, std::vector<float>> notes;
    auto play = [&](const ToneLayer& _tone, float _hz, float _at, uint32_t _seed) {
        float ratio = _hz / std::max(_tone.pitch.to, 1.0f);
        uint32_t take = _tone.wave == Waveform::NOISE ? _seed % 4 : 0;
        auto [it, fresh] = notes.try_emplace({&_tone, ratio, take});
        if (fresh) AddLayer(_tone, ratio, _m.volume, 0, 0x51edu + take, it->second);
        size_t at = Frames(_at);
        if (mix.size() < at + it->second.size()) mix.resize(at + it->second.size(), 0.0f);
        for (size_t i = 0; i < it->second.size(); ++i) mix[at + i] += it->second[i];
    };
    uint32_t seed = 0x51edu;
    for (int i = 0; !_m.melody.empty() && i < eighths; ++i) {
        int d = _m.melody[size_t(i) % _m.melody.size()];
        if (d != MusicDescription::kRest) play(_m.lead, degreeHz(d, 0), float(i) * eighth, seed++);
    }
    for (int i = 0; !_m.bass.empty() && i < _m.beatsPerBar * _m.bars; ++i) {
        int d = _m.bass[size_t(i) % _m.bass.size()];
        if (d != MusicDescription::kRest) play(_m.bassTone, degreeHz(d, _m.bassOctave), float(i) * beat, seed++);
    }
    for (int i = 0; !_m.drums.empty() && i < eighths; ++i) {
        char c = _m.drums[size_t(i) % _m.drums.size()];
        const ToneLayer* t = c == 'k' ? &_m.kick : c == 's' ? &_m.snare : c == 'h' ? &_m.hat : nullptr;
        if (t) play(*t, t->pitch.to, float(i) * eighth, seed++);
    }
    FoldLoop(mix, frames);
    mix.resize(frames);
    return ToBuffer(mix, frames, true);
}

}  // namespace orchard
