#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/app_options.h"

namespace orchard {

class AudioDevice;
class Mixer;
class MixerSound;
class Scene;
class SoundBank;
struct SoundLibrary;
class WavWriter;
struct GameSettings;

// The sound of one run: the sound file's effects rendered at start-up, a
// mixer stepped by game time, the scene's sound service on it, and where the
// mix goes (the device of a window run, the --audio-out file). Nothing is
// rendered when nothing listens. Main thread.
class GameAudio {
public:
    static constexpr float kEffectsVolume = 0.75f;
    static constexpr float kMusicVolume = 0.45f;

    GameAudio();
    ~GameAudio();

    // Reads and checks the sound file (--sounds or the built-in one); false
    // with every fault ("file:line: ...") in _errors.
    bool Load(const AppOptions& _options, std::vector<std::string>& _errors);
    // Renders the effects and puts the sound service into _scene when a
    // device or a file will listen; _device: open the device (window runs).
    // A missing device leaves the game silent with one line on stderr.
    bool Start(Scene& _scene, bool _device, std::string& _error);
    // Mixes up to the scene's game time and hands it on. After every frame.
    void AfterFrame(const Scene& _scene);
    // Paused (a hidden page, a window without focus), the device plays nothing.
    void SetPaused(bool _paused);
    void ToggleMute();
    bool Muted() const;
    // The player's choices: sound off is the mute, music off silences the
    // music, and the volumes scale kEffectsVolume and kMusicVolume.
    void Apply(const GameSettings& _settings);
    // Gives the scene back its silent service, closes the device and finishes
    // the --audio-out file; false with the message in _error.
    bool Finish(std::string& _error);

    const SoundBank* Bank() const { return bank.get(); }
    Mixer* GetMixer() const { return mixer.get(); }

private:
    AppOptions options;
    std::unique_ptr<SoundLibrary> library;
    Scene* scene = nullptr;
    std::unique_ptr<SoundBank> bank;
    std::unique_ptr<Mixer> mixer;
    std::shared_ptr<MixerSound> sound;
    std::unique_ptr<WavWriter> wav;
    std::unique_ptr<AudioDevice> device;
    std::vector<float> chunk;
    float effectsShare = 1.0f;  // of kEffectsVolume, from the settings
    float musicShare = 1.0f;    // of kMusicVolume; 0 with the music off
    size_t unknownReported = 0;
    std::set<std::string, std::less<>> reported;
};

}  // namespace orchard
