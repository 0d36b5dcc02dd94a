/*
 * Loads valid scene texts and compares the finished scene with what the file says. The fixture
 * turns any reported fault into a test failure and hands over the scene, which the tests then
 * inspect through paths, templates and components. FieldProbe carries fields of many kinds and
 * writes its hooks to a shared log, so values and the order of creation can both be checked. Much
 * of the detail is about references: how a path in the file finds its object, and how references
 * change when a template is copied.
 */
#include "platform/data/scene_loader.h"

#include <gtest/gtest.h>

#include <cmath>

#include "data_test_components.h"
#include "platform/animation/animation_library.h"
#include "platform/render/material_library.h"
#include "platform/render/mesh_library.h"

namespace orchard::test {
namespace {

// Shared set-up and helpers for the tests that load a scene which should have no faults.
class SceneLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterDataTestComponents();
        // Several tests compare the whole log, so it has to start empty each time.
        Log().clear();
    }
    // Each fault is added as a failure but does not stop the test, so callers must still assert
    // that the scene is there before using it.
    std::unique_ptr<Scene> Load(const char* _text, SceneLoadOptions _options = {}) {
        SceneLoadResult r = LoadScene(_text, "test.json", _options);
        for (const SceneFault& f : r.faults) ADD_FAILURE() << f.Text();
        // Returning a member of a local object does not move it by itself, and a unique_ptr cannot
        // be copied, so the move has to be written out.
        return std::move(r.scene);
    }
    // Gives null when the path finds no object, so a wrong path does not crash inside the helper.
    static FieldProbe* Probe(Scene& _s, const char* _path) {
        GameObject* o = _s.FindByPath(_path);
        return o ? o->GetComponent<FieldProbe>() : nullptr;
    }
};

// Rotations and parent transforms leave small rounding errors in floats, so positions are compared
// by distance instead of exact equality.
bool Near(const Vec3& _a, const Vec3& _b) { return (_a - _b).Length() < 1e-4f; }

// Sets the fields of A once in the file and reads them back. Kid sets only its target, which
// leaves its other fields to show the defaults.
TEST_F(SceneLoaderTest, ReadsEveryKindOfField) {
    // The reference forms used here are a plain path from the root ("Shop"), a path from the
    // object itself ("./Kid", ".."), a path into a template ("@Crate/Lid") and null for no target.
    auto scene = Load(R"({
  "templates": [ { "name": "Crate", "children": [ { "name": "Lid" } ] } ],
  "objects": [
    { "name": "Shop" },
    { "name": "A", "children": [ { "name": "Kid", "components": [ { "type": "FieldProbe", "target": ".." } ] } ],
      "components": [ {
        "type": "FieldProbe", "enabled": false,
        "flag": true, "count": -7, "speed": 2.5, "label": "héllo", "size": [3, 4], "offset": [1, 2, 3],
        "turn": [0, 90, 0], "tint": "#ff800080", "fruit": "PLUM",
        "target": "Shop", "peer": "./Kid",
        "list": [".", "./Kid", "./Kid/..", "@Crate", "@Crate/Lid", null],
        "price": { "coins": 12, "fruit": "PEAR", "shop": "Shop", "steps": [0.5, 1] },
        "prices": [ { "coins": 1 }, { "coins": 2, "shop": "./Kid" } ],
        "spot": [0, 1, 0]
      } ] }
  ]
})");
    ASSERT_TRUE(scene);
    FieldProbe* p = Probe(*scene, "A");
    ASSERT_NE(p, nullptr);
    GameObject* kid = scene->FindByPath("A/Kid");
    GameObject* shop = scene->FindByPath("Shop");
    // Templates are looked up by their own call, while the objects above are found by path.
    GameObject* crate = scene->FindTemplate("Crate");
    EXPECT_FALSE(p->Enabled());
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->count, -7);
    EXPECT_FLOAT_EQ(p->speed, 2.5f);
    EXPECT_EQ(p->label, "héllo");
    EXPECT_EQ(p->size, (Vec2{3, 4}));
    EXPECT_EQ(p->offset, (Vec3{1, 2, 3}));
    EXPECT_TRUE(Near(p->turn.Forward(), {1, 0, 0})) << "Euler degrees: 90 about y turns +z to +x";
    // Each pair of hex digits is one channel, in the order red, green, blue, alpha. In
    // "#ff800080", ff is 255 and gives 1, 80 is 128 and gives about 0.502, and 00 gives 0.
    EXPECT_NEAR(p->tint.r, 1.0f, 1e-6);
    EXPECT_NEAR(p->tint.g, 128 / 255.0f, 1e-6);
    EXPECT_NEAR(p->tint.b, 0.0f, 1e-6);
    EXPECT_NEAR(p->tint.a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(p->fruit, Fruit::PLUM);
    EXPECT_EQ(p->target.Get(), shop);
    EXPECT_EQ(p->peer.Get(), kid->GetComponent<FieldProbe>()) << "a component reference takes that object's component";
    // Checked with ASSERT because the lines below index up to 5.
    ASSERT_EQ(p->list.size(), 6u);
    EXPECT_EQ(p->list[0].Get(), &p->Owner());
    EXPECT_EQ(p->list[1].Get(), kid);
    // The path "./Kid/.." goes down one step and back up, so it ends at A again.
    EXPECT_EQ(p->list[2].Get(), &p->Owner());
    EXPECT_EQ(p->list[3].Get(), crate);
    EXPECT_EQ(p->list[4].Get(), crate->FindChild("Lid"));
    // A null in the list keeps its place as an empty reference instead of being dropped, which is
    // why the size is 6.
    EXPECT_FALSE(p->list[5]);
    EXPECT_EQ(p->price.coins, 12);
    EXPECT_EQ(p->price.fruit, Fruit::PEAR);
    EXPECT_EQ(p->price.shop.Get(), shop);
    EXPECT_EQ(p->price.steps, (std::vector<float>{0.5f, 1.0f}));
    ASSERT_EQ(p->prices.size(), 2u);
    EXPECT_EQ(p->prices[0].coins, 1);
    EXPECT_FALSE(p->prices[0].shop);
    // Inside a record, "./Kid" still starts from the object that owns the component.
    EXPECT_EQ(p->prices[1].shop.Get(), kid);
    ASSERT_TRUE(p->spot.has_value());
    EXPECT_EQ(*p->spot, (Vec3{0, 1, 0}));
    // Unset fields keep their defaults.
    FieldProbe* k = kid->GetComponent<FieldProbe>();
    EXPECT_FLOAT_EQ(k->speed, 1.0f);
    EXPECT_FALSE(k->spot.has_value());
    EXPECT_EQ(k->target.Get(), &p->Owner()) << "\"..\" is the parent";
}

// Covers the parts of a file around the components: settings, the three libraries, and the place,
// tag, layer and active state of objects.
TEST_F(SceneLoaderTest, ReadsSettingsLibrariesAndPlacement) {
    auto scene = Load(R"({
  "settings": { "name": "Test", "maxFrameTime": 0.25, "fixedStep": 0.01, "maxStepsPerFrame": 4, "ease": "LINEAR",
                "layers": ["Default", "Location", "Player", "Slice"], "ignoredLayerPairs": [["Player", "Slice"]],
                "fontPath": "fonts/x.ttf" },
  "materials": { "grass": { "color": [0.2, 0.8, 0.1], "gloss": 0.1, "unlit": true } },
  "meshes": { "wheel": { "parts": [ { "primitive": "cylinder", "rotation": [0, 0, 90], "scale": [0.8, 0.3, 0.8], "material": "grass" } ] } },
  "animations": { "Visitor": { "clips": [ { "name": "Run", "duration": 0.5, "loop": true,
      "tracks": [ { "path": "LegL", "keys": [ { "t": 0, "rotation": [30, 0, 0] }, { "t": 0.25, "rotation": [-30, 0, 0] } ] } ] } ] } },
  "objects": [
    { "name": "Player", "tag": "Player", "layer": "Player", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": 2,
      "children": [ { "name": "Vehicle", "position": [0, 0, 1], "scale": [1, 0.5, 1] } ] },
    { "name": "Hidden", "active": false, "components": [ { "type": "FieldProbe" } ] }
  ]
})");
    ASSERT_TRUE(scene);
    const SceneSettings& s = scene->Settings();
    EXPECT_EQ(s.name, "Test");
    EXPECT_FLOAT_EQ(s.maxFrameTime, 0.25f);
    EXPECT_FLOAT_EQ(s.fixedStep, 0.01f);
    EXPECT_EQ(s.maxStepsPerFrame, 4);
    // The key is "ease" in the file but the value ends up in defaultEase.
    EXPECT_EQ(s.defaultEase, Ease::LINEAR);
    EXPECT_EQ(s.layers, (std::vector<std::string>{"Default", "Location", "Player", "Slice"}));
    ASSERT_EQ(s.ignoredLayerPairs.size(), 1u);
    // The pairs are kept as layer names, not as indices.
    EXPECT_EQ(s.ignoredLayerPairs[0][1], "Slice");
    EXPECT_EQ(s.fontPath, "fonts/x.ttf");

    Material* grass = scene->System<MaterialLibrary>().Find("grass");
    ASSERT_NE(grass, nullptr);
    EXPECT_FLOAT_EQ(grass->color.g, 0.8f);
    EXPECT_TRUE(grass->unlit);
    const MeshDescription* wheel = scene->System<MeshLibrary>().Find("wheel");
    ASSERT_NE(wheel, nullptr);
    ASSERT_EQ(wheel->parts.size(), 1u);
    // A mesh part keeps its rotation as the degrees written in the file, so it can be compared
    // exactly.
    EXPECT_EQ(wheel->parts[0].rotation, (Vec3{0, 0, 90}));
    const AnimationController* visitor = scene->System<AnimationLibrary>().Find("Visitor");
    ASSERT_NE(visitor, nullptr);
    ASSERT_EQ(visitor->clips[0].tracks[0].keys.size(), 2u);
    // The rotation of a key is optional. It may be dereferenced here because both keys in the file
    // set it.
    EXPECT_EQ(*visitor->clips[0].tracks[0].keys[1].rotation, (Vec3{-30, 0, 0}));
    // A key that leaves out position must stay without one, so that "not given" differs from a
    // position of zero.
    EXPECT_FALSE(visitor->clips[0].tracks[0].keys[1].position.has_value());

    GameObject* player = scene->FindByPath("Player");
    GameObject* vehicle = scene->FindByPath("Player/Vehicle");
    ASSERT_TRUE(player && vehicle);
    EXPECT_EQ(player->Tag(), "Player");
    // The layer number is the name's index in settings.layers: Default is 0, Location 1 and Player
    // 2.
    EXPECT_EQ(player->Layer(), 2);
    EXPECT_EQ(vehicle->Layer(), 0) << "layers are not inherited";
    // Children are placed relative to their parent.
    EXPECT_TRUE(Near(vehicle->GetTransform().Position(), {3, 2, 3}));
    // The parent's uniform scale of 2 multiplies each axis of (1, 0.5, 1).
    EXPECT_TRUE(Near(vehicle->GetTransform().LossyScale(), {2, 1, 2}));
    GameObject* hidden = scene->FindByName("Hidden", true);
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->ActiveSelf());
    EXPECT_TRUE(Log().empty()) << "an inactive object is created when it becomes active";
    hidden->SetActive(true);
    // Activation runs the creation hook at once. No start entry is there yet, so starting is not
    // part of SetActive.
    EXPECT_EQ(Log(), (std::vector<std::string>{"create:Hidden"}));
}

TEST_F(SceneLoaderTest, AllCreationStepsRunBeforeAnyStartUpAfterSeedingAndSetUp) {
    // Begins as false, so the test also fails if the callback is never called.
    bool setUpFirst = false;
    SceneLoadOptions options;
    options.seed = 99;
    // At this point A, B and C must all exist while the log is still empty, which places the
    // callback after building and before the first creation hook. The template is not in the count
    // of 3.
    options.beforeStart = [&](Scene& _s) { setUpFirst = Log().empty() && _s.ObjectCount() == 3; };
    auto scene = Load(R"({
  "templates": [ { "name": "T", "components": [ { "type": "FieldProbe" } ] } ],
  "objects": [
    { "name": "A", "components": [ { "type": "FieldProbe" } ],
      "children": [ { "name": "B", "components": [ { "type": "FieldProbe" } ] } ] },
    { "name": "C", "components": [ { "type": "FieldProbe" } ] }
  ]
})",
                      options);
    ASSERT_TRUE(scene);
    EXPECT_TRUE(setUpFirst);
    // Within each phase a parent comes before its child and siblings follow file order: A, its
    // child B, then C. No start may come before the last creation.
    EXPECT_EQ(Log(), (std::vector<std::string>{"create:A", "create:B", "create:C", "start:A", "start:B", "start:C"}))
        << "templates run no hooks";
    Random expected(99);
    // A is created first, so its draw must equal the first value of a fresh generator with the
    // same seed. Any earlier draw from the scene's generator would shift it.
    EXPECT_EQ(Probe(*scene, "A")->drawnInCreate, expected.Value()) << "the seed is set before the first creation step";
}

// Copying must redirect references that point inside the template to the matching part of the
// copy. A reference to an object outside, here Shed, must keep its target.
TEST_F(SceneLoaderTest, ALoadedTemplateCopiesWithInsideReferencesRemappedAndOutsideOnesKept) {
    // The template names Shed before the file has defined it, so references cannot depend on the
    // order of the sections.
    auto scene = Load(R"({
  "templates": [
    { "name": "Crate", "tag": "Box",
      "components": [ { "type": "FieldProbe", "label": "crate",
                        "target": "@Crate/Lid", "peer": "./Lid", "list": ["@Crate", "Shed", "."],
                        "price": { "shop": "Shed" } } ],
      "children": [ { "name": "Lid", "position": [0, 1, 0], "components": [ { "type": "FieldProbe", "target": ".." } ] } ] }
  ],
  "objects": [ { "name": "Shed" } ]
})");
    ASSERT_TRUE(scene);
    GameObject* shed = scene->FindByPath("Shed");
    GameObject& copy = scene->Instantiate(*scene->FindTemplate("Crate"), {4, 0, 0}, Quat::Identity());
    GameObject* lid = copy.FindChild("Lid");
    ASSERT_NE(lid, nullptr);
    FieldProbe* p = copy.GetComponent<FieldProbe>();
    EXPECT_EQ(p->label, "crate");
    // If this were not remapped, the copy would act on the lid of the template.
    EXPECT_EQ(p->target.Get(), lid);
    EXPECT_EQ(p->peer.Get(), lid->GetComponent<FieldProbe>());
    EXPECT_EQ(p->list[0].Get(), &copy);
    EXPECT_EQ(p->list[1].Get(), shed);
    EXPECT_EQ(p->list[2].Get(), &copy);
    EXPECT_EQ(p->price.shop.Get(), shed);
    EXPECT_EQ(lid->GetComponent<FieldProbe>()->target.Get(), &copy);
    // The copy stands at (4, 0, 0) and its lid is 1 higher, so the lid ends at (4, 1, 0).
    EXPECT_TRUE(Near(lid->GetTransform().Position(), {4, 1, 0}));
    // Only the copy's two probes appear. Loading the template wrote nothing, and the copy keeps
    // the template's name.
    EXPECT_EQ(Log(), (std::vector<std::string>{"create:Crate", "create:Lid"}));
}

// The same copying rules for copies written in the file itself, including a template built from
// copies of another template.
TEST_F(SceneLoaderTest, TemplateCopiesInTheFileAreBuiltAsCopiesWithTheirOwnValues) {
    auto scene = Load(R"({
  "templates": [
    { "name": "Crate",
      "components": [ { "type": "FieldProbe", "target": "@Crate/Lid", "list": ["@Crate", "Shed"] } ],
      "children": [ { "name": "Lid" } ] },
    { "name": "Stack",
      "components": [ { "type": "FieldProbe", "target": "@Stack/Bottom/Lid", "peer": "./Top" } ],
      "children": [ { "template": "Crate", "name": "Bottom" }, { "template": "Crate", "name": "Top", "position": [0, 1, 0] } ] }
  ],
  "objects": [
    { "name": "Shed" },
    { "template": "Crate", "name": "Crate1", "position": [3, 0, 0], "tag": "Box",
      "components": [ { "type": "FieldProbe", "label": "extra", "target": "@Crate" } ],
      "children": [ { "name": "Sticker" } ] },
    { "template": "Stack", "name": "Stack1" },
    { "name": "Pointer", "components": [ { "type": "FieldProbe", "target": "Crate1/Lid", "peer": "Stack1/Top" } ] }
  ]
})");
    ASSERT_TRUE(scene);
    GameObject* shed = scene->FindByPath("Shed");
    GameObject* crate1 = scene->FindByPath("Crate1");
    ASSERT_NE(crate1, nullptr);
    EXPECT_FALSE(crate1->IsTemplate());
    EXPECT_EQ(crate1->Tag(), "Box");
    EXPECT_TRUE(Near(crate1->GetTransform().Position(), {3, 0, 0}));
    ASSERT_NE(crate1->FindChild("Sticker"), nullptr);
    // The template's own component comes first and the one added by the file entry second. The
    // checks below rely on this order.
    auto probes = crate1->GetComponents<FieldProbe>();
    ASSERT_EQ(probes.size(), 2u);
    EXPECT_EQ(probes[0]->target.Get(), crate1->FindChild("Lid")) << "\"@Crate\" inside the copy means the copy";
    EXPECT_EQ(probes[0]->list[0].Get(), crate1);
    EXPECT_EQ(probes[0]->list[1].Get(), shed);
    EXPECT_EQ(probes[1]->label, "extra");
    EXPECT_EQ(probes[1]->target.Get(), scene->FindTemplate("Crate")) << "the copy's own components see the template";

    GameObject* stack1 = scene->FindByPath("Stack1");
    ASSERT_NE(stack1, nullptr);
    FieldProbe* s = stack1->GetComponent<FieldProbe>();
    // This target lies two levels deep, in a copy of Crate inside a copy of Stack, so remapping
    // has to reach through nested copies.
    EXPECT_EQ(s->target.Get(), scene->FindByPath("Stack1/Bottom/Lid"));
    EXPECT_EQ(s->peer.Get(), scene->FindByPath("Stack1/Top")->GetComponent<FieldProbe>());
    FieldProbe* top = scene->FindByPath("Stack1/Top")->GetComponent<FieldProbe>();
    EXPECT_EQ(top->target.Get(), scene->FindByPath("Stack1/Top/Lid")) << "each nested copy points into itself";
    EXPECT_EQ(top->list[0].Get(), scene->FindByPath("Stack1/Top"));

    FieldProbe* pointer = Probe(*scene, "Pointer");
    // Other objects can refer to parts that exist only because a template was copied: the file
    // never writes a Lid under Crate1.
    EXPECT_EQ(pointer->target.Get(), crate1->FindChild("Lid"));
    EXPECT_EQ(pointer->peer.Get(), top);

    // The template Stack holds copies of Crate as template objects, out of the running scene.
    GameObject* stackTemplate = scene->FindTemplate("Stack");
    ASSERT_NE(stackTemplate->FindChild("Top/Lid"), nullptr);
    EXPECT_TRUE(stackTemplate->FindChild("Top/Lid")->IsTemplate());
    // Inside the template, references stay among the template's own objects, which is what allows
    // a later copy to remap them.
    EXPECT_EQ(stackTemplate->GetComponent<FieldProbe>()->target.Get(), stackTemplate->FindChild("Bottom/Lid"));
    // And a runtime copy of it remaps the nested references again.
    GameObject& stack2 = scene->Instantiate(*stackTemplate);
    // Stack1 already exists by now, so this also shows that the new copy points into itself and
    // not into the earlier one.
    EXPECT_EQ(stack2.GetComponent<FieldProbe>()->target.Get(), stack2.FindChild("Bottom/Lid"));
    EXPECT_EQ(stack2.FindChild("Top")->GetComponent<FieldProbe>()->target.Get(), stack2.FindChild("Top/Lid"));
}

TEST_F(SceneLoaderTest, ALoadedSceneRunsAndTwoLoadsAreIndependent) {
    const char* text = R"({ "objects": [ { "name": "A", "components": [ { "type": "FieldProbe", "count": 3 } ] } ] })";
    auto a = Load(text);
    auto b = Load(text);
    ASSERT_TRUE(a && b);
    // Changing one scene must not reach the other, although both came from the same text.
    Probe(*a, "A")->count = 10;
    EXPECT_EQ(Probe(*b, "A")->count, 3);
    for (int i = 0; i < 10; ++i) a->Frame(1.0f / 60.0f);
    EXPECT_EQ(a->FrameCount(), 10u);
    // Loading alone counts no frame, and running the first scene does not advance the second.
    EXPECT_EQ(b->FrameCount(), 0u);
}

}  // namespace
}  // namespace orchard::test
