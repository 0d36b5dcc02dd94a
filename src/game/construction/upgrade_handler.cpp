#include "game/construction/upgrade_handler.h"

#include "game/camera/camera_controller.h"
#include "game/core/particles_script.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/text.h"

// The start-up pass (CheckUpgrades), UnlockIcecream and the seven purchases are
// built with the build zones, workers and farm levels that they drive; this file
// holds the panel opening and closing that the player's zones rely on.

namespace orchard {

namespace {
constexpr float kFadeTime = 0.5f;  // panel fade in or out, seconds
}  // namespace

void UpgradeHandler::Fields(FieldVisitor& _v) {
    _v.Data("icecreamUnlocked", icecreamUnlocked);
    _v.Data("worker", worker);
    _v.Data("workerLevel", workerLevel);
    _v.Data("capacityLevel", capacityLevel);
    _v.Data("farmLevel", farmLevel);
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
}

void UpgradeHandler::OpenPanel(CanvasGroup* _panel) {
    CameraController::Instance(GetScene()).FocusOnPlayerUpgrade();
    if (!_panel) return;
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
