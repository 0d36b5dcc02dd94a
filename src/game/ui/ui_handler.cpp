/*
 * Shows short notices on one shared label. The public methods choose a text and pass it to
 * ShowText, which plays a sound, starts the fade and growth in, and launches two routines that
 * wait and then fade and shrink the label away.
 */
#include "game/ui/ui_handler.h"

#include "platform/ui/text.h"
#include "platform/services/service_set.h"

namespace orchard {

namespace {
// Must stay below both delays, or the way in would still be running when the way out starts on the
// same label.
constexpr float kInTime = 0.75f;        // fade and grow in, seconds
constexpr float kFadeOutDelay = 1.0f;   // from the notice's start
constexpr float kFadeOutTime = 1.0f;
constexpr float kScaleOutDelay = 1.25f;
constexpr float kScaleOutTime = 0.5f;
}  // namespace

void UIHandler::Fields(FieldVisitor& _v) {
    _v.Data("label", label);
    _v.Data("buildingTexts", buildingTexts);
}

namespace {
// The closures hold a Ref instead of the reference, so a label removed during the fade is skipped.
Tween& FadeLabel(TweenService& _tweens, Text& _label, float _target, float _duration) {
    Ref<Text> ref(_label);
    return _tweens.To(
        _label, [ref] { return ref ? ref->Alpha() : 0.0f; },
        [ref](float _a) {
            if (ref) ref->SetAlpha(_a);
        },
        _target, _duration);
}
}  // namespace

void UIHandler::ShowText(const std::string& _text) {
    Text* text = label.Get();
    if (!text) return;
    GetScene().Services().GetSound().Play("notice");
    FadeLabel(Tweens(), *text, 1.0f, kInTime);
    Tweens().Scale(text->GetTransform(), 1.0f, kInTime);
    text->SetText(_text);
    StartRoutine(FadingOut());
    StartRoutine(ScaleOut());
}

Routine UIHandler::FadingOut() {
    co_await Wait(kFadeOutDelay);
    // The label is fetched anew, as it may have gone during the wait.
    if (Text* text = label.Get()) FadeLabel(Tweens(), *text, 0.0f, kFadeOutTime);
}

Routine UIHandler::ScaleOut() {
    co_await Wait(kScaleOutDelay);
    if (Text* text = label.Get()) Tweens().Scale(text->GetTransform(), 0.0f, kScaleOutTime);
}

void UIHandler::ShowBuildingText() {
    if (buildingTexts.empty()) return;  // a scene without texts shows nothing rather than reading past the list
    const int n = static_cast<int>(buildingTexts.size());
    // Relies on Range leaving out its upper end: three texts give indices 0 to 2.
    ShowText(buildingTexts[static_cast<size_t>(Rand().Range(0, n))]);
}

void UIHandler::ShowUpgradeText() { ShowText("Upgraded!"); }

void UIHandler::ShowRoomText() { ShowText("New Zone Unlocked!"); }

}  // namespace orchard
