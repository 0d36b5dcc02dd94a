/*
 * Plays the harvest from the stick down to the counter text. The tests put a fruit on the ground,
 * set the stick, and place the vehicle by its position so that the roller lands on the fruit, then
 * step a few frames for the trigger to be noticed. Success is read from a Ref to the fruit, which
 * turns empty when the fruit is destroyed, and from the slices, juice and haptic pulses left
 * behind. Since a harvest hangs on the roller entering the fruit while the vehicle moves, the
 * order of stick, placement and frames matters in each test.
 */
#include <gtest/gtest.h>

#include "support/harvest_world.h"

namespace orchard::test {
namespace {

// Gives the diagonal below a length of 1 (0.5 + 0.5 under the root), a full push of the stick.
constexpr float kHalfSqrt2 = 0.70710678f;
// Screen up-left drives the vehicle towards world +z.
const Vec2 kTowardsPlusZ{-kHalfSqrt2, kHalfSqrt2};

class HarvestTest : public HarvestWorld {
protected:
    // The templates are linked as the harvest needs them: the fruit names its juice and its
    // slices. The 2 asks for two slices besides the first, so one plum yields three; the 0 of the
    // floating template makes it a single slice.
    HarvestTest() {
        juice = &scene->CreateTemplate("Juice");
        GameObject& fruit = scene->CreateTemplate("plum");
        SphereCollider& trigger = fruit.AddComponent<SphereCollider>();
        trigger.radius = 0.4f;
        trigger.SetTrigger(true);
        ItemScript& item = fruit.AddComponent<ItemScript>();
        item.juice = juice;
        item.slice = MakeSliceTemplate("PlumSlices", Color{0.5f, 0, 0.5f, 1}, 2, false).GetComponent<SliceScript>();
        fruitTemplate = &fruit;
        floating = &MakeSliceTemplate("Floating", Color{1, 0, 0, 1}, 0, false);
    }
    ItemScript& PlaceFruit(const Vec3& _at) {
        return *scene->Instantiate(*fruitTemplate, _at, Quat::Identity()).GetComponent<ItemScript>();
    }
    // Puts the vehicle, facing +z, so that its roller sits on _point.
    void RollerOn(const Vec3& _point) { playerObject->GetTransform().SetPosition({_point.x, 0, _point.z - 1.5f}); }
    // Dead objects still listed by the scene are left out. Callers compare a count before with one
    // after, so whatever already bears the name cancels out.
    int Count(const std::string& _name) const {
        int n = 0;
        for (GameObject* o : scene->Objects()) n += o->IsAlive() && o->Name() == _name;
        return n;
    }

    GameObject* juice = nullptr;
    GameObject* fruitTemplate = nullptr;
    GameObject* floating = nullptr;
};

TEST_F(HarvestTest, TheRollerTakesAFruitOnlyWhileMovingWithRoomInTheContainer) {
    const struct {
        bool moving;
        bool full;
        bool taken;
    } cases[] = {{false, false, false}, {true, true, false}, {false, true, false}, {true, false, true}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n);
        // Each case gets its own spot, x = -20, -12, -4 and 4, so that it can't meet the fruit a
        // former case left standing.
        Vec3 at{-20.0f + 8.0f * float(n++), 0.35f, 0};
        Begin();
        // The second and third cases fill the container while the fourth needs room, so the slices
        // of the former case must go. They are taken off the container before their objects are
        // removed, which keeps its count right.
        for (SliceScript* s : scene->FindObjectsOfType<SliceScript>()) {
            container->RemoveSlice(*s);
            scene->Remove(s->Owner());
        }
        if (c.full) FillContainer(*floating, player->maxSlices);
        Stick({0, 0});
        // Four units short of the spot, so that the later move onto the fruit is a fresh entry
        // into its trigger.
        RollerOn(at + Vec3(0, 0, -4));
        Frames(2);
        Ref<ItemScript> fruit(&PlaceFruit(at));
        Stick(c.moving ? kTowardsPlusZ : Vec2{0, 0});
        RollerOn(at);
        // Read just before the frames in which the harvest may happen; the checks below compare
        // differences, not totals.
        int pulses = haptics->Count(HapticKind::SOFT_IMPACT);
        int juices = Count("Juice");
        Frames(3);
        EXPECT_EQ(!fruit, c.taken);
        EXPECT_EQ(haptics->Count(HapticKind::SOFT_IMPACT) - pulses, c.taken ? 1 : 0);
        EXPECT_EQ(Count("Juice") - juices, c.taken ? 1 : 0);
        Stick({0, 0});
    }
}

TEST_F(HarvestTest, ARefusedFruitWaitsForTheRollerToEnterAgain) {
    Start();
    Vec3 at{0, 0.35f, 4};
    Ref<ItemScript> fruit(&PlaceFruit(at));
    RollerOn(at);
    Frames(3);
    ASSERT_TRUE(fruit);
    // Moving with room while still inside: no new entry, no harvest.
    Stick(kTowardsPlusZ);
    // One frame of driving leaves the roller inside the trigger; the vehicle is then stopped and
    // put back where it was.
    Frames(1);
    Stick({0, 0});
    RollerOn(at);
    Frames(3);
    EXPECT_TRUE(fruit);
    // Out and in again while moving.
    RollerOn(at + Vec3(0, 0, -4));
    Frames(3);
    Stick(kTowardsPlusZ);
    RollerOn(at);
    Frames(3);
    EXPECT_FALSE(fruit);
}

TEST_F(HarvestTest, EverySliceOfTheFruitFliesIntoTheContainerOnce) {
    Start();
    Vec3 at{0, 0.35f, 4};
    PlaceFruit(at);
    RollerOn(at + Vec3(0, 0, -4));
    Frames(2);
    Stick(kTowardsPlusZ);
    RollerOn(at);
    Frames(3);
    Stick({0, 0});
    // Long enough for the slices to rise, glide into the pile and be counted.
    Step(1.0f);
    std::vector<SliceScript*> slices = scene->FindObjectsOfType<SliceScript>();
    ASSERT_EQ(slices.size(), 3u);
    EXPECT_EQ(container->SliceCount(), 3);
    for (SliceScript* s : slices) {
        EXPECT_TRUE(s->picked);
        EXPECT_EQ(s->GetTransform().Parent(), &sliceTarget->GetTransform());
    }
    EXPECT_EQ(slicesText->GetText(), "3/50");
}

TEST_F(HarvestTest, AHarvestFreesThePlotPlaceAndAGrowingFruitCanBeTaken) {
    GameObject& plotObject = scene->CreateObject("Plot");
    plotObject.GetTransform().SetPosition({-12, 0, 10});
    FruitSpawner& plot = plotObject.AddComponent<FruitSpawner>();
    plot.fruits = {fruitTemplate->GetComponent<ItemScript>()};
    // Keeps the plot's own timer from coming due during the test, so that the SpawnFruit calls
    // decide when a fruit appears.
    plot.spawnTimer = 1e9f;
    Start();
    plot.SpawnFruit(false);
    Ref<ItemScript> fruit(plot._fruit);
    Step(0.1f);  // half grown
    ASSERT_LT(fruit->GetTransform().LocalScale().x, 1.0f);
    Vec3 at = fruit->GetTransform().Position();
    RollerOn(at + Vec3(0, 0, -4));
    Frames(2);
    Stick(kTowardsPlusZ);
    RollerOn(at);
    Frames(3);
    EXPECT_FALSE(fruit);
    // The place must be given back too: the next fruit is expected at place 0 again, not at the
    // one after it.
    EXPECT_TRUE(plot.currentFruits.empty());
    plot.SpawnFruit(false);
    EXPECT_TRUE(ApproxEqual(plot._fruit->GetTransform().LocalPosition(), FruitSpawner::PlacePosition(0)));
}

TEST_F(HarvestTest, OnlyARollerHarvests) {
    Start();
    Vec3 at{0, 0.35f, 4};
    Ref<ItemScript> fruit(&PlaceFruit(at));
    Stick(kTowardsPlusZ);
    // The vehicle's body (tagged "Player") drives through the fruit; the roller is off to the side.
    for (Ref<GameObject>& r : player->rollerObjects) r->GetTransform().SetLocalPosition({6, 0.35f, 1.5f});
    // The body's origin now stands on the fruit at x = 0, while the rollers are 6 units away, far
    // beyond the trigger's 0.4 radius.
    playerObject->GetTransform().SetPosition({0, 0, 4});
    Frames(3);
    EXPECT_TRUE(fruit);
}

}  // namespace
}  // namespace orchard::test
