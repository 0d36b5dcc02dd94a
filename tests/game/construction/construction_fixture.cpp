/*
 * Assembles by hand the world in which build and upgrade zones are tested. The constructor adds
 * the notice label, camera and templates on top of the player's world, and the two Make functions
 * create zones whose pointers refer to those shared templates. None of these functions calls
 * Start(), so a test can still change a zone's fields before the scene runs. Count then tells how
 * many copies are standing.
 */
#include "construction_fixture.h"

#include "game/processing/blender_script.h"
#include "platform/render/camera.h"

namespace orchard::test {

ConstructionFixture::ConstructionFixture() {
    // The lookup is dereferenced unchecked, so the base class constructor must already have
    // created "MainUI".
    GameObject& ui = *scene->FindByName("MainUI");
    noticeLabel = &scene->CreateObject("Notice", &ui).AddComponent<Text>();
    notices = &scene->CreateObject("Notices").AddComponent<UIHandler>();
    notices->label = noticeLabel;
    notices->buildingTexts = {"Built!"};

    cameraObject = &scene->CreateObject("Main Camera");
    cameraObject->SetTag("MainCamera");
    cameraObject->GetTransform().SetPosition({0, 20, -20});
    cameraObject->AddComponent<Camera>();
    Place({0, 0, -20});

    billTemplate = &scene->CreateTemplate("Money");
    lightTemplate = &scene->CreateTemplate("Light");
    confettiTemplate = &scene->CreateTemplate("Confetti");
    buildingTemplate = &scene->CreateTemplate("Building");
    buildingTemplate->GetTransform().SetLocalScale({2, 2, 2});
}

BuildScript& ConstructionFixture::MakeZone(const std::string& _name, BuildType _type, int32_t _price,
                                           const Vec3& _at, bool _locked, float _size) {
    GameObject& zone = MakeBox(_name, "Default", _at, {_size, 2, _size}, true);
    BuildScript& build = zone.AddComponent<BuildScript>();
    // The label is only created here, not stored in capacityText. Label() dereferences that
    // pointer, so it must be filled before a test calls it.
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
    // The decoy's type never equals the zone's: a PLUM zone gets a RASP decoy, every other type a
    // PLUM one. A zone that took the first entry would ask 9999.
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
    // The model names do not include _name, so with two machines in the scene a search for
    // "Model0" cannot tell them apart.
    for (int i = 0; i < 3; ++i) blender.blenders.emplace_back(&scene->CreateObject("Model" + std::to_string(i), &machine));
    GameObject& zone = MakeBox(_name, "Default", _at, {4, 2, 4}, true);
    UpgradeScript& up = zone.AddComponent<UpgradeScript>();
    scene->CreateObject("Capacity", &zone).AddComponent<Text>();
    up.lockSprite = &scene->CreateObject("Lock", &zone);
    up.buildSprite = &scene->CreateObject("BuildMark", &zone);
    up.money = billTemplate;
    up.confetti = confettiTemplate;
    up.blender = &blender;
    // Unlike MakeZone, no Builds entry carries the price. The caller must keep _firstPrice in line
    // with _capacities, as nothing here compares them.
    up.maxCapacity = _firstPrice;
    up.capacities = std::move(_capacities);
    up.maxLevel = _maxLevel;
    return up;
}

// The whole name must match, and objects still listed but no longer alive are left out.
int ConstructionFixture::Count(const std::string& _name) const {
    int n = 0;
    for (GameObject* o : scene->Objects())
        if (o->IsAlive() && o->Name() == _name) ++n;
    return n;
}

}  // namespace orchard::test
