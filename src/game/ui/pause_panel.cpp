/*
 * Holds the player's choices and three flags, open, asking and newFarm, and draws the panel from
 * them. Button operations change a flag or a setting first, then call Show, which switches
 * objects, or WriteLabels, which rewrites texts, switches and bars. A new farm takes Open,
 * AskNewFarm and ConfirmNewFarm in that order; the request then waits in newFarm until TakeNewFarm
 * collects it.
 */
#include "game/ui/pause_panel.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/virtual_joystick.h"

namespace orchard {

void PausePanel::Fields(FieldVisitor& _v) {
    _v.Data("menu", menu);
    _v.Data("settingsCard", settingsCard);
    _v.Data("confirmCard", confirmCard);
    _v.Data("soundLabel", soundLabel);
    _v.Data("musicLabel", musicLabel);
    _v.Data("hapticsLabel", hapticsLabel);
    _v.Data("soundSwitch", soundSwitch);
    _v.Data("musicSwitch", musicSwitch);
    _v.Data("hapticsSwitch", hapticsSwitch);
    _v.Data("effectsValue", effectsValue);
    _v.Data("musicValue", musicValue);
    _v.Data("effectsBar", effectsBar);
    _v.Data("musicBar", musicBar);
    _v.Data("barWidth", barWidth, Between(0, 10000));
    _v.Data("joystick", joystick);
    _v.Data("onColor", onColor);
    _v.Data("offColor", offColor);
    // StepVolume divides by the step, hence a lower bound above zero.
    _v.Data("volumeStep", volumeStep, Between(0.01, 1));
    _v.State("settings", settings);
    _v.State("open", open);
    _v.State("asking", asking);
    _v.State("newFarm", newFarm);
}

// Brings objects and labels in line with the flags and settings held at the start, so a panel that
// starts open also shows as open.
void PausePanel::OnStart() {
    Show();
    WriteLabels();
}

std::string PausePanel::SwitchText(bool _on) { return _on ? "ON" : "OFF"; }

// Rounds rather than truncates, so a float just below 0.7 still reads "70%" and not "69%".
std::string PausePanel::VolumeText(float _volume) {
    return std::to_string(std::lround(std::clamp(_volume, 0.0f, 1.0f) * 100.0f)) + "%";
}

float PausePanel::StepVolume(float _volume, int _steps, float _step) {
    // On the grid of _step, so ten presses of 0.1 reach 1 exactly and a volume
    // between two marks goes to the next mark in the pressed direction.
    const float marks = _volume / _step;
    // With a step of 0.1, 0.75 lies at mark 7.5: up floors to 7 and gives 0.8, down ceils to 8 and
    // gives 0.7. The 1e-3 absorbs float error: a stored 6.9999 counts as mark 7, where a plain
    // floor would give 6 and the press would not move.
    const float from = _steps > 0 ? std::floor(marks + 1e-3f) : std::ceil(marks - 1e-3f);
    // The clamp matters when the step does not divide 1: with 0.3, a press up from 0.9 gives 1.2,
    // cut to 1.
    return std::clamp((from + float(_steps)) * _step, 0.0f, 1.0f);
}

void PausePanel::SetSettings(const GameSettings& _settings) {
    settings = _settings;
    // WriteVolume scales the bar by the volume unclamped, so a value above 1 would draw it past
    // its track.
    settings.effectsVolume = std::clamp(settings.effectsVolume, 0.0f, 1.0f);
    settings.musicVolume = std::clamp(settings.musicVolume, 0.0f, 1.0f);
    WriteLabels();
}

// Reads and clears in one step, so one confirmation starts one new farm.
bool PausePanel::TakeNewFarm() { return std::exchange(newFarm, false); }

void PausePanel::Toggle() {
    if (open) {
        Resume();
    } else {
        Open();
    }
}

void PausePanel::Open() {
    // A second Open must not reset asking, which would drop a confirmation on show.
    if (open) return;
    open = true;
    asking = false;
    // The panel's object goes to the end of its canvas, over everything added
    // there during play (the visitors' bubbles); parented away and back, it
    // keeps its local placement.
    Transform& t = GetTransform();
    if (Transform* canvas = t.Parent()) {
        t.SetParent(nullptr, false);
        t.SetParent(canvas, false);
    }
    Show();
}

void PausePanel::Resume() {
    if (!open) return;
    open = false;
    asking = false;
    Show();
}

// Flips the sound flag alone; the music switch and both volumes keep the player's choice for when
// sound returns.
void PausePanel::ToggleSound() {
    settings.sound = !settings.sound;
    WriteLabels();
}

void PausePanel::ToggleMusic() {
    settings.music = !settings.music;
    WriteLabels();
}

void PausePanel::EffectsDown() {
    settings.effectsVolume = StepVolume(settings.effectsVolume, -1, volumeStep);
    WriteLabels();
}

void PausePanel::EffectsUp() {
    settings.effectsVolume = StepVolume(settings.effectsVolume, 1, volumeStep);
    WriteLabels();
}

void PausePanel::MusicDown() {
    settings.musicVolume = StepVolume(settings.musicVolume, -1, volumeStep);
    WriteLabels();
}

void PausePanel::MusicUp() {
    settings.musicVolume = StepVolume(settings.musicVolume, 1, volumeStep);
    WriteLabels();
}

void PausePanel::ToggleHaptics() {
    settings.haptics = !settings.haptics;
    WriteLabels();
}

void PausePanel::AskNewFarm() {
    if (!open) return;
    asking = true;
    Show();
}

// Counts only while the question is showing. Resume clears asking but leaves newFarm set for
// TakeNewFarm.
void PausePanel::ConfirmNewFarm() {
    if (!open || !asking) return;
    newFarm = true;
    Resume();
}

void PausePanel::CancelNewFarm() {
    asking = false;
    Show();
}

void PausePanel::Show() {
    if (GameObject* m = menu.Get()) m->SetActive(open);
    if (GameObject* c = settingsCard.Get()) c->SetActive(!asking);
    if (GameObject* c = confirmCard.Get()) c->SetActive(asking);
    // A finger on the panel does not steer, and the vehicle stands while it shows.
    if (VirtualJoystick* j = joystick.Get()) {
        // Runs on closing too, which gives steering back.
        j->SetEnabled(!open);
        if (open) j->SetDirection({0.0f, 0.0f});
    }
}

// Rewrites all five settings from their stored values, so any change to settings needs just this
// one call afterwards.
void PausePanel::WriteLabels() {
    WriteSwitch(soundLabel, soundSwitch, settings.sound);
    WriteSwitch(musicLabel, musicSwitch, settings.music);
    WriteSwitch(hapticsLabel, hapticsSwitch, settings.haptics);
    WriteVolume(effectsValue, effectsBar, settings.effectsVolume);
    WriteVolume(musicValue, musicBar, settings.musicVolume);
}

void PausePanel::WriteSwitch(const Ref<Text>& _label, const Ref<UiImage>& _picture, bool _on) {
    if (Text* t = _label.Get()) t->SetText(SwitchText(_on));
    if (UiImage* i = _picture.Get()) i->color = _on ? onColor : offColor;
}

void PausePanel::WriteVolume(const Ref<Text>& _label, const Ref<RectTransform>& _bar, float _volume) {
    if (Text* t = _label.Get()) t->SetText(VolumeText(_volume));
    if (RectTransform* bar = _bar.Get()) {
        // At 0.7 a 300 unit track is filled to 210.
        bar->size.x = barWidth * _volume;
        // An empty bar is hidden: its rounded ends would still show as a dot.
        bar->Owner().SetActive(_volume > 0.0f);
    }
}

}  // namespace orchard
