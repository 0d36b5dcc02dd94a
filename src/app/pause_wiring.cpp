/*
 * Keeps the panel's open state, the loop's hold and the settings in force in step. Keys, the back
 * gesture and a lost focus act on the panel, mostly through Run; Sync then carries the outcome to
 * the loop, the audio and the haptics. The shared state is applied, the settings last put into
 * force: a difference from the panel's own means a change.
 */
#include "app/pause_wiring.h"

#include "app/game_audio.h"
#include "game/ui/pause_panel.h"
#include "platform/scene/scene.h"
#include "platform/services/service_set.h"
#include "platform/services/switchable_haptics.h"
#include "platform/ui/button.h"
#include "platform/window/back_gesture.h"
#include "platform/window/play_loop.h"

namespace orchard {
namespace {

bool Same(const GameSettings& _a, const GameSettings& _b) {
    return _a.sound == _b.sound && _a.music == _b.music && _a.effectsVolume == _b.effectsVolume &&
           _a.musicVolume == _b.musicVolume && _a.haptics == _b.haptics;
}

}  // namespace

PauseWiring::PauseWiring(PlayLoop& _loop, GameAudio& _audio, std::shared_ptr<Haptics> _device)
    : loop(&_loop), audio(&_audio), haptics(std::make_shared<SwitchableHaptics>(std::move(_device))) {
    loop->SetAfterInput([this] {
        CheckAway();
        Sync();
    });
    BackGesture::Listen();
}

// The hook captures this, so it is emptied here; the loop must still be alive at that point.
PauseWiring::~PauseWiring() { loop->SetAfterInput({}); }

void PauseWiring::Attach(Scene& _scene) {
    scene = &_scene;
    _scene.Services().SetHaptics(haptics);
    panel = Ref<PausePanel>(_scene.FindObjectOfType<PausePanel>());
    PausePanel* p = panel.Get();
    if (!attached) {
        attached = true;
        if (p) applied = p->Settings();
        if (audio->Muted()) applied.sound = false;
    }
    // Written back even on the first call: with sound muted, the next Sync would otherwise find
    // the panel's sound still on and undo the mute.
    if (p) p->SetSettings(applied);
    Apply();
    loop->SetHeld(p && p->IsOpen());
}

void PauseWiring::OnKey(Key _key) {
    PausePanel* p = panel.Get();
    if (_key == Key::ESCAPE && p) {
        Toggle();
    } else if (_key == Key::M && p) {
        Run("ToggleSound", &PausePanel::ToggleSound);
    } else if (_key == Key::M) {
        // With no panel to hold the setting, applied is flipped directly; the return skips Sync,
        // so settingsChanged is not called.
        applied.sound = !applied.sound;
        Apply();
        return;
    } else {
        return;
    }
    Sync();
}

void PauseWiring::AfterPass() {
    CheckAway();
    if (BackGesture::Take()) Toggle();
    Sync();
    PausePanel* p = panel.Get();
    if (p && p->TakeNewFarm() && newFarm) newFarm();
}

void PauseWiring::CheckAway() {
    // Coming back to a window or page that was left finds the game paused.
    PausePanel* p = panel.Get();
    if (p && !p->IsOpen() && (loop->Paused() || loop->Returned())) Run("Open", &PausePanel::Open);
}

// A button counts only if it names this operation and targets this very panel. The first whose
// Press succeeds ends the search; if none does, the method is called directly and nothing is
// noted.
void PauseWiring::Run(const char* _operation, void (PausePanel::*_direct)()) {
    PausePanel* p = panel.Get();
    if (!p) return;
    for (Button* b : scene->FindObjectsOfType<Button>()) {
        const GameObject* target = b->target.Get();
        if (b->component != "PausePanel" || b->operation != _operation || !target || target->GetComponent<PausePanel>() != p)
            continue;
        if (b->Press()) {
            if (notePress) notePress(b->Owner().Path());
            return;
        }
    }
    (p->*_direct)();
}

void PauseWiring::Toggle() {
    PausePanel* p = panel.Get();
    if (!p) return;
    if (!p->IsOpen()) {
        Run("Open", &PausePanel::Open);
        return;
    }
    if (p->IsAsking()) Run("CancelNewFarm", &PausePanel::CancelNewFarm);
    Run("Resume", &PausePanel::Resume);
}

void PauseWiring::Sync() {
    PausePanel* p = panel.Get();
    // The hold is set before the early return, because opening or closing the panel usually leaves
    // the settings unchanged.
    loop->SetHeld(p && p->IsOpen());
    if (!p || Same(p->Settings(), applied)) return;
    // Updated before the handler runs, so that a handler reading Settings() gets the new values.
    applied = p->Settings();
    Apply();
    if (settingsChanged) settingsChanged();
}

void PauseWiring::Apply() {
    audio->Apply(applied);
    haptics->SetOn(applied.haptics);
}

}  // namespace orchard
