#pragma once

// The player's world (support/player_world.h) with the vehicle's tub (floor
// and walls), its cutting rollers, and makers of slices, products and machines
// for the harvest, processing and sales tests.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/harvest/container_script.h"
#include "game/harvest/fruit_spawner.h"
#include "game/harvest/item_script.h"
#include "game/harvest/roller_script.h"
#include "game/harvest/slice_script.h"
#include "game/player/stickman_controller.h"
#include "game/processing/blender_script.h"
#include "game/processing/icecream_machine_script.h"
#include "game/processing/production_script.h"
#include "game/processing/smoothie_script.h"
#include "platform/animation/animator.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/blend_shapes.h"
#include "platform/render/material_library.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/services/recording_haptics.h"
#include "platform/services/service_set.h"
#include "platform/ui/text.h"
#include "platform/ui/virtual_joystick.h"
#include "support/player_world.h"

namespace orchard::test {

class HarvestWorld : public PlayerWorld {
protected:
    HarvestWorld() {
        // A lower body box, under the container's floor, and the tub on the back.
        bodyShape->size = {1.6f, 0.8f, 2.6f};
        bodyShape->SetCenter({0, 0.4f, 0});
        containerObject->GetTransform().SetLocalPosition({0, 0.8f, -0.3f});
        container = containerObject->GetComponent<ContainerScript>();
        sliceTarget = container->sliceTarget.Get();
        sliceTarget->GetTransform().SetLocalPosition({0, 0.3f, 0});
        MakeBox("Floor", "Player", {0, 0.85f, -0.3f}, {1.6f, 0.1f, 1.6f}, false, playerObject);
        MakeBox("WallL", "Player", {-0.85f, 2.4f, -0.3f}, {0.1f, 3.2f, 1.8f}, false, playerObject);
        MakeBox("WallR", "Player", {0.85f, 2.4f, -0.3f}, {0.1f, 3.2f, 1.8f}, false, playerObject);
        MakeBox("WallB", "Player", {0, 2.4f, -1.15f}, {1.8f, 3.2f, 0.1f}, false, playerObject);
        MakeBox("WallF", "Player", {0, 2.4f, 0.55f}, {1.8f, 3.2f, 0.1f}, false, playerObject);
        // The rollers in front cut the fruit they touch.
        for (const Ref<GameObject>& r : player->rollerObjects) {
            r->SetLayer(scene->LayerIndex("Player"));
            r->SetTag("Roller");
            r->GetTransform().SetLocalPosition({0, 0.35f, 1.5f});
            r->AddComponent<BoxCollider>().size = {1.8f, 0.5f, 0.5f};
            r->AddComponent<RollerScript>().target = container;
        }
    }

    // Start-up and the player's levels, which arrive 0.1 s later and reset its limits.
    void Begin() {
        Start();
        Step(0.15f);
    }

    // A slice template: a small dynamic body with a collider on layer "Slice";
    // _extra further slices hang below the root.
    GameObject& MakeSliceTemplate(const std::string& _name, const Color& _color, int _extra = 0,
                                  bool _gravity = true) {
        GameObject& root = scene->CreateTemplate(_name);
        DressSlice(root, _color, _gravity);
        for (int i = 0; i < _extra; ++i) {
            GameObject& child = scene->CreateObject(_name + "Piece" + std::to_string(i), &root);
            child.GetTransform().SetLocalPosition({0.1f * float(i + 1), 0.05f, 0});
            DressSlice(child, _color, _gravity);
        }
        return root;
    }
    void DressSlice(GameObject& _o, const Color& _color, bool _gravity) {
        _o.SetLayer(scene->LayerIndex("Slice"));
        Rigidbody& rb = _o.AddComponent<Rigidbody>();
        rb.SetUseGravity(_gravity);
        _o.AddComponent<BoxCollider>().size = {0.3f, 0.08f, 0.3f};
        _o.AddComponent<SliceScript>().color = _color;
    }

    // A live slice at _position, copied from _template.
    SliceScript& SpawnSlice(const GameObject& _template, const Vec3& _position) {
        GameObject& o = scene->Instantiate(_template, _position, Quat::Identity());
        return *o.GetComponent<SliceScript>();
    }

    // _count slices already lying in the container (picked, held, physics off so they stay put).
    std::vector<SliceScript*> FillContainer(const GameObject& _template, int _count) {
        std::vector<SliceScript*> out;
        for (int i = 0; i < _count; ++i) {
            SliceScript& s = SpawnSlice(_template, sliceTarget->GetTransform().Position());
            s.picked = true;
            s.container = container;
            s.GetTransform().SetParent(&sliceTarget->GetTransform(), true);
            s.Removed();  // kinematic and shape off: a still pile, independent of the physics
            container->AddSlice(s);
            out.push_back(&s);
        }
        return out;
    }

    // A product template with a renderer drawn with _material.
    GameObject& MakeProductTemplate(const std::string& _name, ItemType _type, const std::string& _material) {
        GameObject& t = scene->CreateTemplate(_name);
        SmoothieScript& s = t.AddComponent<SmoothieScript>();
        s.itemType = _type;
        MeshRenderer& mr = t.AddComponent<MeshRenderer>();
        mr.mesh = "cylinder";
        mr.material = _material;
        return t;
    }

    // A machine object at _position with its jar (blender only), production
    // line and label; the ice-cream machine gets its particle effect.
    template <class Machine>
    Machine& MakeMachine(const Vec3& _position, int _lineMax = 30, const char* _name = "Machine") {
        scene->System<MaterialLibrary>().Add("smoothie", Color{0.9f, 0.4f, 0.5f, 1});
        scene->System<MaterialLibrary>().Add("jar", Color::White());
        GameObject& m = scene->CreateObject(_name);
        m.GetTransform().SetPosition(_position);
        Machine& machine = m.AddComponent<Machine>();
        ProductionScript& line = m.AddComponent<ProductionScript>();
        line.maxAmount = _lineMax;
        constexpr bool ice = std::is_same_v<Machine, IcecreamMachineScript>;
        line.icecream = ice;
        std::string productName = std::string(_name) + (ice ? "Icecream" : "Smoothie");
        line.item = MakeProductTemplate(productName, ice ? ItemType::ICECREAM : ItemType::SMOOTHIE,
                                        ice ? "jar" : "smoothie")
                        .GetComponent<SmoothieScript>();
        // A basin with walls on top of the machine catches the dropped slices.
        MakeBox("Basin", "Default", {0, 2.5f, 0}, {4.4f, 0.2f, 4.4f}, false, &m);
        MakeBox("BasinL", "Default", {-2.2f, 3.5f, 0}, {0.1f, 2, 4.4f}, false, &m);
        MakeBox("BasinR", "Default", {2.2f, 3.5f, 0}, {0.1f, 2, 4.4f}, false, &m);
        MakeBox("BasinB", "Default", {0, 3.5f, -2.2f}, {4.4f, 2, 0.1f}, false, &m);
        MakeBox("BasinF", "Default", {0, 3.5f, 2.2f}, {4.4f, 2, 0.1f}, false, &m);
        GameObject& target = scene->CreateObject("Target", &m);
        target.GetTransform().SetLocalPosition({0, 5, 0});
        machine.target = &target;
        machine.sliceText = &scene->CreateObject("SliceLabel", &m).AddComponent<Text>();
        for (int i = 0; i < 3; ++i) {
            GameObject& model = scene->CreateObject("Level" + std::to_string(i), &m);
            model.SetActive(i == 0);
            machine.blenders.emplace_back(&model);
        }
        machine.minValues = {0, 0, 0};
        if constexpr (ice) {
            GameObject& fx = scene->CreateObject("Effect", &m);
            ParticleSystem& ps = fx.AddComponent<ParticleSystem>();
            ps.playOnStart = false;
            ps.duration = 0.01f;
            machine.effect = &ps;
        } else {
            machine.smoothieMat = "smoothie";
            machine.blenderAnim = &m.AddComponent<Animator>();
            machine.blenderAnim->SetEnabled(false);
            GameObject& fx = scene->CreateObject("BlendEffect", &m);
            fx.SetActive(false);
            machine.blendEffect = &fx;
            GameObject& jar = scene->CreateObject("Contents", &m);
            jar.SetActive(false);
            jar.GetTransform().SetLocalPosition({0, 2.4f, 0});
            BlendShapes& shapes = jar.AddComponent<BlendShapes>();
            shapes.weights = {100, 100};
            MeshRenderer& mr = jar.AddComponent<MeshRenderer>();
            mr.mesh = "cylinder";
            mr.material = "jar";
            machine.blended = &jar;
        }
        return machine;
    }

    // The strawberry plot at (-12, 0, 10), growing only its first row; each
    // fruit cuts into three slices.
    FruitSpawner& MakeStrawberryPlot() {
        GameObject& fruit = scene->CreateTemplate("strawberry");
        SphereCollider& trigger = fruit.AddComponent<SphereCollider>();
        trigger.radius = 0.4f;
        trigger.SetTrigger(true);
        ItemScript& item = fruit.AddComponent<ItemScript>();
        item.juice = &scene->CreateTemplate("Juice");
        item.slice = MakeSliceTemplate("StrawberrySlices", Color{1, 0.1f, 0.2f, 1}, 2).GetComponent<SliceScript>();
        GameObject& plotObject = scene->CreateObject("StrawberryPlot");
        plotObject.GetTransform().SetPosition({-12, 0, 10});
        FruitSpawner& plot = plotObject.AddComponent<FruitSpawner>();
        plot.fruits = {fruit.GetComponent<ItemScript>()};
        plot.spawnTimer = 1e9f;  // only the first row
        return plot;
    }

    // The blender at (8, 0, 4) with a line of 10 and its "Stock" intake in front (world z 0.4).
    BlenderScript& MakeBlenderWithIntake() {
        BlenderScript& blender = MakeMachine<BlenderScript>({8, 0, 4}, 10, "Blender");
        MakeBox("Stock", "Default", {0, 1, -3.6f}, {3.2f, 2, 3.2f}, true, &blender.Owner()).SetTag("Stock");
        return blender;
    }

    // Steers with the stick towards _point (heights ignored) and releases it
    // there; false if it was not reached within _seconds.
    bool DriveTo(const Vec3& _point, float _seconds = 10.0f) {
        const float c = std::sqrt(0.5f);
        for (int frame = 0; frame < int(_seconds * 60.0f); ++frame) {
            Vec3 d = _point - playerObject->GetTransform().Position();
            d.y = 0;
            if (d.Length() < 0.15f) {
                Stick({0, 0});
                Frames(1);
                return true;
            }
            Vec3 v = d.Normalized();
            Stick({c * v.x - c * v.z, c * v.x + c * v.z});  // undoes the stick's 45-degree turn
            Frames(1);
        }
        Stick({0, 0});
        return false;
    }

    // Steps frames until _done() holds; false if it did not within _seconds.
    template <class F>
    bool StepUntil(F _done, float _seconds) {
        for (int frame = 0; frame < int(_seconds * 60.0f); ++frame) {
            if (_done()) return true;
            Frames(1);
        }
        return _done();
    }

    // Hands over _count held slices the way the player does: most recent
    // first, each only while the machine has space.
    int HandOver(BlenderScript& _machine, int _count) {
        int given = 0;
        while (given < _count && container->HasSlices() && _machine.HasSpace()) {
            container->RemoveSlice(_machine);
            ++given;
        }
        return given;
    }

    // Products in the scene made from the line's template (on the line or carried).
    int ProductCount() const {
        int n = 0;
        for (SmoothieScript* s : scene->FindObjectsOfType<SmoothieScript>()) n += s != nullptr;
        return n;
    }

    ContainerScript* container = nullptr;
    GameObject* sliceTarget = nullptr;
};

}  // namespace orchard::test
