#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/player/stickman_controller.h"
#include "platform/animation/animator.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/services/recording_haptics.h"
#include "platform/services/service_set.h"
#include "platform/ui/text.h"
#include "platform/ui/virtual_joystick.h"
#include "support/scene_fixture.h"

namespace orchard::test {

// A 70 x 70 "Location" ground centred at the origin with "Water" beyond its
// east edge (x > 35), the joystick and the three labels, and the player's
// vehicle at (0, 0, -6): a kinematic body with a 1.6 x 1.3 x 2.6 box, the
// stickman, the product anchor, the container with its stack anchor and
// three objects in each part list, as the built-in scene has them.
class PlayerWorld : public SceneFixture {
protected:
    PlayerWorld();

    // A box collider object at _local in _parent's space (the world's without a parent).
    GameObject& MakeBox(const std::string& _name, const char* _layer, const Vec3& _local, const Vec3& _size,
                        bool _trigger = false, GameObject* _parent = nullptr);
    void Stick(Vec2 _direction) { joystick->SetDirection(_direction); }
    Vec3 Position() const { return playerObject->GetTransform().Position(); }
    Vec3 Forward() const { return playerObject->GetTransform().Forward(); }
    void Place(const Vec3& _position, float _headingDegrees = 0.0f);
    int SoftPulses() const { return haptics->Count(HapticKind::SOFT_IMPACT); }
    // The index of the only active object of a part list, or -1 when not exactly one.
    static int ShownPart(const std::vector<Ref<GameObject>>& _parts);

    std::shared_ptr<RecordingHaptics> haptics;
    VirtualJoystick* joystick = nullptr;
    Text* coinText = nullptr;
    Text* slicesText = nullptr;
    Text* itemCounter = nullptr;
    GameObject* playerObject = nullptr;
    StickmanController* player = nullptr;
    Rigidbody* body = nullptr;
    BoxCollider* bodyShape = nullptr;
    Animator* animator = nullptr;
    GameObject* itemPlace = nullptr;
    GameObject* containerObject = nullptr;
};

}  // namespace orchard::test
