#pragma once

#include <cstdint>

#include "game/core/singleton.h"
#include "platform/scene/ref.h"

namespace orchard {

class CanvasGroup;
class ParticlesScript;
class Text;

// The three upgrade panels (vehicle, workers, farm) with the price ladder
// 250 x (level + 1); keeps the worker and farm levels and unlocks the
// ice-cream stall zones.
class UpgradeHandler : public Singleton<UpgradeHandler> {
public:
    void Fields(FieldVisitor& _v) override;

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
    // Unlocks every ICECREAMSTALL build zone.
    void UnlockIcecream();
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

private:
    void OpenPanel(CanvasGroup* _panel);
    void ClosePanel(CanvasGroup* _panel);
};

}  // namespace orchard
