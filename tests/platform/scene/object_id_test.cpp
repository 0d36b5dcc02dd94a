#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "platform/scene/behaviour.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/scene.h"

namespace orchard::test {
namespace {

class Marker : public Behaviour {};

void RegisterMarker() {
    static bool registered = [] {
        ComponentRegistry::Global().Add<Marker>("TestIdMarker");
        return true;
    }();
    (void)registered;
}

// Builds the same little game in a fresh scene each time: a template with a
// child, objects made, copied and removed between frames, the handle slots of
// removed objects free to be taken again. Returns every object's id in the
// order made, removed ones too.
struct IdRun {
    std::unique_ptr<Scene> scene = std::make_unique<Scene>();
    std::vector<uint64_t> made;
    std::vector<uint64_t> removed;

    GameObject& Note(GameObject& _o) {
        made.push_back(_o.Id());
        for (size_t i = 0; _o.Child(i); ++i) made.push_back(_o.Child(i)->Id());
        return _o;
    }
    void Play() {
        GameObject& crate = scene->CreateTemplate("Crate");
        scene->CreateObject("Lid", &crate).AddComponent<Marker>();
        Note(crate);
        GameObject& shop = Note(scene->CreateObject("Shop"));
        std::vector<GameObject*> copies;
        for (int i = 0; i < 3; ++i) copies.push_back(&Note(scene->Instantiate(crate, &shop)));
        scene->Frame(1.0f / 60.0f);
        // The middle copy goes; its memory and handle slots are reclaimed at the frame's end.
        removed.push_back(copies[1]->Id());
        removed.push_back(copies[1]->Child(0)->Id());
        scene->Remove(*copies[1]);
        scene->Frame(1.0f / 60.0f);
        for (int i = 0; i < 2; ++i) Note(scene->Instantiate(crate));
        Note(scene->CreateObject("Crate"));  // an object of the same name
        scene->Frame(1.0f / 60.0f);
    }
};

TEST(ObjectIdTest, EveryObjectHasItsOwnIdThatNoLaterObjectTakes) {
    RegisterMarker();
    IdRun run;
    run.Play();
    std::set<uint64_t> distinct(run.made.begin(), run.made.end());
    EXPECT_EQ(distinct.size(), run.made.size()) << "copies, children, templates and namesakes each have their own id";
    EXPECT_EQ(distinct.count(0), 0u) << "0 is no object's id";
    // The ids follow creation order, so one made after a removal is above every removed one.
    for (size_t i = 1; i < run.made.size(); ++i) EXPECT_LT(run.made[i - 1], run.made[i]) << i;
    for (uint64_t gone : run.removed)
        for (GameObject* o : run.scene->Objects()) EXPECT_NE(o->Id(), gone) << "a removed object's id came back on " << o->Path();

    // A copy's objects never share an id with their template's.
    GameObject* crate = run.scene->FindTemplate("Crate");
    ASSERT_NE(crate, nullptr);
    for (GameObject* o : run.scene->Objects()) {
        if (o->Name() == "Lid") {
            EXPECT_NE(o->Id(), crate->Child(0)->Id());
        }
    }
}

TEST(ObjectIdTest, TheSameGameGivesTheSameIdsInEveryScene) {
    RegisterMarker();
    IdRun first;
    first.Play();
    // Another scene in the same process, after the first has made and freed
    // objects: the ids are counted per scene, not across the process or by storage.
    IdRun second;
    second.Play();
    EXPECT_EQ(first.made, second.made);
    EXPECT_EQ(first.removed, second.removed);
    EXPECT_EQ(first.made.front(), 1u) << "each scene counts from 1";
    std::vector<uint64_t> live1, live2;
    for (GameObject* o : first.scene->Objects()) live1.push_back(o->Id());
    for (GameObject* o : second.scene->Objects()) live2.push_back(o->Id());
    EXPECT_EQ(live1, live2);
}

}  // namespace
}  // namespace orchard::test
