#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/construction/build_script.h"
#include "game/construction/upgrade_handler.h"
#include "game/construction/upgrade_script.h"
#include "game/player/stickman_controller.h"
#include "game/ui/ui_handler.h"
#include "platform/animation/animator.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/sprite_renderer.h"
#include "platform/services/recording_haptics.h"
#include "platform/services/service_set.h"
#include "platform/ui/text.h"
#include "platform/ui/virtual_joystick.h"
#include "support/scene_fixture.h"

namespace orchard::test {

inline constexpr float kStep = 0.02f;  // one frame = one physics step
inline constexpr float kHalfSqrt2 = 0.70710678f;

// A "Location" ground, the joystick, the player vehicle (tag "Player", a kinematic
// body and a box shape), the notice label, a main camera and the templates that
// zones copy (bill, light, confetti, buildings).
class ConstructionFixture : public SceneFixture {
protected:
    ConstructionFixture();

    GameObject& MakeBox(const std::string& _name, const char* _layer, const Vec3& _position, const Vec3& _size,
                        bool _trigger = false, GameObject* _parent = nullptr);
    // A build zone of _size (x, z) at _at with one Builds entry of its type,
    // a "Capacity" label child, lock and build pictures and an icon.
    BuildScript& MakeZone(const std::string& _name, BuildType _type, int32_t _price, const Vec3& _at,
                          bool _locked = false, float _size = 4.0f);
    // A machine upgrade zone beside a blender at _machineAt.
    UpgradeScript& MakeUpgradeZone(const std::string& _name, const Vec3& _at, const Vec3& _machineAt,
                                   int32_t _firstPrice, std::vector<int32_t> _capacities, int32_t _maxLevel);
    void Stick(Vec2 _direction) { joystick->SetDirection(_direction); }
    Vec3 Position() const { return playerObject->GetTransform().Position(); }
    void Place(const Vec3& _position, float _headingDegrees = 0.0f);
    static std::string Label(const BuildScript& _zone) { return _zone.capacityText->GetText(); }
    // Live copies of a template (by object name) in the running scene.
    int Count(const std::string& _name) const;
    GameObject* Find(const std::string& _name) const { return scene->FindByName(_name); }

    std::shared_ptr<RecordingHaptics> haptics;
    VirtualJoystick* joystick = nullptr;
    GameObject* playerObject = nullptr;
    StickmanController* player = nullptr;
    Text* coinText = nullptr;
    UIHandler* notices = nullptr;
    Text* noticeLabel = nullptr;
    GameObject* cameraObject = nullptr;
    GameObject* billTemplate = nullptr;
    GameObject* lightTemplate = nullptr;
    GameObject* confettiTemplate = nullptr;
    GameObject* buildingTemplate = nullptr;
};

}  // namespace orchard::test
