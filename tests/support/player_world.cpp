/*
 * Builds the world that player tests drive in, entirely in code. The constructor runs after the
 * SceneFixture one, so the scene already exists; it sets the layer names first because every later
 * box looks its layer up by name. The objects are then created parents first, and the controller's
 * references are filled in last, once everything they point to exists. No start-up step runs here,
 * so a test can still add boxes or change fields before it calls Start.
 */
#include "support/player_world.h"

#include "game/harvest/container_script.h"

namespace orchard::test {

PlayerWorld::PlayerWorld() {
    scene->MutableSettings().layers = {"Default", "Location", "Water", "Player", "Slice"};
    haptics = std::make_shared<RecordingHaptics>();
    scene->Services().SetHaptics(haptics);

    // The box is 1 high and centred at y -0.5, so its top lies at y 0, the height the player
    // stands at. The water's top is at -0.85 + 0.5 = -0.35, below the ground.
    MakeBox("Ground", "Location", {0, -0.5f, 0}, {70, 1, 70});
    MakeBox("Water", "Water", {50, -0.85f, 0}, {30, 1, 70});

    GameObject& ui = scene->CreateObject("MainUI");
    joystick = &scene->CreateObject("Joystick", &ui).AddComponent<VirtualJoystick>();
    coinText = &scene->CreateObject("CoinText", &ui).AddComponent<Text>();
    slicesText = &scene->CreateObject("SlicesText", &ui).AddComponent<Text>();
    itemCounter = &scene->CreateObject("ItemsText", &ui).AddComponent<Text>();

    playerObject = &scene->CreateObject("Player");
    playerObject->SetTag("Player");
    playerObject->SetLayer(scene->LayerIndex("Player"));
    playerObject->GetTransform().SetPosition({0, 0, -6});
    body = &playerObject->AddComponent<Rigidbody>();
    // Kinematic and without gravity, the body is not pulled down or pushed by physics; it moves
    // only where code puts it.
    body->SetKinematic(true);
    body->SetUseGravity(false);
    bodyShape = &playerObject->AddComponent<BoxCollider>();
    bodyShape->size = {1.6f, 1.3f, 2.6f};
    // With a height of 1.3 around y 0.7 the box spans 0.05 to 1.35, so its underside stays just
    // above the ground's top instead of touching it.
    bodyShape->SetCenter({0, 0.7f, 0});
    player = &playerObject->AddComponent<StickmanController>();

    animator = &scene->CreateObject("Stickman", playerObject).AddComponent<Animator>();
    itemPlace = &scene->CreateObject("ItemPlace", playerObject);
    // Local to the player: with the player at z -6 and unturned, this anchor stands at (0, 1,
    // -7.5), behind the vehicle.
    itemPlace->GetTransform().SetLocalPosition({0, 1, -1.5f});
    containerObject = &scene->CreateObject("Container", playerObject);
    ContainerScript& container = containerObject->AddComponent<ContainerScript>();
    container.sliceTarget = &scene->CreateObject("SliceTarget", containerObject);

    // Creates three children of the player named with a running index, such as "Roller0" to
    // "Roller2", and returns them in that order, so a list index matches the name's digit.
    auto parts = [&](const char* _name) {
        std::vector<Ref<GameObject>> list;
        for (int i = 0; i < 3; ++i)
            list.emplace_back(&scene->CreateObject(std::string(_name) + std::to_string(i), playerObject));
        return list;
    };
    player->speedObjects = parts("FrontWheels");
    player->speedBackObjects = parts("BackWheels");
    player->manipObjects = parts("Manipulator");
    player->rollerObjects = parts("Roller");
    player->containerObjects = parts("ContainerModel");

    player->anim = animator;
    player->joystick = joystick;
    player->coinText = coinText;
    player->slicesText = slicesText;
    player->itemCounter = itemCounter;
    player->container = &container;
    player->itemPlace = itemPlace;
    player->offsetY = 0.45f;
    player->offsetZ = -0.6f;
    player->stickmanSpeed = 8.0f;
}

GameObject& PlayerWorld::MakeBox(const std::string& _name, const char* _layer, const Vec3& _local,
                                 const Vec3& _size, bool _trigger, GameObject* _parent) {
    GameObject& o = scene->CreateObject(_name, _parent);
    o.SetLayer(scene->LayerIndex(_layer));
    o.GetTransform().SetLocalPosition(_local);
    BoxCollider& box = o.AddComponent<BoxCollider>();
    box.size = _size;
    box.SetTrigger(_trigger);
    return o;
}

void PlayerWorld::Place(const Vec3& _position, float _headingDegrees) {
    playerObject->GetTransform().SetPosition(_position);
    // Pitch and roll are reset to zero along with the new heading, whatever the vehicle's attitude
    // was before.
    playerObject->GetTransform().SetEuler({0, _headingDegrees, 0});
}

int PlayerWorld::ShownPart(const std::vector<Ref<GameObject>>& _parts) {
    int shown = -1;
    for (size_t i = 0; i < _parts.size(); ++i) {
        if (!_parts[i]->ActiveSelf()) continue;
        // A second active part makes the answer ambiguous. On/off states {off, on, off} give 1,
        // {on, on, off} give -1, and an empty list keeps the initial -1.
        if (shown >= 0) return -1;
        shown = static_cast<int>(i);
    }
    return shown;
}

}  // namespace orchard::test
