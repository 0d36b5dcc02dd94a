#include "platform/core/contract.h"

#include <gtest/gtest.h>

#include "platform/scene/behaviour.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/scene.h"

namespace orchard::test {
namespace {

// Points at one object; a copy keeps the reference when it points outside the copied hierarchy.
class Pointer : public Behaviour {
public:
    void Fields(FieldVisitor& _v) override { _v.Data("at", at); }
    Ref<GameObject> at;
};

// A scene never reaches into another: these are bugs of our own code, caught
// where contracts are checked (the sanitizer build) and left unchecked in Release.
class SceneContractDeathTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!ORCHARD_CONTRACTS) GTEST_SKIP() << "contracts are not checked in this build";
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        static bool registered = [] {
            ComponentRegistry::Global().Add<Pointer>("ScenePointer");
            return true;
        }();
        (void)registered;
    }
    Scene farm;
    Scene shop;
};

TEST_F(SceneContractDeathTest, AnObjectIsNeverHungUnderAnotherScenesObject) {
    GameObject& cart = farm.CreateObject("Cart");
    GameObject& counter = shop.CreateObject("Counter");
    EXPECT_DEATH(cart.SetParent(&counter), "transform\\.cpp:[0-9]+: internal contract broken: an object hung under an "
                                           "object of another scene");
    EXPECT_DEATH(shop.CreateObject("Till", &cart), "an object hung under an object of another scene");
    GameObject& barn = farm.CreateObject("Barn");
    cart.SetParent(&barn);  // within its own scene
    EXPECT_EQ(cart.GetTransform().Parent(), &barn.GetTransform());
}

TEST_F(SceneContractDeathTest, ACopyNeverKeepsAReferenceIntoAnotherScene) {
    GameObject& well = farm.CreateObject("Well");
    GameObject& bucket = farm.CreateTemplate("Bucket");
    bucket.AddComponent<Pointer>().at = Ref<GameObject>(&well);
    // Within its own scene the reference outside the template stays, as it should.
    GameObject& copy = farm.Instantiate(bucket);
    EXPECT_EQ(copy.GetComponent<Pointer>()->at.Get(), &well);
    EXPECT_DEATH(shop.Instantiate(bucket), "field_copy\\.cpp:[0-9]+: internal contract broken: a copy keeps a "
                                           "reference into another scene");
}

TEST_F(SceneContractDeathTest, AnObjectIsRemovedOnlyThroughItsOwnScene) {
    GameObject& cart = farm.CreateObject("Cart");
    Pointer& pointer = cart.AddComponent<Pointer>();
    EXPECT_DEATH(shop.Remove(cart), "scene\\.cpp:[0-9]+: internal contract broken: an object removed through another "
                                    "scene");
    EXPECT_DEATH(shop.RemoveComponent(pointer), "a component removed through another scene");
    farm.Remove(cart);
    EXPECT_FALSE(cart.IsAlive());
}

}  // namespace
}  // namespace orchard::test
