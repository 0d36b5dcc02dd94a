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
#include "support/player_world.h"

namespace orchard::test {

inline constexpr float kStep = 0.02f;  // one frame = one physics step
inline constexpr float kHalfSqrt2 = 0.70710678f;

// The player's world (support/player_world.h) with the vehicle at (0, 0, -20),
// the notice label, a main camera and the templates that zones copy (bill,
// light, confetti, buildings).
class ConstructionFixture : public PlayerWorld {
protected:
    ConstructionFixture();

    // A build zone of _size (x, z) at _at with one Builds entry of its type,
    // a "Capacity" label child, lock and build pictures and an icon.
    BuildScript& MakeZone(const std::string& _name, BuildType _type, int32_t _price, const Vec3& _at,
                          bool _locked = false, float _size = 4.0f);
    // A machine upgrade zone beside a blender at _machineAt.
    UpgradeScript& MakeUpgradeZone(const std::string& _name, const Vec3& _at, const Vec3& _machineAt,
                                   int32_t _firstPrice, std::vector<int32_t> _capacities, int32_t _maxLevel);
    static std::string Label(const BuildScript& _zone) { return _zone.capacityText->GetText(); }
    // Live copies of a template (by object name) in the running scene.
    int Count(const std::string& _name) const;
    GameObject* Find(const std::string& _name) const { return scene->FindByName(_name); }

    UIHandler* notices = nullptr;
    Text* noticeLabel = nullptr;
    GameObject* cameraObject = nullptr;
    GameObject* billTemplate = nullptr;
    GameObject* lightTemplate = nullptr;
    GameObject* confettiTemplate = nullptr;
    GameObject* buildingTemplate = nullptr;
};

}  // namespace orchard::test
