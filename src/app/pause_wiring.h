#pragma once

#include <functional>
#include <memory>
#include <string>

#include "game/ui/game_settings.h"
#include "platform/input/input_event.h"
#include "platform/scene/ref.h"

namespace orchard {

class GameAudio;
class Haptics;
class PausePanel;
class PlayLoop;
class Scene;
class SwitchableHaptics;

// Joins the scene's pause panel to a window run: Escape, the browser's back
// gesture and the window losing its focus open it (Escape and back resume
// it again), the play loop is held while it is open, and the player's
// settings reach the sound and the haptics as soon as they change. Escape
// and back press the panel's own buttons (the gear, "Resume"), so that a
// recording of the session replays them. A scene without a PausePanel plays
// as before (M still mutes). Main thread.
class PauseWiring {
public:
    // Puts itself into _loop's after-input hook; _device is the haptics that
    // the settings can switch off.
    PauseWiring(PlayLoop& _loop, GameAudio& _audio, std::shared_ptr<Haptics> _device);
    ~PauseWiring();
    PauseWiring(const PauseWiring&) = delete;
    PauseWiring& operator=(const PauseWiring&) = delete;

    // Takes _scene's PausePanel and gives _scene the switchable haptics. The
    // first time the panel's settings are taken (sound off under --mute);
    // after that (a new farm's scene) the player's settings go to the new panel.
    void Attach(Scene& _scene);
    // The app's keys: Escape opens or resumes the panel, M switches the sound.
    void OnKey(Key _key);
    // After every pass of the loop: focus loss and the back gesture, the
    // hold, the settings, and a new farm asked for.
    void AfterPass();

    // Called when the player confirmed "New farm" (after the panel closed).
    void SetNewFarmHandler(std::function<void()> _handler) { newFarm = std::move(_handler); }
    // Called after a setting changed and was applied.
    void SetSettingsChangedHandler(std::function<void()> _handler) { settingsChanged = std::move(_handler); }
    // Called with the path of each button that a key pressed (for --record).
    void SetPressNote(std::function<void(const std::string&)> _note) { notePress = std::move(_note); }
    const GameSettings& Settings() const { return applied; }

private:
    // Opens the panel when the window or page was left (this pass or between two).
    void CheckAway();
    // Holds the loop while the panel is open and applies changed settings.
    void Sync();
    void Apply();
    // The panel's _operation as a press of its active button; straight on the
    // panel (_direct) where no such button shows.
    void Run(const char* _operation, void (PausePanel::*_direct)());
    // Opens a closed panel, resumes an open one (leaving the question first).
    void Toggle();

    PlayLoop* loop;
    GameAudio* audio;
    std::shared_ptr<SwitchableHaptics> haptics;
    Scene* scene = nullptr;
    Ref<PausePanel> panel;
    bool attached = false;
    GameSettings applied;
    std::function<void()> newFarm;
    std::function<void()> settingsChanged;
    std::function<void(const std::string&)> notePress;
};

}  // namespace orchard
