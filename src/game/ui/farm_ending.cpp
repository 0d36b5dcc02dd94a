#include "game/ui/farm_ending.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "game/construction/purchase_checklist.h"
#include "game/core/farm_tally.h"
#include "game/player/stickman_controller.h"
#include "game/ui/ui_handler.h"
#include "platform/render/camera.h"
#include "platform/render/particle_system.h"
#include "platform/services/service_set.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/text.h"

namespace orchard {

namespace {
constexpr float kLookInterval = 1.0f;  // seconds of game time between looks at what is left to buy
constexpr float kFadeTime = 0.5f;      // card fade in or out, seconds (as the upgrade panels)
constexpr float kPopFrom = 0.85f;      // the card's scale as it starts to fade in
constexpr int32_t kNoticeWaitLooks = 3;  // looks the celebration waits for a notice on screen to go
constexpr float kGoldenAngle = 137.50776f;  // degrees: bursts spread round the centre without lining up

void FadeGroup(TweenService& _tweens, CanvasGroup& _group, float _target, std::function<void()> _done = {}) {
    Ref<CanvasGroup> ref(_group);
    Tween& t = _tweens.To(
        _group, [ref] { return ref ? ref->alpha : 0.0f; },
        [ref](float _a) {
            if (ref) ref->alpha = _a;
        },
        _target, kFadeTime);
    if (_done) t.OnComplete(std::move(_done));
}

void Write(const Ref<Text>& _label, std::string _text) {
    if (_label) _label->SetText(std::move(_text));
}
}  // namespace

void FarmEnding::Fields(FieldVisitor& _v) {
    _v.Data("card", card);
    _v.Data("panel", panel);
    _v.Data("timeText", timeText);
    _v.Data("coinsText", coinsText);
    _v.Data("visitorsText", visitorsText);
    _v.Data("productsText", productsText);
    _v.Data("confetti", confetti);
    _v.Data("bursts", bursts, Between(0, 50));
    _v.Data("burstInterval", burstInterval, Between(0, 10));
    _v.Data("burstRadius", burstRadius, Between(0, 100));
    _v.Data("burstHeight", burstHeight, Between(-100, 100));
    _v.Data("burstScale", burstScale, Between(0.1, 10));
    _v.Data("cardDelay", cardDelay, Between(0, 60));
    _v.Data("noticeText", noticeText);
    _v.Data("sound", sound);
    _v.State("sinceLook", sinceLook);
    _v.State("heldLooks", heldLooks);
    _v.State("cardShown", cardShown);
}

void FarmEnding::Update(float _dt) {
    // Visitors' bubbles are added under the same canvas as they come: the card stays over them.
    if (cardShown) GetTransform().SetAsLastSibling();
    sinceLook += _dt;
    if (sinceLook < kLookInterval) return;
    sinceLook -= kLookInterval * std::floor(sinceLook / kLookInterval);
    const FarmTally* tally = FarmTally::In(GetScene());
    if (!tally || tally->endingShown) return;  // checked first: the tally is cheap, LeftToBuy walks the scene
    if (!LeftToBuy(GetScene()).empty()) return;
    // The last purchase's own notice would shrink and fade ours away: wait
    // until it is gone, a few looks at most (a scene whose label rests visible).
    if (NoticeOnScreen() && heldLooks < kNoticeWaitLooks) {
        ++heldLooks;
        return;
    }
    Celebrate();
}

UIHandler* FarmEnding::Notices() const {
    UIHandler* notices = UIHandler::Current();
    if (!notices || &notices->GetScene() != &GetScene()) notices = GetScene().FindObjectOfType<UIHandler>();
    return notices;
}

bool FarmEnding::NoticeOnScreen() const {
    const UIHandler* notices = Notices();
    const Text* label = notices ? notices->label.Get() : nullptr;
    return label && label->Alpha() > 0.0f && label->GetTransform().LocalScale().x > 0.0f;
}

void FarmEnding::Celebrate() {
    FarmTally* tally = FarmTally::In(GetScene());
    if (!tally || tally->endingShown) return;
    tally->endingShown = true;
    WriteFigures(*tally);
    if (UIHandler* notices = Notices(); notices && !noticeText.empty()) notices->ShowText(noticeText);
    ServiceSet& services = GetScene().Services();
    services.GetHaptics().Play(HapticKind::SUCCESS);
    if (!sound.empty()) services.GetSound().Play(sound);
    for (int32_t i = 0; i < bursts; ++i) Invoke(float(i) * burstInterval, [this, i] { Burst(i); });
    Invoke(&FarmEnding::ShowCard, cardDelay);
}

void FarmEnding::WriteFigures(const FarmTally& _tally) {
    Write(timeText, PlayTimeText(_tally.PlayTime()));
    Write(coinsText, GroupedNumber(_tally.coinsEarned));
    Write(visitorsText, GroupedNumber(_tally.visitorsServed));
    Write(productsText, GroupedNumber(_tally.productsMade));
}

void FarmEnding::ShowCard() {
    CanvasGroup* group = card.Get();
    if (!group) return;
    cardShown = true;
    Tweens().Kill(group->Owner());
    group->alpha = 0.0f;
    group->Owner().SetActive(true);
    FadeGroup(Tweens(), *group, 1.0f);
    if (GameObject* p = panel.Get()) {
        Tweens().Kill(*p);
        p->GetTransform().SetLocalScale(Vec3{kPopFrom, kPopFrom, 1.0f});
        Tweens().Scale(p->GetTransform(), Vec3{1.0f, 1.0f, 1.0f}, kFadeTime);
    }
}

void FarmEnding::KeepPlaying() {
    CanvasGroup* group = card.Get();
    if (!group || !cardShown) return;
    cardShown = false;
    Tweens().Kill(group->Owner());
    Ref<CanvasGroup> ref(*group);
    FadeGroup(Tweens(), *group, 0.0f, [ref] {
        if (ref) ref->Owner().SetActive(false);
    });
}

void FarmEnding::Burst(int32_t _index) {
    const GameObject* effect = confetti.Get();
    if (!effect) return;
    // The first burst over the centre, the others on a widening spiral round it.
    const float share = bursts > 1 ? float(_index) / float(bursts - 1) : 0.0f;
    const float radius = _index == 0 ? 0.0f : burstRadius * (0.45f + 0.55f * share);
    const float angle = float(_index) * kGoldenAngle * 3.14159265f / 180.0f;
    const Vec3 centre = ViewCentre(burstHeight);
    const Vec3 at{centre.x + radius * std::cos(angle), burstHeight, centre.z + radius * std::sin(angle)};
    GameObject& copy = Instantiate(*effect, at, Quat::Identity());
    // Bigger pieces flung wider, so that they read from the game camera's height.
    for (ParticleSystem* particles : copy.GetComponentsInChildren<ParticleSystem>()) {
        particles->size *= burstScale;
        particles->speed *= burstScale;
    }
}

Vec3 FarmEnding::ViewCentre(float _height) const {
    if (const Camera* cam = Camera::Main(GetScene())) {
        const Transform& t = cam->Owner().GetTransform();
        const Vec3 from = t.Position();
        const Vec3 ahead = t.Forward();
        if (ahead.y < -0.05f && from.y > _height) {
            const float along = (_height - from.y) / ahead.y;
            return {from.x + ahead.x * along, _height, from.z + ahead.z * along};
        }
    }
    if (const StickmanController* player = StickmanController::Current(); player && &player->GetScene() == &GetScene())
        return player->GetTransform().Position();
    return Vec3::Zero();
}

std::string FarmEnding::PlayTimeText(double _seconds) {
    if (!(_seconds >= 60.0)) return "under 1 min";  // NaN too
    const double capped = std::min(_seconds, 1e12);  // a whole number of minutes that fits the integer
    const int64_t minutes = int64_t(capped / 60.0);
    const int64_t hours = minutes / 60, rest = minutes % 60;
    if (hours == 0) return std::to_string(rest) + " min";
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) about " " + s.
    std::string text = std::to_string(hours);
    text += " h";
    if (rest > 0) {
        text += ' ';
        text += std::to_string(rest);
        text += " min";
    }
    return text;
}

std::string FarmEnding::GroupedNumber(int64_t _value) {
    const bool negative = _value < 0;
    // Digits of the magnitude, computed unsigned so the lowest value has one too.
    uint64_t magnitude = negative ? uint64_t(0) - uint64_t(_value) : uint64_t(_value);
    std::string digits = std::to_string(magnitude);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    if (negative) out.insert(out.begin(), '-');
    return out;
}

}  // namespace orchard
