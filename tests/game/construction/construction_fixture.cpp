#include "construction_fixture.h"

#include "game/harvest/container_script.h"
#include "game/processing/blender_script.h"
#include "platform/render/camera.h"

namespace orchard::test {

ConstructionFixture::ConstructionFixture() {
    scene->MutableSettings().layers = {"Default", "Location", "Water", "Player"};
    haptics = std::make_shared<RecordingHaptics>();
    scene->Services().SetHaptics(haptics);

    MakeBox("Ground", "Location", {0, -0.5f, 0}, {70, 1, 70});

    GameObject& ui = scene->CreateObject("MainUI");
    joystick = &scene->CreateObject("Joystick", &ui).AddComponent<VirtualJoystick>();
    coinText = &scene->CreateObject("CoinText", &ui).AddComponent<Text>();
    Text& slices = scene->CreateObject("SlicesText", &ui).AddComponent<Text>();
    Text& items = scene->CreateObject("ItemsText", &ui).AddComponent<Text>();
    noticeLabel = &scene->CreateObject("Notice", &ui).AddComponent<Text>();
    notices = &scene->CreateObject("Notices").AddComponent<UIHandler>();
    notices->label = noticeLabel;
    notices->buildingTexts = {"Built!"};

    cameraObject = &scene->CreateObject("Main Camera");
    cameraObject->SetTag("MainCamera");
    cameraObject->GetTransform().SetPosition({0, 20, -20});
    cameraObject->AddComponent<Camera>();

    playerObject = &scene->CreateObject("Player");
    playerObject->SetTag("Player");
    playerObject->SetLayer(scene->LayerIndex("Player"));
    Rigidbody& body = playerObject->AddComponent<Rigidbody>();
    body.SetKinematic(true);
    body.SetUseGravity(false);
    BoxCollider& shape = playerObject->AddComponent<BoxCollider>();
    shape.size = {1.6f, 1.3f, 2.6f};
    shape.SetCenter({0, 0.7f, 0});
    player = &playerObject->AddComponent<StickmanController>();
    GameObject& stickman = scene->CreateObject("Stickman", playerObject);
    player->anim = &stickman.AddComponent<Animator>();
    GameObject& itemPlace = scene->CreateObject("ItemPlace", playerObject);
    GameObject& containerObject = scene->CreateObject("Container", playerObject);
    ContainerScript& container = containerObject.AddComponent<ContainerScript>();
    container.sliceTarget = &scene->CreateObject("SliceTarget", &containerObject);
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
    player->joystick = joystick;
    player->coinText = coinText;
    player->slicesText = &slices;
    player->itemCounter = &items;
    player->container = &container;
    player->itemPlace = &itemPlace;
    player->stickmanSpeed = 8.0f;
    Place({0, 0, -20});

    billTemplate = &scene->CreateTemplate("Money");
    lightTemplate = &scene->CreateTemplate("Light");
    confettiTemplate = &scene->CreateTemplate("Confetti");
    buildingTemplate = &scene->CreateTemplate("Building");
    buildingTemplate->GetTransform().SetLocalScale({2, 2, 2});
}

GameObject& ConstructionFixture::MakeBox(const std::string& _name, const char* _layer, const Vec3& _position,
                                         const Vec3& _size, bool _trigger, GameObject* _parent) {
    GameObject& o = scene->CreateObject(_name, _parent);
    o.SetLayer(scene->LayerIndex(_layer));
    o.GetTransform().SetPosition(_position);
    BoxCollider& box = o.AddComponent<BoxCollider>();
    box.size = _size;
    box.SetTrigger(_trigger);
    return o;
}

BuildScript& ConstructionFixture::MakeZone(const std::string& _name, BuildType _type, int32_t _price,
                                           const Vec3& _at, bool _locked, float _size) {
    GameObject& zone = MakeBox(_name, "Default", _at, {_size, 2, _size}, true);
    BuildScript& build = zone.AddComponent<BuildScript>();
    scene->CreateObject("Capacity", &zone).AddComponent<Text>();
    GameObject& lock = scene->CreateObject("Lock", &zone);
    GameObject& mark = scene->CreateObject("BuildMark", &zone);
    build.lockSprite = &lock;
    build.buildSprite = &mark;
    build.buildIcon = &scene->CreateObject("Icon", &zone).AddComponent<SpriteRenderer>();
    build.type = _type;
    build.locked = _locked;
    build.money = billTemplate;
    build.light = lightTemplate;
    build.confetti = confettiTemplate;
    Builds entry;
    entry.type = _type;
    entry.picture = "stall";
    entry.position = {1, 0.25f, 2};
    entry.angles = {0, 90, 0};
    entry.buildTemplate = buildingTemplate;
    entry.maxCapacity = _price;
    // An entry of another type first: the zone must pick its own.
    Builds other = entry;
    other.type = _type == BuildType::PLUM ? BuildType::RASP : BuildType::PLUM;
    other.maxCapacity = 9999;
    other.picture = "other";
    build.builds = {other, entry};
    build.maxCapacity = 1;  // replaced at start-up by the entry's price
    return build;
}

UpgradeScript& ConstructionFixture::MakeUpgradeZone(const std::string& _name, const Vec3& _at,
                                                    const Vec3& _machineAt, int32_t _firstPrice,
                                                    std::vector<int32_t> _capacities, int32_t _maxLevel) {
    GameObject& machine = scene->CreateObject(_name + "Machine");
    machine.GetTransform().SetPosition(_machineAt);
    machine.GetTransform().SetLocalScale({1.5f, 1.5f, 1.5f});
    BlenderScript& blender = machine.AddComponent<BlenderScript>();
    for (int i = 0; i < 3; ++i) blender.blenders.emplace_back(&scene->CreateObject("Model" + std::to_string(i), &machine));
    GameObject& zone = MakeBox(_name, "Default", _at, {4, 2, 4}, true);
    UpgradeScript& up = zone.AddComponent<UpgradeScript>();
    scene->CreateObject("Capacity", &zone).AddComponent<Text>();
    up.lockSprite = &scene->CreateObject("Lock", &zone);
    up.buildSprite = &scene->CreateObject("BuildMark", &zone);
    up.money = billTemplate;
    up.confetti = confettiTemplate;
    up.blender = &blender;
    up.maxCapacity = _firstPrice;
    up.capacities = std::move(_capacities);
    up.maxLevel = _maxLevel;
    return up;
}

void ConstructionFixture::Place(const Vec3& _position, float _headingDegrees) {
    playerObject->GetTransform().SetPosition(_position);
    playerObject->GetTransform().SetEuler({0, _headingDegrees, 0});
}

int ConstructionFixture::Count(const std::string& _name) const {
    int n = 0;
    for (GameObject* o : scene->Objects())
        if (o->IsAlive() && o->Name() == _name) ++n;
    return n;
}

}  // namespace orchard::test
