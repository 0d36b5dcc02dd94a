/*
 * Follows a slice through its whole life on the vehicle: it pops up, is picked and counted, glides
 * into the pile, and later flies to a machine or is lost on the ground. Most tests launch slices
 * towards the roller or fill the container directly, step game time, and compare the slice's body,
 * collider and parent with the container's count and the counter text. The count changes at the
 * start of a movement, while body and collider settle at its end, so the tests look at both
 * moments. Ground contact is mostly fed in by calling the collision handler, and once through the
 * physics.
 */
#include <gtest/gtest.h>

#include "game/ui/counter_icon.h"
#include "platform/physics/collision.h"
#include "platform/ui/ui_image.h"
#include "support/harvest_world.h"

namespace orchard::test {
namespace {

class SliceTest : public HarvestWorld {
protected:
    // The last argument, false, makes slices that don't fall, so positions can be checked exactly
    // after a flight. The roller is the target that SetTarget needs to lead a slice to this
    // vehicle's container.
    SliceTest() {
        floating = &MakeSliceTemplate("Floating", Color{1, 0, 0, 1}, 0, false);
        roller = player->rollerObjects[0]->GetComponent<RollerScript>();
    }
    // A slice that flies from beside the vehicle into the container.
    SliceScript& Launch(const GameObject& _template) {
        SliceScript& s = SpawnSlice(_template, playerObject->GetTransform().Position() + Vec3(2, 0.35f, 0));
        s.SetTarget(*roller);
        return s;
    }
    // A collision made by hand that carries just the layer of the other side, so that a test can
    // call OnCollisionEnter at a chosen moment without arranging a real contact.
    Collision Touch(const char* _layer) const {
        Collision c;
        c.otherLayer = scene->LayerIndex(_layer);
        return c;
    }
    int SliceObjects() const { return static_cast<int>(scene->FindObjectsOfType<SliceScript>().size()); }

    GameObject* floating = nullptr;
    RollerScript* roller = nullptr;
};

// The pile reaches 0.3 higher for every 10 slices already held.
TEST_F(SliceTest, ArrivalHeightGrowsWithTheCountAlreadyHeld) {
    // The step counts full tens: 9 held still gives 0, 10 gives 0.3, and 25 gives 2 * 0.3 = 0.6.
    // The landing height may lie up to 3 above that.
    const struct {
        int held;
        float low, high;
    } cases[] = {{0, 0, 3}, {9, 0, 3}, {10, 0.3f, 3.3f}, {25, 0.6f, 3.6f}};
    Start();
    for (const auto& c : cases) {
        // The pile is emptied between cases, since FillContainer adds to what is already held.
        for (SliceScript* s : scene->FindObjectsOfType<SliceScript>()) {
            container->RemoveSlice(*s);
            scene->Remove(s->Owner());
        }
        FillContainer(*floating, c.held);
        ASSERT_EQ(container->SliceCount(), c.held);
        // The landing point may differ from slice to slice, so several are checked against the
        // same bounds.
        for (int sample = 0; sample < 6; ++sample) {
            SliceScript& s = Launch(*floating);
            // Covers both the rise and the 0.3 s glide, so the local position read below is the
            // final one.
            Step(0.55f);
            ASSERT_TRUE(s.picked);
            Vec3 local = s.GetTransform().LocalPosition();
            EXPECT_EQ(s.GetTransform().Parent(), &sliceTarget->GetTransform());
            EXPECT_GE(local.y, c.low - 1e-4f) << c.held;
            EXPECT_LE(local.y, c.high + 1e-4f) << c.held;
            EXPECT_LE(std::abs(local.x), 0.5f + 1e-4f);
            EXPECT_LE(std::abs(local.z), 0.5f + 1e-4f);
            // Arrived slices lie in the container as heavy free bodies.
            EXPECT_FLOAT_EQ(s.RB->Mass(), 1000.0f);
            EXPECT_TRUE(s.BC->Enabled());
            // Keep the held count of the case for the next sample.
            container->RemoveSlice(s);
            scene->Remove(s.Owner());
        }
    }
}

TEST_F(SliceTest, ThePopUpKeepsTheHorizontalPlaceAndRisesTwoAndAHalfToFour) {
    Start();
    SliceScript& s = SpawnSlice(*floating, {3, 0.35f, 2});
    s.SetTarget(*roller);
    float top = 0.0f;
    while (!s.picked) {
        Frames(1);
        // Also read in the frame in which the slice is picked, since that is when it reaches the
        // top. The sideways checks stop there, because the glide towards the container may then
        // have begun.
        top = std::max(top, s.GetTransform().Position().y);
        if (!s.picked) {
            EXPECT_NEAR(s.GetTransform().Position().x, 3.0f, 1e-3f);
            EXPECT_NEAR(s.GetTransform().Position().z, 2.0f, 1e-3f);
        }
    }
    // The rise is measured from the starting height of 0.35, so the top must lie between 2.85 and
    // 4.35.
    EXPECT_GE(top, 0.35f + 2.5f - 1e-3f);
    EXPECT_LE(top, 0.35f + 4.0f + 1e-3f);
    EXPECT_EQ(s.container.Get(), container);
}

TEST_F(SliceTest, TheCounterChangesWhenTheGlideStartsNotWhenItEnds) {
    Start();
    SliceScript& s = Launch(*floating);
    while (!s.picked) Frames(1);
    EXPECT_EQ(container->SliceCount(), 1);
    EXPECT_EQ(slicesText->GetText(), "1/50");
    // Still gliding: the collider is switched back on only at the end.
    EXPECT_FALSE(s.BC->Enabled());
    // As long as the glide itself. The count must not rise a second time when the slice settles.
    Step(0.3f);
    EXPECT_TRUE(s.BC->Enabled());
    EXPECT_EQ(container->SliceCount(), 1);
}

TEST_F(SliceTest, AFruitOfFourSlicesWithRoomForTwoYieldsTwoHeldSlices) {
    Begin();
    player->maxSlices = 10;
    FillContainer(*floating, 8);
    // Three slices besides the first, hence the four pieces found in the copy.
    GameObject& four = MakeSliceTemplate("Four", Color{1, 0, 0, 1}, 3, false);
    GameObject& copy = scene->Instantiate(four, playerObject->GetTransform().Position() + Vec3(2, 0.35f, 0),
                                          Quat::Identity());
    std::vector<SliceScript*> pieces = copy.GetComponentsInChildren<SliceScript>();
    ASSERT_EQ(pieces.size(), 4u);
    for (SliceScript* p : pieces) p->SetTarget(*roller);
    // All four have reached the top by now: two took the last places, 8 + 2 = 10, and two were
    // turned away. The refused ones still exist here, which is why the objects are counted after
    // the next step.
    Step(0.3f);
    EXPECT_EQ(container->SliceCount(), 10);
    EXPECT_EQ(slicesText->GetText(), "10/10");
    Step(0.4f);  // the two without room have shrunk away
    EXPECT_EQ(SliceObjects(), 10);
    EXPECT_EQ(container->SliceCount(), 10);
}

TEST_F(SliceTest, SlicesLeaveLastInFirstOutAndDropIntoTheMachine) {
    BlenderScript& blender = MakeMachine<BlenderScript>({8, 0, 4});
    Start();
    std::vector<SliceScript*> held = FillContainer(*floating, 3);
    EXPECT_EQ(HandOver(blender, 3), 3);
    ASSERT_EQ(blender.slices.size(), 3u);
    // The container gives from the end of its list, so the machine receives the slices in reverse
    // order of their arrival: the third, the second, the first.
    EXPECT_EQ(blender.slices[0].Get(), held[2]);
    EXPECT_EQ(blender.slices[1].Get(), held[1]);
    EXPECT_EQ(blender.slices[2].Get(), held[0]);
    // The slices are off the container's list and the counter as soon as they are handed over,
    // although their flight is still to come.
    EXPECT_FALSE(container->HasSlices());
    EXPECT_EQ(slicesText->GetText(), "0/50");

    // Frozen while flying, still under the container's anchor.
    EXPECT_TRUE(held[2]->RB->IsKinematic());
    EXPECT_FALSE(held[2]->BC->Enabled());
    EXPECT_EQ(held[2]->GetTransform().Parent(), &sliceTarget->GetTransform());
    Step(0.3f);
    for (SliceScript* s : held) {
        // On arrival the slice is detached, so that it no longer moves with the vehicle, and its
        // body and collider work again.
        EXPECT_EQ(s->GetTransform().Parent(), nullptr);
        EXPECT_FALSE(s->RB->IsKinematic());
        EXPECT_TRUE(s->BC->Enabled());
        Vec3 p = s->GetTransform().Position();
        EXPECT_NEAR(p.y, 5.0f, 1e-3f);  // floating slices stay where the flight ended
        EXPECT_LE(std::abs(p.x - 8.0f), 1.5f + 1e-3f);
        EXPECT_LE(std::abs(p.z - 4.0f), 1.5f + 1e-3f);
    }
}

// A slice handed over while it still glides into the pile stays frozen for the whole flight.
TEST_F(SliceTest, ASliceHandedOverMidGlideFliesFrozen) {
    BlenderScript& blender = MakeMachine<BlenderScript>({8, 0, 4});
    Start();
    // One slice is already held, so the hand-over has to choose the newer one even though that one
    // hasn't settled yet.
    FillContainer(*floating, 1);
    SliceScript& s = Launch(*floating);
    while (!s.picked) Frames(1);
    Frames(6);  // a third of the way into the pile
    EXPECT_EQ(HandOver(blender, 1), 1);
    EXPECT_EQ(blender.slices[0].Get(), &s);
    // The glide lasts 18 frames and 6 are done. Its end, 12 frames from now, would normally switch
    // the collider on, so 14 frames are watched to show that the broken-off glide doesn't unfreeze
    // a slice in flight.
    for (int i = 0; i < 14; ++i) {
        EXPECT_FALSE(s.BC->Enabled()) << i;
        EXPECT_TRUE(s.RB->IsKinematic()) << i;
        Frames(1);
    }
    Step(0.2f);
    EXPECT_TRUE(s.BC->Enabled());
    EXPECT_FALSE(s.RB->IsKinematic());
    EXPECT_EQ(s.GetTransform().Parent(), nullptr);
}

TEST_F(SliceTest, ASliceTouchingGroundWhileFlyingUpNeitherCountsNorDisappears) {
    Start();
    SliceScript& s = Launch(*floating);
    Frames(3);
    ASSERT_FALSE(s.picked);
    // The slice isn't picked yet, so both contacts must be ignored. Taking them as a loss would
    // shrink a freshly cut slice that merely brushed the ground.
    s.OnCollisionEnter(Touch("Location"));
    s.OnCollisionEnter(Touch("Water"));
    EXPECT_EQ(container->SliceCount(), 0);
    Step(0.6f);
    ASSERT_TRUE(s.IsAlive());
    EXPECT_TRUE(s.picked);
    EXPECT_EQ(container->SliceCount(), 1);
    // Full size shows that no shrinking was started by the early contacts.
    EXPECT_EQ(s.GetTransform().LocalScale(), Vec3::One());
}

TEST_F(SliceTest, AHeldSliceTouchingGroundOrWaterIsTakenOffAtOnceAndShrinksAway) {
    const struct {
        const char* layer;
        bool lost;
    } cases[] = {{"Location", true}, {"Water", true}, {"Default", false}, {"Slice", false}};
    Start();
    for (const auto& c : cases) {
        std::vector<SliceScript*> held = FillContainer(*floating, 2);
        Ref<SliceScript> s(held[0]);
        // Slices left by former cases stay on board, so the count before the contact differs: 2,
        // then 1 + 2 = 3, then 2 + 2 = 4, then 4 + 2 = 6.
        int before = container->SliceCount();
        s->OnCollisionEnter(Touch(c.layer));
        EXPECT_EQ(container->SliceCount(), c.lost ? before - 1 : before) << c.layer;
        // The count drops within the call, but the object lives on while it shrinks. Code that
        // holds such a slice must expect it to disappear a moment later.
        Frames(1);
        EXPECT_TRUE(s) << c.layer;
        Step(0.3f);
        EXPECT_EQ(!s, c.lost) << c.layer;
        if (c.lost) {
            EXPECT_EQ(slicesText->GetText(), std::to_string(container->SliceCount()) + "/50");
        }
    }
}

// Through the physics: a slice that leaves the container falls onto the ground.
TEST_F(SliceTest, ASliceFallingOutOfTheContainerIsLostOnTheGround) {
    GameObject& heavy = MakeSliceTemplate("Heavy", Color{1, 0, 0, 1}, 0, true);
    Start();
    std::vector<SliceScript*> held = FillContainer(heavy, 3);
    Ref<SliceScript> out(held[1]);
    out->GetTransform().SetParent(nullptr, true);
    out->GetTransform().SetPosition(playerObject->GetTransform().Position() + Vec3(3, 1.5f, 0));
    // Makes the body dynamic and its collider active, so that the slice can drop from 1.5 and meet
    // the ground by itself.
    out->Unfreeze();
    Step(1.0f);
    EXPECT_EQ(container->SliceCount(), 2);
    EXPECT_FALSE(out);
}

TEST_F(SliceTest, AnArrivalAtAFullContainerIsDiscarded) {
    Begin();
    player->maxSlices = 2;
    FillContainer(*floating, 2);
    Ref<SliceScript> late(&Launch(*floating));
    Step(0.3f);
    EXPECT_TRUE(late);
    // Picked means that the rise is over, not that the slice is held: this one is neither counted
    // nor put under the container's anchor, and is gone after the second step.
    EXPECT_TRUE(late->picked);
    EXPECT_EQ(container->SliceCount(), 2);
    EXPECT_EQ(late->GetTransform().Parent(), nullptr);
    Step(0.3f);
    EXPECT_FALSE(late);
}

TEST_F(SliceTest, AddingASliceAlreadyHeldChangesNothing) {
    Start();
    std::vector<SliceScript*> held = FillContainer(*floating, 2);
    // A marker that a refresh would overwrite, so its survival shows that the second AddSlice
    // returns without touching the counter.
    slicesText->SetText("untouched");
    container->AddSlice(*held[0]);
    EXPECT_EQ(container->SliceCount(), 2);
    EXPECT_EQ(slicesText->GetText(), "untouched");
    // SetTarget on an arrived slice is ignored.
    held[1]->SetTarget(*roller);
    Step(0.5f);
    EXPECT_EQ(held[1]->GetTransform().Parent(), &sliceTarget->GetTransform());
}

TEST_F(SliceTest, RemovingASliceThatIsNotHeldStillRefreshesTheCounter) {
    Start();
    FillContainer(*floating, 2);
    SliceScript& stray = SpawnSlice(*floating, {5, 1, 5});
    // The opposite of adding twice: here the marker must be replaced, since RemoveSlice rewrites
    // the text even when the slice isn't found.
    slicesText->SetText("stale");
    container->RemoveSlice(stray);
    EXPECT_EQ(container->SliceCount(), 2);
    EXPECT_EQ(slicesText->GetText(), "2/50");
}

TEST_F(SliceTest, FreezeAndUnfreeze) {
    Start();
    SliceScript& s = SpawnSlice(*floating, {5, 1, 5});
    // A speed given before freezing must not come back afterwards, or a released slice would shoot
    // off.
    s.RB->SetVelocity({1, 2, 3});
    s.Removed();
    EXPECT_TRUE(s.RB->IsKinematic());
    EXPECT_FALSE(s.BC->Enabled());
    s.Unfreeze();
    EXPECT_FALSE(s.RB->IsKinematic());
    EXPECT_TRUE(s.BC->Enabled());
    EXPECT_EQ(s.RB->Velocity(), Vec3::Zero());
}

// One change to the cargo and the picture expected after it. The steps build on each other, so
// their order matters.
struct SliceIconStep {
    const char* fruit;  // slices of this fruit arrive; nullptr: slices go to the machine
    int count;
    const char* shown;  // the slice counter's picture then
};

// The slice counter's picture is the fruit of the newest slice on board, the
// next one to be handed over; with none on board it keeps the last fruit.
TEST_F(SliceTest, TheCounterPictureShowsTheFruitOnBoard) {
    GameObject& iconObject = scene->CreateObject("SliceIcon");
    UiImage& image = iconObject.AddComponent<UiImage>();
    // A picture that no step expects, so the first cherry has to change it.
    image.sprite = "strawberry";
    player->sliceIcon = iconObject.AddComponent<CounterIcon>();
    BlenderScript& blender = MakeMachine<BlenderScript>({8, 0, 4}, 30);
    blender.maxAmount = 100;
    GameObject& cherry = MakeSliceTemplate("Cherry", Color{0.8f, 0, 0.1f, 1}, 0, false);
    cherry.GetComponent<SliceScript>()->sprite = "cherry";
    GameObject& plum = MakeSliceTemplate("Plum", Color{0.5f, 0, 0.6f, 1}, 0, false);
    plum.GetComponent<SliceScript>()->sprite = "plum";
    Start();
    // With c for cherry and p for plum, the cargo runs ccc, cccpp, cccp, ccc, cccp, c, empty, then
    // one slice without a picture. Handing over three from cccp takes p, c and c. The last two
    // steps keep the cherry: an empty container and a slice without a picture both leave the image
    // alone.
    const SliceIconStep steps[] = {{"cherry", 3, "cherry"}, {"plum", 2, "plum"},    {nullptr, 1, "plum"},
                                   {nullptr, 1, "cherry"},  {"plum", 1, "plum"},    {nullptr, 3, "cherry"},
                                   {nullptr, 1, "cherry"},  {"unnamed", 1, "cherry"}};
    for (const SliceIconStep& step : steps) {
        if (!step.fruit) {
            EXPECT_EQ(HandOver(blender, step.count), step.count);
        } else {
            GameObject& kind = std::string(step.fruit) == "cherry" ? cherry
                               : std::string(step.fruit) == "plum" ? plum
                                                                   : *floating;  // a slice without a picture
            FillContainer(kind, step.count);
        }
        EXPECT_EQ(image.sprite, step.shown) << (step.fruit ? step.fruit : "handed over") << " " << step.count;
    }
}

}  // namespace
}  // namespace orchard::test
