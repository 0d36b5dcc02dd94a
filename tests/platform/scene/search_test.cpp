/*
 * Checks that searching a scene by component class reflects the scene as it is now. One scene is
 * led through activation, reparenting, adding and removing, with searches in between, so later
 * expectations rest on the state the earlier steps left behind. Results are compared as owner
 * names in order, which pins both the set and the sequence. Searches skip inactive objects unless
 * called with true.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/behaviour.h"
#include "platform/scene/scene.h"

namespace orchard::test {
namespace {

class Marker : public Component {};
// Derives from Marker so that a search for the base class has to return it as well.
class SubMarker : public Marker {};
class Other : public Component {};

std::vector<std::string> Names(const std::vector<Marker*>& _found) {
    std::vector<std::string> out;
    for (Marker* m : _found) out.push_back(m->Owner().Name());
    return out;
}

// Searches by class keep their results between changes of the scene; each
// kind of change must show in the next search at once.
TEST(SceneSearch, FollowsEveryChangeOfTheScene) {
    Scene scene;
    GameObject& a = scene.CreateObject("A");
    a.AddComponent<Marker>();
    GameObject& holder = scene.CreateObject("Holder");
    GameObject& b = scene.CreateObject("B");
    b.AddComponent<SubMarker>();
    b.AddComponent<Other>();
    using V = std::vector<std::string>;
    EXPECT_EQ(Names(scene.FindObjectsOfType<Marker>()), (V{"A", "B"}));
    EXPECT_EQ(scene.FindObjectsOfType<SubMarker>().size(), 1u);

    // Holder has no marker and no children yet, so switching it off must not change the answer.
    holder.SetActive(false);
    EXPECT_EQ(Names(scene.FindObjectsOfType<Marker>()), (V{"A", "B"}));
    b.SetParent(&holder);  // under an inactive parent
    EXPECT_EQ(Names(scene.FindObjectsOfType<Marker>()), (V{"A"}));
    EXPECT_EQ(Names(scene.FindObjectsOfType<Marker>(true)), (V{"A", "B"}));
    holder.SetActive(true);
    EXPECT_EQ(Names(scene.FindObjectsOfType<Marker>()), (V{"A", "B"}));
    b.SetParent(nullptr);
    a.SetActive(false);
    EXPECT_EQ(Names(scene.FindObjectsOfType<Marker>()), (V{"B"}));
    EXPECT_EQ(scene.FindObjectOfType<Marker>()->Owner().Name(), "B");
    a.SetActive(true);

    holder.AddComponent<Marker>();
    // Holder got its marker last but stands between A and B, so the order is not that in which
    // components were added.
    EXPECT_EQ(Names(scene.FindObjectsOfType<Marker>()), (V{"A", "Holder", "B"}));
    scene.RemoveComponent(*a.GetComponent<Marker>());
    EXPECT_EQ(Names(scene.FindObjectsOfType<Marker>()), (V{"Holder", "B"}));
    // The next search must leave Holder out at once, although the removal is only applied by a
    // later Frame.
    scene.Remove(holder);
    EXPECT_EQ(Names(scene.FindObjectsOfType<Marker>()), (V{"B"}));
    GameObject& copy = scene.CreateObject("C");
    copy.AddComponent<Marker>();
    EXPECT_EQ(Names(scene.FindObjectsOfType<Marker>()), (V{"B", "C"}));
    scene.Frame(0.02f);  // removals are applied
    scene.Remove(copy);
    EXPECT_EQ(Names(scene.FindObjectsOfType<Marker>()), (V{"B"}));
    EXPECT_EQ(scene.FindObjectsOfType<Other>().size(), 1u);
}

// A search in one scene never answers for another.
TEST(SceneSearch, EachSceneHasItsOwnResults) {
    Scene first, second;
    first.CreateObject("A").AddComponent<Marker>();
    EXPECT_EQ(first.FindObjectsOfType<Marker>().size(), 1u);
    EXPECT_TRUE(second.FindObjectsOfType<Marker>().empty());
    EXPECT_EQ(second.FindObjectOfType<Marker>(), nullptr);
}

}  // namespace
}  // namespace orchard::test
