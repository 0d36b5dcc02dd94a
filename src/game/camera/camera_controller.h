#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "game/camera/camera_settings.h"
#include "game/core/singleton.h"
#include "platform/core/vec3.h"
#include "platform/scene/ref.h"

namespace orchard {

// The follow camera: holds still while the player stays within a dead zone,
// then eases after it; in the panel view it eases to a fixed spot and ignores
// the player until Unfocus.
class CameraController : public Singleton<CameraController> {
public:
    void Fields(FieldVisitor& _v) override;
    void OnStart() override;
    void Update(float _dt) override;

    // Places the camera on the player at once (runs at start-up).
    void FocusOnPlayer();
    // Panel view: eases to the player's present position + (-14, 21, -14) and stops following.
    void FocusOnPlayerUpgrade();
    // Leaves the panel view and eases back to the player.
    void Unfocus();

    // Fields in declared order (scene data unless noted).
    int32_t cameraSettings = -1;           // index into settings; negative: none
    std::vector<CameraSettings> settings;
    bool upgrade = false;                  // in the panel view
    Ref<GameObject> player;
    Vec3 cameraOffset;                     // camera position relative to the player
    float cameraCatchUpDistance = 2.0f;    // dead zone per axis, units
    float cameraSpeed = 1.0f;              // easing rate per second
    std::optional<Vec3> cameraDestination; // state: where the camera eases to

private:
    void ApplySetting();
};

}  // namespace orchard
