#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_format.h"
#include "platform/audio/mixer.h"
#include "platform/audio/sound_bank.h"
#include "platform/audio/sound_library.h"

namespace orchard::test {

// A bank from a sound file's text, which must be sound.
inline std::unique_ptr<SoundBank> BankOf(const std::string& _json) {
    std::vector<SceneFault> faults;
    std::optional<SoundLibrary> lib = SoundLibrary::Parse(_json, "test.json", faults);
    for (const SceneFault& f : faults) ADD_FAILURE() << f.Text();
    if (!lib) return nullptr;
    return std::make_unique<SoundBank>(*lib);
}

// Renders _frames frames of the mixer; interleaved stereo.
inline std::vector<float> RenderFrames(Mixer& _mixer, size_t _frames) {
    std::vector<float> out(_frames * 2);
    // In uneven pieces, as a game's frames come.
    size_t done = 0, piece = 333;
    while (done < _frames) {
        size_t n = std::min(piece, _frames - done);
        _mixer.Render(out.data() + 2 * done, n);
        done += n;
        piece = piece * 7 % 1000 + 100;
    }
    return out;
}

inline float Peak(const std::vector<float>& _stereo, size_t _from = 0, size_t _to = size_t(-1)) {
    float p = 0.0f;
    for (size_t i = 2 * _from; i < std::min(_stereo.size(), 2 * _to); ++i) p = std::max(p, std::fabs(_stereo[i]));
    return p;
}

// The first frame from _from on whose left sample is above _threshold, or -1.
inline long FirstSound(const std::vector<float>& _stereo, size_t _from = 0, float _threshold = 1e-4f) {
    for (size_t i = _from; 2 * i < _stereo.size(); ++i)
        if (std::fabs(_stereo[2 * i]) > _threshold) return long(i);
    return -1;
}

// Rising zero crossings a second of the left channel within [_from, _to) frames.
inline double Frequency(const std::vector<float>& _stereo, size_t _from, size_t _to) {
    int n = 0;
    for (size_t i = _from + 1; i < _to && 2 * i < _stereo.size(); ++i) n += _stereo[2 * (i - 1)] < 0.0f && _stereo[2 * i] >= 0.0f;
    return n * double(kAudioRate) / double(_to - _from);
}

// One effect: a steady sine tone of _hz for _seconds, with the given extra settings.
inline std::string ToneEffect(const std::string& _name, float _hz, float _seconds, const std::string& _extra = "") {
    return "\"" + _name + "\": {" + _extra + (_extra.empty() ? "" : ", ") +
           "\"layers\": [{\"wave\": \"sine\", \"pitch\": " + std::to_string(_hz) + ", \"duration\": " +
           std::to_string(_seconds) + ", \"attack\": 0, \"decay\": 0, \"sustain\": 1, \"release\": 0, \"volume\": 0.5}]}";
}

}  // namespace orchard::test
