/*
 * Turns the passing of game time into mixed samples and hands them to a WAV file, an audio device
 * or both. Load must succeed before Start has anything to build: bank, mixer and sound service,
 * each resting on the one before. AfterFrame then renders the gap between the mixer's position and
 * the scene's clock, so the mix follows game time, not wall time. Finish takes the service out of
 * the scene again.
 */
#include "app/game_audio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/ui/game_settings.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/audio_format.h"
#include "platform/audio/mixer.h"
#include "platform/audio/mixer_sound.h"
#include "platform/audio/sound_bank.h"
#include "platform/audio/sound_library.h"
#include "platform/audio/wav_writer.h"
#include "platform/data/json/line_json.h"
#include "platform/data/text_file.h"
#include "platform/scene/scene.h"
#include "platform/services/counting_sound.h"
#include "platform/services/service_set.h"

namespace orchard {

GameAudio::GameAudio() = default;

// The scene given to Start must still be alive here unless Finish has already run. A second Finish
// finds nothing left to close.
GameAudio::~GameAudio() {
    std::string ignored;
    Finish(ignored);
}

bool GameAudio::Load(const AppOptions& _options, std::vector<std::string>& _errors) {
    options = _options;
    std::string text;
    std::string file = std::string(SoundLibrary::kBuiltinFileName);
    if (_options.soundsPath.empty()) {
        text = std::string(SoundLibrary::BuiltinText());
    } else {
        file = _options.soundsPath;
        // At most 16 MB, as a scene: the size is checked before anything is read.
        if (std::string error; !ReadTextFile(file, text, error, data::kMaxJsonBytes)) {
            _errors.push_back(SceneFault{file, 0, error}.Text());
            return false;
        }
    }
    std::vector<SceneFault> faults;
    std::optional<SoundLibrary> lib = SoundLibrary::Parse(text, file, faults);
    for (const SceneFault& f : faults) _errors.push_back(f.Text());
    if (!lib) return false;
    // A misspelt solo name ends the run at load instead of leaving it to play without the effect
    // asked for.
    if (!_options.soloEffect.empty()) {
        bool found = false;
        for (const SoundDescription& d : lib->effects) found = found || d.name == _options.soloEffect;
        if (!found) {
            _errors.push_back("--sound-solo: " + file + " has no effect \"" + _options.soloEffect + "\"");
            return false;
        }
    }
    library = std::make_unique<SoundLibrary>(std::move(*lib));
    return true;
}

bool GameAudio::Start(Scene& _scene, bool _device, std::string& _error) {
    if (!library) return true;
    // A file that cannot be opened fails the start, while a missing device below only costs the
    // sound.
    if (!options.audioOutPath.empty()) {
        wav = std::make_unique<WavWriter>();
        if (!wav->Open(options.audioOutPath, _error)) {
            _error = "--audio-out: " + _error;
            wav.reset();
            return false;
        }
    }
    if (_device) {
        std::string why;
        device = AudioDevice::Open(why);
        if (!device) std::fprintf(stderr, "orchard: no audio device (%s): playing without sound\n", why.c_str());
    }
    if (!wav && !device) return true;  // nobody listens: the game keeps its counting service
    bank = std::make_unique<SoundBank>(*library);
    mixer = std::make_unique<Mixer>(*bank);
    mixer->SetMuted(options.muted);
    // Full volumes: effects a little under full scale, so the limiter seldom
    // has to act, and the music well under the effects.
    mixer->SetEffectsVolume(kEffectsVolume * effectsShare);
    mixer->SetMusicVolume(kMusicVolume * musicShare);
    const Scene* clock = &_scene;
    // The lambda reads the clock through a pointer whenever it is called, so the scene must
    // outlive its use.
    sound = std::make_shared<MixerSound>(*mixer, [clock] { return clock->GetTime().time; }, options.seed);
    if (!options.soloEffect.empty()) sound->Solo(options.soloEffect);
    // A game played ahead (--skip) is heard from where it stands.
    mixer->SkipTo(uint64_t(std::llround(_scene.GetTime().time * kAudioRate)));
    if (options.music && options.soloEffect.empty()) mixer->StartMusic(mixer->Position());
    _scene.Services().SetSound(sound);
    scene = &_scene;
    // What the start-up steps played sounds at once.
    AfterFrame(_scene);
    return true;
}

void GameAudio::AfterFrame(const Scene& _scene) {
    if (!mixer) return;
    double t = _scene.GetTime().time;
    // The target comes from the whole game time, not from the last frame's duration, so rounding
    // to a sample never adds up over many frames.
    uint64_t until = t > 0.0 ? uint64_t(std::llround(t * kAudioRate)) : 0;
    while (mixer->Position() < until) {
        // Long gaps go in pieces to keep the buffer small: 10000 samples per channel are rendered
        // as 4096, 4096 and 1808.
        size_t n = size_t(std::min<uint64_t>(until - mixer->Position(), 4096));
        chunk.resize(n * kAudioChannels);
        mixer->Render(chunk.data(), n);
        if (wav) wav->Write(chunk.data(), n);
        if (device) device->Push(chunk.data(), n);
    }
    // A name the sound file lacks is said once, and the game goes on.
    if (sound->UnknownNames().size() > unknownReported) {
        for (const std::string& n : sound->UnknownNames())
            if (!reported.count(n)) std::fprintf(stderr, "orchard: no sound effect \"%s\" in the sound file\n", n.c_str());
        // The count is the quick test of each frame; the set tells new names from those already
        // printed.
        reported = sound->UnknownNames();
        unknownReported = reported.size();
    }
}

void GameAudio::SetPaused(bool _paused) {
    if (device) device->SetPaused(_paused);
}

void GameAudio::ToggleMute() {
    if (mixer) mixer->SetMuted(!mixer->Muted());
}

bool GameAudio::Muted() const { return mixer ? mixer->Muted() : options.muted; }

// Works before or after Start, which reads the stored shares when it makes the mixer. Load
// replaces options, so a mute set before Load is lost. An effects volume of 0.5 gives the mixer
// 0.75 * 0.5 = 0.375.
void GameAudio::Apply(const GameSettings& _settings) {
    options.muted = !_settings.sound;
    effectsShare = std::clamp(_settings.effectsVolume, 0.0f, 1.0f);
    musicShare = _settings.music ? std::clamp(_settings.musicVolume, 0.0f, 1.0f) : 0.0f;
    if (!mixer) return;
    mixer->SetMuted(options.muted);
    mixer->SetEffectsVolume(kEffectsVolume * effectsShare);
    mixer->SetMusicVolume(kMusicVolume * musicShare);
}

// The scene gets its counting service back first, so later effects no longer reach this mixer. The
// writer is dropped even when closing fails, so the error is told once and another call returns
// true.
bool GameAudio::Finish(std::string& _error) {
    if (scene) scene->Services().SetSound(std::make_shared<CountingSound>());
    scene = nullptr;
    device.reset();
    if (!wav) return true;
    bool ok = wav->Close(_error);
    if (!ok) _error = "--audio-out: " + _error;
    wav.reset();
    return ok;
}

}  // namespace orchard
