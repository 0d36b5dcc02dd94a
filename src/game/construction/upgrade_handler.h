#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "game/core/singleton.h"
#include "platform/scene/ref.h"

namespace orchard {

class CanvasGroup;
class PanelRow;
class ParticlesScript;
class Text;

// The three upgrade panels (vehicle, workers, farm) with the price ladder
// 250 x (level + 1); keeps the worker and farm levels and unlocks the
// ice-cream stall zones.
class UpgradeHandler : public Singleton<UpgradeHandler> {
public:
    void Fields(FieldVisitor& _v) override;
    // Asks for CheckUpgrades 1 s later.
    void OnStart() override;
    // Every frame: each panel row shows its level and greys while the wallet
    // cannot pay its next price (it lights up in the frame the wallet can).
    void Update(float _dt) override;

    // Show a panel: the camera goes to its panel view and the panel fades in over 0.5 s.
    void OpenUpgradeCanvas();
    void OpenWorkerCanvas();
    void OpenFarmCanvas();
    // Hide a panel: it fades out over 0.5 s, then is deactivated and the camera follows again.
    void CloseUpgradeCanvas();
    void CloseWorkerCanvas();
    void CloseFarmCanvas();

    // Applies the stored levels and writes the seven price labels (1 s after start-up).
    void CheckUpgrades();
    // Unlocks every ICECREAMSTALL build zone and sets icecreamUnlocked.
    void UnlockIcecream();
    // Purchases paid whose effect comes when the button's tilt completes: workers, and levels of each kind.
    int32_t PendingHires() const { return pendingHires; }
    int32_t PendingCapacity() const { return pendingCapacity; }
    int32_t PendingWorkerLevel() const { return pendingWorkerLevel; }
    int32_t PendingFarm() const { return pendingFarm; }
    // A worker of a resumed farm, at _at, at the workers' levels; nullptr without a worker template.
    GameObject* HireAtOnce(const Vec3& _at);
    // Coins that panel purchases have taken from the wallet since start-up (for the economy's checks).
    int64_t CoinsTaken() const { return coinsTaken; }
    // The number of hired workers: active WorkerScript objects in the scene.
    int32_t WorkerCount() const;
    // The price of the next level after _level (or hire after _level workers): 250 x (_level + 1).
    static int32_t Price(int32_t _level) { return 250 * _level + 250; }
    // "$" and the price after _level ("$500"), or "MAX" when _level has reached _top.
    static std::string PriceLabel(int32_t _level, int32_t _top);
    // One purchase each; _button is the pressed button's screen element, which is animated.
    void UpgradeWheels(GameObject& _button);
    void UpgradeManipulators(GameObject& _button);
    void UpgradeContainer(GameObject& _button);
    void SpawnWorker(GameObject& _button);
    void UpgradeCapacity(GameObject& _button);
    void UpgradeWorkers(GameObject& _button);
    void UpgradeFarms(GameObject& _button);

    // Fields in declared order (scene data).
    bool icecreamUnlocked = false;
    Ref<GameObject> worker;  // template of a hired worker (carries WorkerScript)
    int32_t workerLevel = 0;
    int32_t capacityLevel = 0;
    int32_t farmLevel = 0;
    Ref<CanvasGroup> upgradeCanvas;
    Ref<CanvasGroup> workerCanvas;
    Ref<CanvasGroup> farmCanvas;
    Ref<Text> speedPrice;
    Ref<Text> manipPrice;
    Ref<Text> contPrice;
    Ref<Text> workerPrice;
    Ref<Text> workerLevelPrice;
    Ref<Text> capacityPrice;
    Ref<Text> farmPrice;
    Ref<ParticlesScript> upgradeEffect;  // template of the purchase burst
    // The rows of the seven purchases (optional), in the order of the labels.
    Ref<PanelRow> speedRow;
    Ref<PanelRow> manipRow;
    Ref<PanelRow> contRow;
    Ref<PanelRow> workerRow;
    Ref<PanelRow> workerLevelRow;
    Ref<PanelRow> capacityRow;
    Ref<PanelRow> farmRow;

    // Levels at which a purchase stops: the vehicle, worker and farm levels top
    // out at 2 (refused from 2 on, where the label reads "MAX"); five workers.
    static constexpr int32_t kTopLevel = 2;
    static constexpr int32_t kMaxWorkers = 5;

private:
    void OpenPanel(CanvasGroup* _panel);
    void ClosePanel(CanvasGroup* _panel);
    // The common purchase: refused below _price coins or when _refused; else the
    // success haptic and the price at once, _atPress, the button tilt-and-grow,
    // then _onComplete and the label rewrite from _label when the tilt completes.
    bool Purchase(GameObject& _button, int32_t _price, bool _refused, const std::function<void()>& _atPress,
                  std::function<void()> _onComplete, std::function<void()> _label);
    // An effect burst at the player, scale 6.
    void PlayerBurst();
    // An effect burst on every worker, attached to it.
    void WorkerBursts();
    // _row at _level of _top, greyed below Price(_level) coins unless _done.
    void ShowRow(const Ref<PanelRow>& _row, int32_t _level, int32_t _top, bool _done) const;
    void WriteSpeedPrice();
    void WriteManipPrice();
    void WriteContPrice();
    void WriteWorkerPrice();
    void WriteWorkerLevelPrice();
    void WriteCapacityPrice();
    void WriteFarmPrice();

    // Purchases pressed but not yet applied (they apply when the button's tilt
    // completes, 0.25 s later). They count toward the top, so two quick presses
    // can never buy past it.
    int32_t pendingHires = 0;
    int32_t pendingCapacity = 0;
    int32_t pendingWorkerLevel = 0;
    int32_t pendingFarm = 0;
    int64_t coinsTaken = 0;
};

}  // namespace orchard
