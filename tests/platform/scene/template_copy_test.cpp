/*
 * Tests how Instantiate copies a template: a crate with a child lid, and components whose
 * references point inside the template, at its root and out of it. Components name their members
 * in Fields, and the tests expect those to be carried over. References to objects inside the
 * source must point at their counterparts in the copy, while others stay as they were. OnCreate
 * runs on the copy before Instantiate returns and OnStart by the end of the next frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/behaviour.h"
#include "platform/scene/component_registry.h"
#include "support/scene_fixture.h"

namespace orchard::test {
namespace {

// A plain record inside a component. Its reference sits one level deeper than the component's own
// fields, so it shows whether remapping reaches into nested records.
struct Tally {
    static constexpr std::string_view kRecordName = "Tally";
    int32_t count = 0;
    Ref<GameObject> marker;
    void Fields(FieldVisitor& _v) {
        _v.Data("count", count);
        _v.Data("marker", marker);
    }
};

// Counts its hook calls. Only weight is named in Fields, so weight can be checked as copied data
// and the two counters as calls.
class Part : public Behaviour {
public:
    void Fields(FieldVisitor& _v) override { _v.Data("weight", weight); }
    void OnCreate() override { ++creates; }
    void OnStart() override { ++starts; }
    float weight = 1.0f;
    int creates = 0;
    int starts = 0;
};

class Holder : public Behaviour {
public:
    void Fields(FieldVisitor& _v) override {
        _v.Data("label", label);
        _v.Data("self", self);
        _v.Data("child", child);
        _v.Data("part", part);
        _v.Data("outside", outside);
        _v.Data("list", list);
        _v.Data("tally", tally);
        _v.State("hits", hits);
    }
    // Reads the child's part through the reference, so the flag comes out true only if the part
    // exists and the reference is already set when this hook runs.
    void OnCreate() override { createdWithChildPart = part && part->Owner().IsAlive(); }
    std::string label;
    Ref<GameObject> self;
    Ref<GameObject> child;
    Ref<Part> part;
    Ref<GameObject> outside;
    std::vector<Ref<GameObject>> list;
    Tally tally;
    int32_t hits = 0;
    bool createdWithChildPart = false;
};

class TemplateCopyTest : public SceneFixture {
protected:
    TemplateCopyTest() {
        // The fixture is built anew for each test, but a static local is initialised once, so both
        // classes are registered a single time in the global registry.
        static bool registered = [] {
            ComponentRegistry::Global().Add<Part>("TestCopyPart");
            ComponentRegistry::Global().Add<Holder>("TestCopyHolder");
            return true;
        }();
        (void)registered;
    }

    // @Crate with a child Lid; the holder points into the crate and out of it.
    GameObject& MakeTemplate(GameObject& _outside) {
        GameObject& crate = scene->CreateTemplate("Crate");
        crate.SetTag("Box");
        crate.SetLayer(0);
        GameObject& lid = scene->CreateObject("Lid", &crate);
        // With the copy placed at (5, 0, 0) this offset puts its lid at (5, 1, 0).
        lid.GetTransform().SetLocalPosition({0, 1, 0});
        Part& part = lid.AddComponent<Part>();
        part.weight = 2.5f;
        Holder& h = crate.AddComponent<Holder>();
        h.label = "crate";
        h.self = crate;
        h.child = lid;
        h.part = part;
        h.outside = _outside;
        // One entry inside, one outside and the root itself, so the copied list has to keep its
        // order while only two entries change.
        h.list = {Ref<GameObject>(lid), Ref<GameObject>(_outside), Ref<GameObject>(crate)};
        h.tally.count = 7;
        h.tally.marker = lid;
        h.hits = 3;
        return crate;
    }
};

TEST_F(TemplateCopyTest, ACopyRemapsInsideReferencesAndKeepsOutsideOnes) {
    GameObject& shed = scene->CreateObject("Shed");
    GameObject& crate = MakeTemplate(shed);
    Start();
    GameObject& copy = scene->Instantiate(crate, {5, 0, 0}, Quat::Identity());
    GameObject* lid = copy.FindChild("Lid");
    ASSERT_NE(lid, nullptr);
    Holder* h = copy.GetComponent<Holder>();
    ASSERT_NE(h, nullptr);
    EXPECT_FALSE(copy.IsTemplate());
    EXPECT_EQ(copy.Tag(), "Box");
    EXPECT_EQ(h->label, "crate");
    EXPECT_EQ(h->hits, 3) << "run-time state is copied too";
    EXPECT_EQ(h->self.Get(), &copy);
    EXPECT_EQ(h->child.Get(), lid);
    EXPECT_EQ(h->part.Get(), lid->GetComponent<Part>());
    EXPECT_EQ(h->outside.Get(), &shed) << "a reference out of the template stays";
    ASSERT_EQ(h->list.size(), 3u);
    EXPECT_EQ(h->list[0].Get(), lid);
    EXPECT_EQ(h->list[1].Get(), &shed);
    EXPECT_EQ(h->list[2].Get(), &copy);
    EXPECT_EQ(h->tally.count, 7);
    EXPECT_EQ(h->tally.marker.Get(), lid) << "references inside records are remapped";
    EXPECT_FLOAT_EQ(lid->GetComponent<Part>()->weight, 2.5f);
    EXPECT_TRUE(ApproxEqual(lid->GetTransform().Position(), {5, 1, 0}));

    // The template itself is untouched and ran no hook.
    Holder* original = crate.GetComponent<Holder>();
    EXPECT_EQ(original->self.Get(), &crate);
    EXPECT_EQ(original->child->GetScene().FindByName("Lid"), lid) << "finds see the copy, never the template";
    EXPECT_EQ(crate.FindChild("Lid")->GetComponent<Part>()->creates, 0);
}

TEST_F(TemplateCopyTest, CopiesCreateBeforeReturningAndStartBeforeTheirFirstFrame) {
    GameObject& shed = scene->CreateObject("Shed");
    GameObject& crate = MakeTemplate(shed);
    Start();
    GameObject& copy = scene->Instantiate(crate);
    Part* part = copy.FindChild("Lid")->GetComponent<Part>();
    EXPECT_EQ(part->creates, 1);
    EXPECT_EQ(part->starts, 0);
    EXPECT_TRUE(copy.GetComponent<Holder>()->createdWithChildPart) << "the whole copy exists when its first creation step runs";
    Frames(1);
    EXPECT_EQ(part->starts, 1);
}

TEST_F(TemplateCopyTest, CopiesAreIndependentOfEachOther) {
    GameObject& shed = scene->CreateObject("Shed");
    GameObject& crate = MakeTemplate(shed);
    Start();
    GameObject& a = scene->Instantiate(crate);
    GameObject& b = scene->Instantiate(a);  // a copy of a copy
    EXPECT_EQ(b.GetComponent<Holder>()->self.Get(), &b);
    EXPECT_EQ(b.GetComponent<Holder>()->child.Get(), b.FindChild("Lid"));
    EXPECT_EQ(b.GetComponent<Holder>()->outside.Get(), &shed);
    // Removing a must leave b's lid alive, which would fail if b still pointed into a. The crate,
    // a and b all carry the tag Box; the template does not count and a is gone, so one is left.
    scene->Remove(a);
    EXPECT_TRUE(b.GetComponent<Holder>()->child);
    EXPECT_EQ(scene->FindAllWithTag("Box").size(), 1u);
}

}  // namespace
}  // namespace orchard::test
