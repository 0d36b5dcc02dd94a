/*
 * Sells the upgrades on three panels and keeps their rows, price labels and levels in step. Each
 * purchase method gives Purchase a price, a refusal test and callbacks; Purchase takes the coins,
 * tilts the button and runs the callbacks. Vehicle upgrades are applied at the press, while hires,
 * worker levels and farm levels wait for the tilt to end, and the pending counters cover that gap.
 * Update redraws the rows from the levels and pending counts. Opening a panel also moves the
 * camera to its panel view, and closing returns it.
 */
#include "game/construction/upgrade_handler.h"

#include <string>

#include "game/camera/camera_controller.h"
#include "game/construction/build_script.h"
#include "game/core/farm_tally.h"
#include "game/core/particles_script.h"
#include "game/harvest/fruit_spawner.h"
#include "game/player/stickman_controller.h"
#include "game/ui/panel_row.h"
#include "platform/services/haptics.h"
#include "platform/services/service_set.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/text.h"

#include "game/workers/worker_script.h"

namespace orchard {

namespace {
constexpr float kFadeTime = 0.5f;        // panel fade in or out, seconds
constexpr float kCheckDelay = 1.0f;      // CheckUpgrades after start-up, seconds
constexpr float kTiltTime = 0.25f;       // button grows and tilts, seconds
constexpr float kBackTime = 0.15f;       // and returns, seconds
constexpr float kTiltScale = 1.15f;
constexpr float kTiltDegrees = -20.0f;   // about the screen's z axis
constexpr float kPlayerBurstScale = 6.0f;
const Vec3 kHireOffset{2.0f, 0.0f, 0.0f};  // a new worker stands beside the player
}  // namespace

void UpgradeHandler::Fields(FieldVisitor& _v) {
    _v.Data("icecreamUnlocked", icecreamUnlocked);
    _v.Data("worker", worker);
    _v.Data("workerLevel", workerLevel, Between(0, kTopLevel));
    _v.Data("capacityLevel", capacityLevel, Between(0, kTopLevel));
    _v.Data("farmLevel", farmLevel, Between(0, kTopLevel));
    _v.Data("upgradeCanvas", upgradeCanvas);
    _v.Data("workerCanvas", workerCanvas);
    _v.Data("farmCanvas", farmCanvas);
    _v.Data("speedPrice", speedPrice);
    _v.Data("manipPrice", manipPrice);
    _v.Data("contPrice", contPrice);
    _v.Data("workerPrice", workerPrice);
    _v.Data("workerLevelPrice", workerLevelPrice);
    _v.Data("capacityPrice", capacityPrice);
    _v.Data("farmPrice", farmPrice);
    _v.Data("upgradeEffect", upgradeEffect);
    _v.Data("speedRow", speedRow);
    _v.Data("manipRow", manipRow);
    _v.Data("contRow", contRow);
    _v.Data("workerRow", workerRow);
    _v.Data("workerLevelRow", workerLevelRow);
    _v.Data("capacityRow", capacityRow);
    _v.Data("farmRow", farmRow);
}

void UpgradeHandler::OnStart() { Invoke(&UpgradeHandler::CheckUpgrades, kCheckDelay); }

std::string UpgradeHandler::PriceLabel(int32_t _level, int32_t _top) {
    // LeftToBuy compares the label with this exact text, so "MAX" must stay the same in both
    // places.
    if (_level >= _top) return "MAX";
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) about "$" + s.
    std::string label = "$";
    label += std::to_string(Price(_level));
    return label;
}

// Counted from the scene each time, so there is no stored number to keep in step.
int32_t UpgradeHandler::WorkerCount() const {
    return static_cast<int32_t>(GetScene().FindObjectsOfType<WorkerScript>().size());
}

namespace {
void Write(const Ref<Text>& _label, const std::string& _text) {
    if (_label) _label->SetText(_text);
}
}  // namespace

void UpgradeHandler::WriteSpeedPrice() {
    Write(speedPrice, PriceLabel(StickmanController::Instance(GetScene()).speedLevel, kTopLevel));
}
void UpgradeHandler::WriteManipPrice() {
    Write(manipPrice, PriceLabel(StickmanController::Instance(GetScene()).manipLevel, kTopLevel));
}
void UpgradeHandler::WriteContPrice() {
    Write(contPrice, PriceLabel(StickmanController::Instance(GetScene()).containerLevel, kTopLevel));
}
void UpgradeHandler::WriteWorkerPrice() { Write(workerPrice, PriceLabel(WorkerCount(), kMaxWorkers)); }
void UpgradeHandler::WriteWorkerLevelPrice() { Write(workerLevelPrice, PriceLabel(workerLevel, kTopLevel)); }
void UpgradeHandler::WriteCapacityPrice() { Write(capacityPrice, PriceLabel(capacityLevel, kTopLevel)); }
void UpgradeHandler::WriteFarmPrice() { Write(farmPrice, PriceLabel(farmLevel, kTopLevel)); }

void UpgradeHandler::ShowRow(const Ref<PanelRow>& _row, int32_t _level, int32_t _top, bool _done) const {
    if (!_row) return;
    const bool affordable = StickmanController::Instance(GetScene()).coins >= Price(_level);
    // A row whose last level is pressed but not yet applied is done: no press
    // can buy it any more, so it must not invite one.
    _row->Show(_level, _top, _done || affordable);
}

void UpgradeHandler::Update(float /*_dt*/) {
    const StickmanController& player = StickmanController::Instance(GetScene());
    // Vehicle levels rise at the press, so these rows have no pending state.
    ShowRow(speedRow, player.speedLevel, kTopLevel, false);
    ShowRow(manipRow, player.manipLevel, kTopLevel, false);
    ShowRow(contRow, player.containerLevel, kTopLevel, false);
    // The worker count is only looked up while the hire row is there to show it.
    if (workerRow) {
        const int32_t hired = WorkerCount();
        // Hires paid for but not yet in the scene count towards the limit: with one place left and
        // one hire pending, the row shows as done.
        ShowRow(workerRow, hired, kMaxWorkers, hired + pendingHires >= kMaxWorkers);
    }
    // The same sum as the refusal test in the matching purchase method; the two must agree, or a
    // row would invite a press that is refused.
    ShowRow(workerLevelRow, workerLevel, kTopLevel, workerLevel + pendingWorkerLevel >= kTopLevel);
    ShowRow(capacityRow, capacityLevel, kTopLevel, capacityLevel + pendingCapacity >= kTopLevel);
    ShowRow(farmRow, farmLevel, kTopLevel, farmLevel + pendingFarm >= kTopLevel);
}

// Applies the stored unlock and worker levels, then writes all seven labels, so levels loaded with
// the scene show their real price.
void UpgradeHandler::CheckUpgrades() {
    if (icecreamUnlocked) UnlockIcecream();
    for (WorkerScript* w : GetScene().FindObjectsOfType<WorkerScript>()) w->SetLevel(workerLevel, capacityLevel);
    WriteSpeedPrice();
    WriteManipPrice();
    WriteContPrice();
    WriteWorkerLevelPrice();
    WriteWorkerPrice();
    WriteCapacityPrice();
    WriteFarmPrice();
}

// Called when the ice-cream machine is built and by CheckUpgrades when the flag is already set; a
// repeat only unlocks the same zones again.
void UpgradeHandler::UnlockIcecream() {
    for (BuildScript* zone : GetScene().FindObjectsOfType<BuildScript>())
        if (zone->GetType() == BuildType::ICECREAMSTALL) zone->Unlock();
    icecreamUnlocked = true;
}

// Shared course of all seven purchases. Returns false, with nothing changed, when refused or short
// of coins. Otherwise the coins go and _atPress runs before it returns, while _onComplete and then
// _label run when the button's 0.25 s tilt ends.
bool UpgradeHandler::Purchase(GameObject& _button, int32_t _price, bool _refused,
                              const std::function<void()>& _atPress, std::function<void()> _onComplete,
                              std::function<void()> _label) {
    Scene& scene = GetScene();
    StickmanController& player = StickmanController::Instance(scene);
    if (_refused || player.coins < _price) return false;
    scene.Services().GetHaptics().Play(HapticKind::SUCCESS);
    scene.Services().GetSound().Play("purchase");
    player.AddCoins(-_price);
    coinsTaken += _price;
    if (FarmTally* tally = FarmTally::In(scene)) tally->CountPurchase();
    if (_atPress) _atPress();
    // Button and handler are held by Ref as either may be gone when the tilt ends; without the
    // handler neither callback runs, which matters because they capture this.
    Ref<GameObject> button(_button);
    Ref<UpgradeHandler> self(*this);
    TweenService* tweens = &Tweens();
    tweens->Scale(_button.GetTransform(), kTiltScale, kTiltTime);
    tweens->RotateEuler(_button.GetTransform(), {0.0f, 0.0f, kTiltDegrees}, kTiltTime)
        .OnComplete([button, self, tweens, onComplete = std::move(_onComplete), label = std::move(_label)] {
            if (button) {
                tweens->Scale(button->GetTransform(), 1.0f, kBackTime);
                tweens->RotateEuler(button->GetTransform(), {0.0f, 0.0f, 0.0f}, kBackTime);
            }
            if (!self) return;
            // The level changes first, so the label shows the price of the next one.
            if (onComplete) onComplete();
            if (label) label();
        });
    return true;
}

// The copy is not attached to the player, so it does not follow when the player moves on.
void UpgradeHandler::PlayerBurst() {
    if (!upgradeEffect) return;
    GameObject& effect = upgradeEffect->Owner();
    GameObject& copy = Instantiate(effect, StickmanController::Instance(GetScene()).Owner().GetTransform().Position(),
                                   effect.GetTransform().Rotation());
    copy.GetTransform().SetLocalScale({kPlayerBurstScale, kPlayerBurstScale, kPlayerBurstScale});
}

// Gives each worker the current levels as well as an effect, so callers must raise workerLevel or
// capacityLevel first.
void UpgradeHandler::WorkerBursts() {
    for (WorkerScript* w : GetScene().FindObjectsOfType<WorkerScript>()) {
        w->SetLevel(workerLevel, capacityLevel);
        // No early return: the remaining workers still need their levels.
        if (!upgradeEffect) continue;
        GameObject& effect = upgradeEffect->Owner();
        GameObject& copy = Instantiate(effect, w->Owner().GetTransform().Position(), effect.GetTransform().Rotation());
        // Unlike the player's burst, it keeps the template's own scale.
        copy.GetTransform().SetLocalScale(effect.GetTransform().LocalScale());
        copy.SetParent(&w->Owner(), true);  // moves with the worker
    }
}

void UpgradeHandler::UpgradeWheels(GameObject& _button) {
    StickmanController& player = StickmanController::Instance(GetScene());
    const int32_t level = player.speedLevel;
    // Runs inside the Purchase call, so holding the player by reference is enough; the label
    // callback runs later and looks the player up again.
    auto atPress = [this, &player] {
        player.AddSpeedLevel();
        PlayerBurst();
    };
    // No pending counter is needed: the level is already raised when a second press reads it.
    Purchase(_button, Price(level), level >= kTopLevel, atPress, nullptr, [this] { WriteSpeedPrice(); });
}

void UpgradeHandler::UpgradeManipulators(GameObject& _button) {
    StickmanController& player = StickmanController::Instance(GetScene());
    const int32_t level = player.manipLevel;
    auto atPress = [this, &player] {
        player.AddManipLevel();
        PlayerBurst();
    };
    Purchase(_button, Price(level), level >= kTopLevel, atPress, nullptr, [this] { WriteManipPrice(); });
}

void UpgradeHandler::UpgradeContainer(GameObject& _button) {
    StickmanController& player = StickmanController::Instance(GetScene());
    const int32_t level = player.containerLevel;
    auto atPress = [this, &player] {
        player.AddContainLevel();
        PlayerBurst();
    };
    Purchase(_button, Price(level), level >= kTopLevel, atPress, nullptr, [this] { WriteContPrice(); });
}

// The worker appears when the tilt ends, 2 units along x from where the player stands by then.
// Until that moment pendingHires holds its place against the limit.
void UpgradeHandler::SpawnWorker(GameObject& _button) {
    const int32_t hired = WorkerCount();
    auto onComplete = [this] {
        // Released first, since the new worker is counted by WorkerCount from here on.
        --pendingHires;
        if (!worker) return;
        const Vec3 at = StickmanController::Instance(GetScene()).Owner().GetTransform().Position() + kHireOffset;
        GameObject& copy = Instantiate(*worker, at, worker->GetTransform().Rotation());
        GetScene().Services().GetSound().Play("worker_hired");
        if (WorkerScript* w = copy.GetComponent<WorkerScript>()) w->SetLevel(workerLevel, capacityLevel);
    };
    // The counter goes up only after an accepted sale; a refused press must not reserve a place.
    if (Purchase(_button, Price(hired), hired + pendingHires >= kMaxWorkers, nullptr, onComplete,
                 [this] { WriteWorkerPrice(); }))
        ++pendingHires;
}

// Adds a worker at the given spot without payment, sound or a place in pendingHires. It takes the
// levels as they are now, so set those first; returns null without a worker template.
GameObject* UpgradeHandler::HireAtOnce(const Vec3& _at) {
    if (!worker) return nullptr;
    GameObject& copy = Instantiate(*worker, _at, worker->GetTransform().Rotation());
    if (WorkerScript* w = copy.GetComponent<WorkerScript>()) w->SetLevel(workerLevel, capacityLevel);
    return &copy;
}

void UpgradeHandler::UpgradeCapacity(GameObject& _button) {
    auto onComplete = [this] {
        // Pending turns into level in one go, so their sum, which the limit test uses, stays the
        // same throughout.
        --pendingCapacity;
        ++capacityLevel;
        WorkerBursts();
    };
    if (Purchase(_button, Price(capacityLevel), capacityLevel + pendingCapacity >= kTopLevel, nullptr, onComplete,
                 [this] { WriteCapacityPrice(); }))
        ++pendingCapacity;
}

void UpgradeHandler::UpgradeWorkers(GameObject& _button) {
    auto onComplete = [this] {
        --pendingWorkerLevel;
        ++workerLevel;
        WorkerBursts();
    };
    if (Purchase(_button, Price(workerLevel), workerLevel + pendingWorkerLevel >= kTopLevel, nullptr, onComplete,
                 [this] { WriteWorkerLevelPrice(); }))
        ++pendingWorkerLevel;
}

void UpgradeHandler::UpgradeFarms(GameObject& _button) {
    auto onComplete = [this] {
        --pendingFarm;
        ++farmLevel;
        // Each plot is handed the new level itself, not an increase.
        for (FruitSpawner* plot : GetScene().FindObjectsOfType<FruitSpawner>()) plot->SetLevel(farmLevel);
    };
    if (Purchase(_button, Price(farmLevel), farmLevel + pendingFarm >= kTopLevel, nullptr, onComplete,
                 [this] { WriteFarmPrice(); }))
        ++pendingFarm;
}

void UpgradeHandler::OpenPanel(CanvasGroup* _panel) {
    // Comes before the panel check, so the camera changes view even when no panel is assigned.
    CameraController::Instance(GetScene()).FocusOnPlayerUpgrade();
    if (!_panel) return;
    // Switched on before the fade, since ClosePanel leaves it switched off.
    _panel->Owner().SetActive(true);
    Ref<CanvasGroup> ref(*_panel);
    // From the current alpha; a fade-out still running keeps its own course.
    Tweens().To(
        *_panel, [ref] { return ref ? ref->alpha : 0.0f; },
        [ref](float _a) {
            if (ref) ref->alpha = _a;
        },
        1.0f, kFadeTime);
}

// The panel fades from its current alpha over 0.5 s; the camera leaves the panel view and the
// object is switched off only when the fade completes.
void UpgradeHandler::ClosePanel(CanvasGroup* _panel) {
    if (!_panel) return;
    Ref<CanvasGroup> ref(*_panel);
    Scene* scene = &GetScene();
    Tweens()
        .To(
            *_panel, [ref] { return ref ? ref->alpha : 0.0f; },
            [ref](float _a) {
                if (ref) ref->alpha = _a;
            },
            0.0f, kFadeTime)
        .OnComplete([ref, scene] {
            CameraController::Instance(*scene).Unfocus();
            if (ref) ref->Owner().SetActive(false);
        });
}

void UpgradeHandler::OpenUpgradeCanvas() { OpenPanel(upgradeCanvas.Get()); }
void UpgradeHandler::OpenWorkerCanvas() { OpenPanel(workerCanvas.Get()); }
void UpgradeHandler::OpenFarmCanvas() { OpenPanel(farmCanvas.Get()); }
void UpgradeHandler::CloseUpgradeCanvas() { ClosePanel(upgradeCanvas.Get()); }
void UpgradeHandler::CloseWorkerCanvas() { ClosePanel(workerCanvas.Get()); }
void UpgradeHandler::CloseFarmCanvas() { ClosePanel(farmCanvas.Get()); }

}  // namespace orchard
