/*
 * Checks that a scene keeps one live instance of a singleton component. Instance returns the known
 * one, else searches the scene, else creates an object for it, while a duplicate removes its whole
 * object in its creation step. Several tests hold that step back with DeferCreation or an inactive
 * object to control who registers first.
 */
#include "game/core/singleton.h"

#include <gtest/gtest.h>

#include "platform/scene/component_registry.h"
#include "support/scene_fixture.h"

namespace orchard::test {
namespace {

class Manager : public Singleton<Manager> {
public:
    int value = 0;
};

class SingletonTest : public SceneFixture {
protected:
    SingletonTest() {
        // The constructor runs for every test but the registry is global, so the static limits
        // registration to once. The registered name also becomes the name of objects that Instance
        // creates.
        static bool registered = [] {
            ComponentRegistry::Global().Add<Manager>("TestManager");
            return true;
        }();
        (void)registered;
    }
};

TEST_F(SingletonTest, ASecondObjectRemovesItselfWhenCreated) {
    GameObject& first = scene->CreateObject("First");
    first.AddComponent<Manager>().value = 1;
    GameObject& second = scene->CreateObject("Second");
    Ref<GameObject> secondRef(second);
    second.AddComponent<Manager>();
    // Creation is not deferred here, so the step has already run inside AddComponent and second
    // may no longer be used.
    EXPECT_FALSE(secondRef) << "the whole second object goes";
    EXPECT_EQ(Manager::Instance(*scene).value, 1);
    EXPECT_EQ(&Manager::Instance(*scene).Owner(), &first);
}

TEST_F(SingletonTest, InstanceCreatesAnObjectNamedAfterTheClassOnceAndReturnsItAfterwards) {
    Manager& m = Manager::Instance(*scene);
    EXPECT_EQ(m.Owner().Name(), "TestManager");
    EXPECT_EQ(&Manager::Instance(*scene), &m);
    EXPECT_EQ(&Manager::Instance(*scene), &m);
    EXPECT_EQ(scene->ObjectCount(), 1u);
    EXPECT_EQ(Manager::Current(), &m);
}

TEST_F(SingletonTest, InstanceReadBeforeTheCreationStepsOfALoadedSceneKeepsTheFirst) {
    // Components are now attached without running their creation step, so neither object has
    // registered or removed itself when Instance is first read.
    scene->DeferCreation(true);
    GameObject& a = scene->CreateObject("A");
    a.AddComponent<Manager>();
    Ref<GameObject> b(scene->CreateObject("B"));
    b->AddComponent<Manager>();
    EXPECT_EQ(&Manager::Instance(*scene).Owner(), &a) << "found in enumeration order";
    scene->DeferCreation(false);
    Start();
    EXPECT_FALSE(b);
    EXPECT_EQ(&Manager::Instance(*scene).Owner(), &a);
}

TEST_F(SingletonTest, AfterRemovalTheNextReadFindsAnotherOrCreatesOne) {
    GameObject& a = scene->CreateObject("A");
    a.AddComponent<Manager>();
    EXPECT_EQ(&Manager::Instance(*scene).Owner(), &a);

    // Another one that has not run its creation step yet is found.
    scene->DeferCreation(true);
    GameObject& b = scene->CreateObject("B");
    b.AddComponent<Manager>().value = 2;
    scene->Remove(a);
    // Current does not search: it is null here although B exists, and the Instance call below is
    // what finds B.
    EXPECT_EQ(Manager::Current(), nullptr);
    EXPECT_EQ(Manager::Instance(*scene).value, 2);
    scene->DeferCreation(false);
    Start();
    ASSERT_TRUE(Ref<GameObject>(b));
    EXPECT_EQ(&Manager::Instance(*scene).Owner(), &b) << "the found one is not taken for a duplicate";

    // With none left, a new one is made.
    scene->Remove(b);
    Frames(1);
    Manager& fresh = Manager::Instance(*scene);
    EXPECT_EQ(fresh.Owner().Name(), "TestManager");
    EXPECT_EQ(fresh.value, 0);
}

TEST_F(SingletonTest, AnInactiveObjectIsNotFoundButTakesOverWhenActivatedAfterRemoval) {
    GameObject& a = scene->CreateObject("A");
    a.AddComponent<Manager>();
    GameObject& hidden = scene->CreateObject("Hidden");
    // Deactivated before the component is added, which holds back its creation step; run now, that
    // step would remove the object as a duplicate of A.
    hidden.SetActive(false);
    hidden.AddComponent<Manager>().value = 5;
    EXPECT_EQ(&Manager::Instance(*scene).Owner(), &a);
    scene->Remove(a);
    // Activated only once A is gone, so it meets no rival.
    hidden.SetActive(true);
    EXPECT_EQ(Manager::Instance(*scene).value, 5);
}

TEST_F(SingletonTest, EachOfTwoLiveScenesHasItsOwnInstance) {
    // A scene loaded while another still runs (a restart loads the new one first).
    GameObject& a = scene->CreateObject("A");
    a.AddComponent<Manager>().value = 1;
    Scene next;
    Ref<GameObject> b(next.CreateObject("B"));
    b->AddComponent<Manager>().value = 2;
    ASSERT_TRUE(b) << "an object of another scene is no duplicate";
    EXPECT_EQ(Manager::Instance(next).value, 2);
    EXPECT_EQ(Manager::Instance(*scene).value, 1);
    // Reads alternate between the scenes, so an instance remembered from the other one would show
    // up as a wrong value.
    EXPECT_EQ(Manager::Instance(next).value, 2);
    EXPECT_EQ(next.ObjectCount(), 1u);
    EXPECT_EQ(scene->ObjectCount(), 1u);
}

}  // namespace
}  // namespace orchard::test
