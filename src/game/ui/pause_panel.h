#pragma once

#include <string>

#include "game/core/singleton.h"
#include "game/ui/game_settings.h"
#include "platform/core/color.h"
#include "platform/scene/ref.h"

namespace orchard {

class RectTransform;
class Text;
class UiImage;
class VirtualJoystick;

// The pause panel: "Resume", sound, music, the two volumes, haptics and "New
// farm" with its confirmation. It only shows the choices and keeps them; the
// app holds the game while IsOpen() and applies Settings(). Its objects are
// switched at once (the scene does not step while the panel is open, so
// nothing here may wait on game time). Operations run from the panel's
// buttons, between frames.
class PausePanel : public Singleton<PausePanel> {
public:
    void Fields(FieldVisitor& _v) override;
    // Writes the labels from the scene's settings.
    void OnStart() override;

    bool IsOpen() const { return open; }
    // Whether the confirmation ("Start a new farm?") is showing.
    bool IsAsking() const { return asking; }
    const GameSettings& Settings() const { return settings; }
    // Takes _settings (volumes clamped to 0..1) and rewrites the labels.
    void SetSettings(const GameSettings& _settings);
    // True once after ConfirmNewFarm.
    bool TakeNewFarm();
    // Opens a closed panel, resumes an open one (Escape, the back gesture).
    void Toggle();

    // Button operations.
    void Open();    // the gear
    void Resume();  // also leaves the confirmation
    void ToggleSound();
    void ToggleMusic();
    void EffectsDown();
    void EffectsUp();
    void MusicDown();
    void MusicUp();
    void ToggleHaptics();
    void AskNewFarm();      // shows "Start a new farm?"
    void ConfirmNewFarm();  // yes: asks for a new farm and resumes
    void CancelNewFarm();   // no: back to the choices

    // "ON" or "OFF"; a volume as "70%".
    static std::string SwitchText(bool _on);
    static std::string VolumeText(float _volume);
    // _volume moved by _steps of _step, on the step grid, within 0..1.
    static float StepVolume(float _volume, int _steps, float _step);

    // Scene data.
    Ref<GameObject> menu;          // the whole panel, inactive while closed
    Ref<GameObject> settingsCard;  // the choices
    Ref<GameObject> confirmCard;   // "Start a new farm?", yes and no
    Ref<Text> soundLabel;          // each switch's "ON"/"OFF"
    Ref<Text> musicLabel;
    Ref<Text> hapticsLabel;
    Ref<UiImage> soundSwitch;  // optional: the switches' pictures, onColor or offColor
    Ref<UiImage> musicSwitch;
    Ref<UiImage> hapticsSwitch;
    Ref<Text> effectsValue;  // "70%"
    Ref<Text> musicValue;
    Ref<RectTransform> effectsBar;  // optional: the filled part of a volume's track
    Ref<RectTransform> musicBar;
    float barWidth = 300.0f;          // canvas units of a full bar
    Ref<VirtualJoystick> joystick;    // optional: off while the panel is open
    Color onColor{0.24f, 0.78f, 0.36f, 1.0f};
    Color offColor{0.45f, 0.48f, 0.56f, 1.0f};
    float volumeStep = 0.1f;          // one press of - or +

private:
    void Show();
    void WriteLabels();
    void WriteSwitch(const Ref<Text>& _label, const Ref<UiImage>& _picture, bool _on);
    void WriteVolume(const Ref<Text>& _label, const Ref<RectTransform>& _bar, float _volume);

    GameSettings settings;
    bool open = false;
    bool asking = false;
    bool newFarm = false;
};

}  // namespace orchard
