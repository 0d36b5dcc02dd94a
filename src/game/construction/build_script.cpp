/*
 * Runs a build zone from payment to finished building. A player standing still in the trigger
 * feeds PayStep, which fires on a timer and passes coins one by one through AddMoney and TakeCoin
 * into capacity. The coin that reaches maxCapacity calls BuildTool, which sets built, shrinks the
 * zone and, when that tween ends, calls Construct. A resumed farm skips this path: BuildAtOnce
 * goes straight to Construct, and SetPaid restores a part payment.
 */
#include "game/construction/build_script.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "game/core/farm_tally.h"
#include "game/core/navmesh_baker.h"
#include "game/construction/upgrade_handler.h"
#include "game/core/scene_names.h"
#include "game/player/stickman_controller.h"
#include "game/ui/ui_handler.h"
#include "platform/physics/collider.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/text.h"
#include "platform/services/service_set.h"

namespace orchard {

namespace {
constexpr float kEntryTimer = 100.0f;     // pacing timer on entry and at start-up
constexpr float kBaseRate = 150.0f;       // timer units per second, plus 0.1 per step taken
constexpr float kCreoRate = 250.0f;       // constant rate of the free mode
constexpr float kBillScale = 0.3f;
constexpr float kBillTime = 0.15f;        // seconds for a bill to reach the zone
constexpr float kShrinkTime = 0.5f;       // the zone scales to nothing before the building rises
constexpr float kNudge = 1.0f;            // units the player is moved out of the spot

struct BounceKey {
    float factor;    // of the scale as it was when the bounce began
    float duration;  // seconds
};
// Factors apply to the scale at the start, so they do not compound; the first key has no duration
// and snaps to 0.8 before the swing back to 1.
constexpr BounceKey kBounce[] = {{0.8f, 0.0f}, {1.1f, 0.1f}, {0.9f, 0.1f}, {1.05f, 0.15f}, {1.0f, 0.15f}};

// One key of the scale bounce; the next starts when it completes.
void BounceStep(TweenService& _tweens, Ref<GameObject> _object, Vec3 _scale, size_t _key,
                std::function<void()> _done) {
    // If the object is gone the chain stops here and _done is not called.
    if (!_object) return;
    if (_key == std::size(kBounce)) {
        if (_done) _done();
        return;
    }
    TweenService* tweens = &_tweens;
    tweens->Scale(_object->GetTransform(), _scale * kBounce[_key].factor, kBounce[_key].duration)
        .OnComplete([tweens, _object, _scale, _key, _done] { BounceStep(*tweens, _object, _scale, _key + 1, _done); });
}

// Timer value after a payment step taken at step count _k.
float ResetTimer(int32_t _k) { return _k <= 99 ? 7.0f - 0.069f * static_cast<float>(_k) : 0.01f; }
}  // namespace

void BuildScript::Fields(FieldVisitor& _v) {
    _v.Data("locked", locked);
    _v.Data("lockSprite", lockSprite);
    _v.Data("buildSprite", buildSprite);
    _v.Data("buildIcon", buildIcon);
    // "type" names the component itself in the scene file, so the zone's type is written "buildType" there.
    _v.Data("buildType", type);
    _v.Data("built", built);
    _v.State("creoTest", creoTest);
    _v.Data("confetti", confetti);
    _v.Data("light", light);
    _v.Data("money", money);
    _v.State("buildTimer", buildTimer);
    _v.State("buildCount", buildCount);
    _v.Data("builds", builds);
    // Coins paid in so far, at most a million: the guide adds up what the zones hold in an int.
    _v.Data("capacity", capacity, Between(0, 1000000));
    _v.Data("maxCapacity", maxCapacity, AtLeast(1));
    _v.Data("capacityText", capacityText);
}

const Builds* BuildScript::FindEntry() const {
    for (const Builds& b : builds)
        if (b.type == type) return &b;
    return nullptr;
}

void BuildScript::OnStart() {
    creoTest = GetScene().Name() == names::CREO_SCENE;
    buildTimer = kEntryTimer;
    // The entry's price replaces the one in the scene data, before InitLabel writes the label from
    // it.
    if (const Builds* entry = FindEntry()) {
        maxCapacity = entry->maxCapacity;
        if (buildIcon) buildIcon->sprite = entry->picture;
    }
    InitLabel();
    if (locked && lockSprite) {
        lockSprite->SetActive(true);
        if (buildSprite) buildSprite->SetActive(false);
    }
}

void BuildScript::InitLabel() {
    if (!capacityText) {
        if (Transform* child = GetTransform().Find(names::CAPACITY)) capacityText = child->Owner().GetComponent<Text>();
    }
    WriteLabel();
}

void BuildScript::WriteLabel() {
    if (capacityText) capacityText->SetText(std::to_string(maxCapacity - capacity) + "$");
}

void BuildScript::Unlock() {
    locked = false;
    if (lockSprite) {
        lockSprite->SetActive(false);
        if (buildSprite) buildSprite->SetActive(true);
    }
}

// Only the pacing restarts; coins already in capacity stay. At 150 units per second the first
// payment comes after about 0.67 s.
void BuildScript::OnTriggerEnter(Collider& _other) {
    if (_other.BodyObject().Tag() != names::PLAYER) return;
    buildTimer = kEntryTimer;
    buildCount = 0;
}

bool BuildScript::IsPossible(Collider& _other) const {
    const StickmanController* player = _other.BodyObject().GetComponent<StickmanController>();
    return player && player->coins > 0;
}

void BuildScript::OnTriggerStay(Collider& _other, float _step) {
    GameObject& body = _other.BodyObject();
    if (body.Tag() != names::PLAYER) return;
    StickmanController* player = body.GetComponent<StickmanController>();
    if (!player || player->IsMoving() || built || locked || player->coins <= 0) return;
    // A buildCount of 50 gives 155 units per second. The free mode keeps a constant rate and takes
    // no coins, yet the player must still hold at least one.
    const float rate = creoTest ? kCreoRate : kBaseRate + 0.1f * static_cast<float>(buildCount);
    PayStep(_other, body, rate, _step, !creoTest, [this] { return !built; });
}

void BuildScript::PayStep(Collider& _other, GameObject& _player, float _rate, float _step, bool _takeCoins,
                          const std::function<bool()>& _accepting) {
    buildTimer -= _step * _rate;
    if (buildTimer > 0.0f) return;
    const int32_t k = buildCount;
    // One coin for k = 0 to 9, two for 10 to 19, and so on.
    const int32_t coins = k / 10 + 1;
    Ref<GameObject> player(_player);
    for (int32_t i = 0; i < coins; ++i) {
        // Checked again before each coin, since the last one may have left the player with none.
        if (!player || !IsPossible(_other)) break;
        if (_takeCoins) _player.GetComponent<StickmanController>()->AddCoins(-1);
        AddMoney(_player);
        if (!_accepting()) break;  // the coin that completed the price was the last one
    }
    // The timer is set, not added to, so a physics step makes at most one payment step. It gets 7
    // units at k = 0 (about 0.047 s), 0.169 at k = 99 and 0.01 from k = 100.
    buildTimer = ResetTimer(k);
    buildCount = k + 1;
}

void BuildScript::AddMoney(GameObject& _player) { TakeCoin(_player); }

void BuildScript::TakeCoin(GameObject& _player) {
    if (capacity < maxCapacity) {
        ++capacity;
        GetScene().Services().GetSound().Play("zone_pay");
        if (GameObject* bill = money.Get()) {
            GameObject& copy = Instantiate(*bill, _player.GetTransform().Position(), Quat::Identity());
            Ref<GameObject> ref(copy);
            Scene* scene = &GetScene();
            Tweens().Scale(copy.GetTransform(), kBillScale, kBillTime);
            Tweens()
                .Move(copy.GetTransform(), GetTransform().Position(), kBillTime)
                .OnComplete([ref, scene] {
                    if (ref) scene->Remove(*ref);
                });
        }
    }
    if (maxCapacity - capacity >= 0) WriteLabel();
    if (capacity >= maxCapacity) BuildTool(_player);
}

void BuildScript::BuildTool(GameObject& _player) {
    if (!built) {
        // Starting a tween cannot fail in this engine, so there is no error to log here.
        Ref<BuildScript> self(*this);
        Tweens().Scale(GetTransform(), 0.0f, kShrinkTime).OnComplete([self] {
            if (self) self->Construct(true);
        });
        // Set at once, not when the tween ends: it ends the PayStep loop, stops OnTriggerStay and
        // keeps the purchase from being counted twice.
        built = true;
        if (FarmTally* tally = FarmTally::In(GetScene())) tally->CountPurchase();
    }
    Transform& t = _player.GetTransform();
    Vec3 p = t.Position();
    if (type == BuildType::ICECREAMMACHINE) {
        p.x -= kNudge;
    } else {
        p.z += kNudge;
    }
    t.SetPosition(p);
}

// The object comes to rest at the scale it has now, so a call in the middle of a bounce would take
// a passing scale as its rest.
void BuildScript::Bounce(TweenService& _tweens, GameObject& _object, std::function<void()> _done) {
    BounceStep(_tweens, Ref<GameObject>(_object), _object.GetTransform().LocalScale(), 0, std::move(_done));
}

void BuildScript::BuildAtOnce() {
    if (built) return;
    built = true;
    capacity = maxCapacity;
    Construct(false);
}

// With a price of 250, 300 coins become 249, so the zone still waits for one more coin. The limit
// is the present maxCapacity, which OnStart may replace with the entry's price.
void BuildScript::SetPaid(int32_t _coins) {
    capacity = std::clamp(_coins, 0, maxCapacity - 1);
    WriteLabel();
}

// Without an entry or template no building appears, but the ice-cream unlock and the switching off
// still happen, as do the sound and notice when _celebrate is set.
void BuildScript::Construct(bool _celebrate) {
    const Builds* entry = FindEntry();
    Scene& scene = GetScene();
    if (entry && entry->buildTemplate) {
        const Vec3 zone = GetTransform().Position();
        const float finalY = entry->position.y;
        // A zone at x 10, z 5 with entry position (2, 0.5, -1) puts the building at (12, 0.5, 4).
        const Vec3 at{zone.x + entry->position.x, finalY, zone.z + entry->position.z};
        GameObject& building = Instantiate(*entry->buildTemplate, at, Quat::FromEuler(entry->angles));
        if (_celebrate) {
            if (light) Instantiate(*light, at, Quat::Identity());
            if (confetti) Instantiate(*confetti, at, Quat::Identity());
            NavmeshBaker::Instance(scene).UpdateNavmesh();
            Bounce(Tweens(), building, nullptr);
            Transform& bt = building.GetTransform();
            Ref<GameObject> ref(building);
            // The building rises 0.6 above its final height, dips 0.05 below it and settles. Each
            // stage checks the Ref, as the building may be gone by then.
            TweenService* tweens = &Tweens();
            tweens->MoveY(bt, finalY + 0.6f, 0.1f).OnComplete([ref, tweens, finalY] {
                if (!ref) return;
                tweens->MoveY(ref->GetTransform(), finalY - 0.05f, 0.1f).OnComplete([ref, tweens, finalY] {
                    if (ref) tweens->MoveY(ref->GetTransform(), finalY, 0.3f);
                });
            });
        }
    }
    if (_celebrate) {
        scene.Services().GetSound().Play("build_done");
        UIHandler::Instance(scene).ShowBuildingText();
    }
    if (type == BuildType::ICECREAMMACHINE) UpgradeHandler::Instance(scene).UnlockIcecream();
    // Switched off, not removed, so built can still be read from the zone afterwards.
    Owner().SetActive(false);
}

}  // namespace orchard
