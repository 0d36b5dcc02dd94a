/*
 * Keeps the camera at an offset from the player. FocusOnPlayer jumps there at start, while the
 * other focus calls only set cameraDestination and leave Update to ease towards it. The upgrade
 * flag stops Update from choosing new destinations, so the panel view stays put until Unfocus
 * clears it.
 */
#include "game/camera/camera_controller.h"

#include <algorithm>
#include <cmath>

namespace orchard {

namespace {
// The panel view: above and behind the player, fixed when the panel opens.
constexpr Vec3 kPanelViewOffset{-14.0f, 21.0f, -14.0f};
}  // namespace

void CameraController::Fields(FieldVisitor& _v) {
    _v.Data("cameraSettings", cameraSettings);
    _v.Data("settings", settings);
    _v.Data("upgrade", upgrade);
    _v.Data("player", player);
    _v.Data("cameraOffset", cameraOffset, Between(-1000, 1000));
    _v.Data("cameraCatchUpDistance", cameraCatchUpDistance, Between(0, 1e6));
    _v.Data("cameraSpeed", cameraSpeed, Between(0, 1000));
    _v.State("cameraDestination", cameraDestination);
}

void CameraController::OnStart() { FocusOnPlayer(); }

// Without a valid index the offset and rotation already in force are kept.
void CameraController::ApplySetting() {
    // An index past the list's end counts as none, like a negative one.
    if (cameraSettings < 0 || static_cast<size_t>(cameraSettings) >= settings.size()) return;
    const CameraSettings& s = settings[static_cast<size_t>(cameraSettings)];
    cameraOffset = s.offset;
    GetTransform().SetEuler(s.angle);
}

void CameraController::FocusOnPlayer() {
    ApplySetting();
    // An old destination would make Update pull the camera away again.
    cameraDestination.reset();
    if (GameObject* p = player.Get()) GetTransform().SetPosition(p->GetTransform().Position() + cameraOffset);
}

void CameraController::FocusOnPlayerUpgrade() {
    if (GameObject* p = player.Get()) cameraDestination = p->GetTransform().Position() + kPanelViewOffset;
    upgrade = true;
}

void CameraController::Unfocus() {
    ApplySetting();
    // Set here because the dead zone in Update might not start a return by itself.
    if (GameObject* p = player.Get()) cameraDestination = p->GetTransform().Position() + cameraOffset;
    upgrade = false;
}

void CameraController::Update(float _dt) {
    GameObject* p = player.Get();
    if (!p) return;
    Transform& self = GetTransform();
    if (!upgrade) {
        const Vec3 t = p->GetTransform().Position() + cameraOffset;
        const Vec3 c = self.Position();
        // Only x and z leave the dead zone; height never does.
        if (std::fabs(t.z - c.z) > cameraCatchUpDistance || std::fabs(t.x - c.x) > cameraCatchUpDistance)
            cameraDestination = t;
    }
    if (cameraDestination) {
        const Vec3 c = self.Position();
        // At speed 1 a 0.02 s step covers 2% of the remaining way; the cap at 1 keeps a long step
        // from overshooting.
        const float s = std::clamp(cameraSpeed * _dt, 0.0f, 1.0f);
        self.SetPosition(c + (*cameraDestination - c) * s);
    }
}

}  // namespace orchard
