/*
 * Drives visitors of a sales stall through a simulated scene: they spawn, queue, wait, get served,
 * cheer and walk off. Each test sets up the stall first, calls Start, then steps frames and
 * watches the state pass from ARRIVED to WAITING, JOY and AWAY. Visitors come either from the
 * spawner or from MakeVisitor at a chosen spot, and are served either through the shelf or by
 * calling GotItem directly. The spawner and the stall both hold visitor lists, and several tests
 * check that the two agree as visitors join and leave.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/core/particles_script.h"
#include "platform/animation/animator.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/ui_image.h"
#include "sales_fixture.h"

namespace orchard::test {
namespace {

// The stall stands at the origin in these tests, so a visitor's own position gives its distance to
// the stall.
float DistanceToStall(const VisitorScript& _v) { return Distance(_v.GetTransform().Position(), Vec3::Zero()); }

// Scale tells whether the bubble can be seen: the object stays in place while a scale of 0 hides
// it, so tests compare numbers and not an active flag.
float BubbleScale(const VisitorScript& _v) { return _v.itemPicture->GetTransform().LocalScale().x; }

class VisitorQueueTest : public SalesFixture {};

// Follows two visitors through one service. They first stop within 4.0 and 6.5 units, 2.5 apart,
// which is also the gap between SetQueue(0) at 3.5 and SetQueue(-1) at 1.0. When the head leaves,
// the second gets distance 3.5 and this time stops within 3.5, not 4.0.
TEST_F(VisitorQueueTest, FirstStopsWithinFourSecondWithinSixAndAHalfThenWalksUpToThreeAndAHalf) {
    MakeStall({ItemType::SMOOTHIE}, 6, 60.0f, 2);
    Start();
    VisitorSpawner& spawner = *scene->FindObjectOfType<VisitorSpawner>();
    ASSERT_TRUE(StepUntil([&] { return spawner.visitors.size() == 2; }, 3.0f));
    VisitorScript& first = *spawner.visitors[0];
    VisitorScript& second = *spawner.visitors[1];
    ASSERT_TRUE(StepUntil([&] { return second.GetState() == VisitorState::WAITING; }, 10.0f));
    ASSERT_EQ(first.GetState(), VisitorState::WAITING);
    // Visitors walk 3 units per second, so one frame at 60 per second covers 0.05. A visitor that
    // stops in the first frame inside a limit of 4.0 therefore stands between 3.95 and 4.0. The
    // extra 1e-4 absorbs float rounding.
    const float step = 3.0f / 60.0f;
    EXPECT_LE(DistanceToStall(first), 4.0f);
    EXPECT_GT(DistanceToStall(first), 4.0f - step - 1e-4f);  // at most one step inside
    EXPECT_LE(DistanceToStall(second), 6.5f);
    EXPECT_GT(DistanceToStall(second), 6.5f - step - 1e-4f);
    Step(1.0f);  // standing still
    EXPECT_EQ(first.GetState(), VisitorState::WAITING);
    EXPECT_EQ(second.GetState(), VisitorState::WAITING);

    // Shelving a matching product serves the waiting head at once, which is why JOY is asserted
    // without a frame stepped in between.
    Shelve(MakeProduct(ItemType::SMOOTHIE));
    ASSERT_EQ(first.GetState(), VisitorState::JOY);
    EXPECT_EQ(spawner.visitors.size(), 2u);  // counts while cheering
    ASSERT_TRUE(StepUntil([&] { return first.GetState() == VisitorState::AWAY; }, 3.0f));
    // The head gives up its place only on turning AWAY, not when it is served. The new distance is
    // set in that same step, but the second visitor reacts to it in its next update, hence the
    // single frame before ARRIVED is checked.
    EXPECT_EQ(stall->GetFirstVisitor(), &second);
    EXPECT_FLOAT_EQ(second.distance, 3.5f);
    Frames(1);
    EXPECT_EQ(second.GetState(), VisitorState::ARRIVED);  // walks up
    ASSERT_TRUE(StepUntil([&] { return second.GetState() == VisitorState::WAITING; }, 3.0f));
    EXPECT_LE(DistanceToStall(second), 3.5f);
    EXPECT_GT(DistanceToStall(second), 3.5f - step - 1e-4f);
}

// Only the head of the queue can be served. The head needs about 1.3 s to walk from 8 to 4 units
// and the other about 1.8 s from 12 to 6.5, so the 10 s leave both waiting for a long while beside
// a shelf that suits only the second one.
TEST_F(VisitorQueueTest, VisitorBehindTheHeadIsNotServedEvenWithItsKindOnTheShelf) {
    MakeStall({ItemType::SMOOTHIE, ItemType::ICECREAM});
    Start();
    VisitorScript& head = MakeVisitor(ItemType::ICECREAM, {0, 0, -8});
    VisitorScript& behind = MakeVisitor(ItemType::SMOOTHIE, {0, 0, -12});
    Shelve(MakeProduct(ItemType::SMOOTHIE));
    Step(10.0f);
    EXPECT_EQ(head.GetState(), VisitorState::WAITING);  // waits without limit
    EXPECT_EQ(behind.GetState(), VisitorState::WAITING);
    EXPECT_TRUE(stall->HasItem(ItemType::SMOOTHIE));
    EXPECT_EQ(CountCash(), 0);
}

TEST_F(VisitorQueueTest, WaitingVisitorWalksUpOnlyWhenItsPlaceMovesMoreThanHalfAUnit) {
    MakeStall({ItemType::SMOOTHIE});
    Start();
    VisitorScript& v = MakeVisitor(ItemType::SMOOTHIE, {0, 0, -10});
    ASSERT_TRUE(StepUntil([&] { return v.GetState() == VisitorState::WAITING; }, 5.0f));
    v.distance = 3.6f;  // within half a unit of where it stands
    Frames(5);
    EXPECT_EQ(v.GetState(), VisitorState::WAITING);
    v.SetQueue(0);  // 3.5: about half a unit closer
    EXPECT_FLOAT_EQ(v.distance, 3.5f);
    Frames(1);
    EXPECT_EQ(v.GetState(), VisitorState::WAITING);
    v.SetQueue(-1);  // 1.0: three units closer
    Frames(1);
    EXPECT_EQ(v.GetState(), VisitorState::ARRIVED);
}

TEST_F(VisitorQueueTest, VisitorWithoutAStallStaysWhereItIs) {
    MakeStall({ItemType::SMOOTHIE});
    // Instantiated straight from the template, so that no stall is assigned before Start. With a
    // stall, one second would have moved the visitor about 3 units.
    GameObject& o = scene->Instantiate(*visitorTemplate, {0, 0, -10}, Quat::Identity());
    VisitorScript& v = *o.GetComponent<VisitorScript>();
    Start();
    Step(1.0f);
    EXPECT_EQ(v.GetState(), VisitorState::ARRIVED);
    EXPECT_TRUE(ApproxEqual(o.GetTransform().Position(), Vec3(0, 0, -10)));
}

TEST_F(VisitorQueueTest, WalksStraightAtItsOwnHeightFacingTheStall) {
    MakeStall({ItemType::SMOOTHIE});
    Start();
    VisitorScript& v = MakeVisitor(ItemType::SMOOTHIE, {-6, 0.5f, -8});
    EXPECT_TRUE(ApproxEqual(v.targetPos, Vec3(0, 0.5f, 0)));  // stall x and z, own height
    Frames(10);
    Vec3 p = v.GetTransform().Position();
    // Ten frames at 3 units per second and 60 frames per second make 0.5 units, measured from the
    // starting point.
    EXPECT_NEAR(Distance(p, Vec3(-6, 0.5f, -8)), 10 * 3.0f / 60.0f, 1e-4f);
    EXPECT_NEAR(p.y, 0.5f, 1e-6f);
    Vec3 fwd = v.GetTransform().Forward();
    // The way from (-6, -8) to (0, 0) is (6, 8) with length 10, so the unit direction is (0.6,
    // 0.8). Walking along a straight line does not change it, so the number of frames stepped does
    // not matter here.
    EXPECT_NEAR(fwd.x, 0.6f, 1e-3f);
    EXPECT_NEAR(fwd.z, 0.8f, 1e-3f);
}

class VisitorServingTest : public SalesFixture {};

struct PriceCase {
    int32_t price;
};

class VisitorPaymentTest : public SalesFixture, public ::testing::WithParamInterface<PriceCase> {};

// Calls GotItem directly, so the price comes from the test parameter and the shelf plays no part.
// The cash must be in the stall's own list as well as in the scene, and it is still at the
// visitor's position because no frame has run since it was created.
TEST_P(VisitorPaymentTest, PaysOneCashObjectPerUnitOfPriceOntoItsStallsPile) {
    MakeStall({ItemType::SMOOTHIE});
    Start();
    VisitorScript& v = MakeVisitor(ItemType::SMOOTHIE, {0, 0, -10});
    ASSERT_TRUE(StepUntil([&] { return v.GetState() == VisitorState::WAITING; }, 5.0f));
    SmoothieScript& p = MakeProduct(ItemType::SMOOTHIE, {0, 0, 2}, GetParam().price);
    v.GotItem(p);
    EXPECT_EQ(v.GetState(), VisitorState::JOY);
    EXPECT_EQ(static_cast<int32_t>(stall->money.size()), GetParam().price);
    EXPECT_EQ(CountCash(), GetParam().price);
    for (const Ref<CoinScript>& c : stall->money) {
        EXPECT_TRUE(ApproxEqual(c->GetTransform().Position(), v.GetTransform().Position()));  // leaves the visitor
        EXPECT_TRUE(c->locked);
    }
    // The visitor is already in JOY, so a second call must neither pay again nor change its state.
    v.GotItem(p);  // served once
    EXPECT_EQ(static_cast<int32_t>(stall->money.size()), GetParam().price);
}

// Price 0 covers a sale that creates no cash: the visitor must still cheer, and the loop over the
// coins then has nothing to visit.
INSTANTIATE_TEST_SUITE_P(Prices, VisitorPaymentTest, ::testing::Values(PriceCase{1}, PriceCase{5}, PriceCase{0}));

TEST_F(VisitorServingTest, BeingServedBurstsIntoConfettiAndShowsASmileyUnderMainUi) {
    MakeStall({ItemType::SMOOTHIE});
    Start();
    VisitorScript& v = MakeVisitor(ItemType::SMOOTHIE, {0, 0, -10});
    ASSERT_TRUE(StepUntil([&] { return v.GetState() == VisitorState::WAITING; }, 5.0f));
    v.GotItem(MakeProduct(ItemType::SMOOTHIE));
    EXPECT_GE(v.joyType, 1);
    EXPECT_LE(v.joyType, 3);

    std::vector<ParticlesScript*> effects = scene->FindObjectsOfType<ParticlesScript>();
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_TRUE(ApproxEqual(effects[0]->GetTransform().Position(), v.GetTransform().Position()));
    // Held through a Ref because the object is gone by the end of the test. The Ref turns false on
    // removal, whereas the raw pointer in effects could no longer be used.
    Ref<GameObject> effect(effects[0]->Owner());

    ASSERT_TRUE(v.smile);
    GameObject& smile = *v.smile;
    EXPECT_EQ(smile.Parent(), mainUi);
    const std::string& face = smile.GetComponent<UiImage>()->sprite;
    EXPECT_TRUE(face == "smile1" || face == "smile2" || face == "smile3") << face;
    // The smiley plays three steps in a row: it reaches scale 1.2 turned by -10 degrees by 0.5 s,
    // returns to scale 1 upright within the next 15 frames, and shrinks to 0 within another 16.
    // The checks sample the end of each step, so a change to a duration has to be matched here.
    Step(0.5f);
    EXPECT_NEAR(smile.GetTransform().LocalScale().x, 1.2f, 1e-4f);
    EXPECT_NEAR(smile.GetTransform().LocalEuler().z, -10.0f, 1e-2f);
    EXPECT_NEAR(smile.GetComponent<CanvasGroup>()->alpha, 1.0f, 1e-4f);
    Frames(15);  // each chained step starts in the frame after the one before ends
    EXPECT_NEAR(smile.GetTransform().LocalScale().x, 1.0f, 1e-4f);
    EXPECT_NEAR(smile.GetTransform().LocalEuler().z, 0.0f, 1e-2f);
    Frames(16);
    EXPECT_NEAR(smile.GetTransform().LocalScale().x, 0.0f, 1e-4f);
    Step(1.0f);
    EXPECT_FALSE(effect);  // the confetti removes itself after its delay
}

// The animator follows the visitor's state from frame to frame, so a frame is run after each
// change before the clip name is read. The joy clip's name is built from joyType, which must match
// an animator state from Joy1 to Joy3.
TEST_F(VisitorServingTest, PlaysRunIdleAndItsJoyState) {
    MakeStall({ItemType::SMOOTHIE});
    Start();
    VisitorScript& v = MakeVisitor(ItemType::SMOOTHIE, {0, 0, -10});
    Animator& anim = *v.Owner().GetComponent<Animator>();
    Frames(2);
    EXPECT_EQ(anim.CurrentState(), "Run");
    ASSERT_TRUE(StepUntil([&] { return v.GetState() == VisitorState::WAITING; }, 5.0f));
    Frames(1);
    EXPECT_EQ(anim.CurrentState(), "Idle");
    v.GotItem(MakeProduct(ItemType::SMOOTHIE));
    Frames(1);
    EXPECT_EQ(anim.CurrentState(), "Joy" + std::to_string(v.joyType));
    ASSERT_TRUE(StepUntil([&] { return v.GetState() == VisitorState::AWAY; }, 3.0f));
    Frames(1);
    EXPECT_EQ(anim.CurrentState(), "Run");
}

class VisitorCheerTest : public SalesFixture, public ::testing::WithParamInterface<float> {};

// Cheering must be timed in seconds and not in frames: 2 s are 40 frames at 1/20 but 288 at 1/144.
// The state can change only on a frame, so the end may come up to one dt late, for example between
// 2.0 and 2.05 s at 1/20.
TEST_P(VisitorCheerTest, CheeringLastsTwoSecondsAtAnyFrameRate) {
    const float dt = GetParam();
    MakeStall({ItemType::SMOOTHIE});
    Start();
    VisitorScript& v = MakeVisitor(ItemType::SMOOTHIE, {0, 0, -4.5f});
    ASSERT_TRUE(StepUntil([&] { return v.GetState() == VisitorState::WAITING; }, 5.0f, dt));
    v.GotItem(MakeProduct(ItemType::SMOOTHIE));
    float t = 0.0f;
    // The 5 s limit ends the loop if the visitor never leaves JOY; the check after it then fails
    // instead of the test hanging.
    while (v.GetState() == VisitorState::JOY && t < 5.0f) {
        scene->Frame(dt);
        t += dt;
    }
    EXPECT_EQ(v.GetState(), VisitorState::AWAY);
    EXPECT_GE(t, 2.0f - 1e-3f);
    EXPECT_LT(t, 2.0f + dt + 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(FrameTimes, VisitorCheerTest, ::testing::Values(1.0f / 20, 1.0f / 30, 1.0f / 60, 1.0f / 144));

TEST_F(VisitorServingTest, LeavesTheQueueThenWalksViaTheSidePointToFinishAndIsRemovedWithItsPictures) {
    // An interval of 6000 is 100 s at 60 per second, longer than all the waits in this test
    // together. No second visitor can appear, so both lists must be empty once this one leaves.
    MakeStall({ItemType::SMOOTHIE}, 6, 6000.0f, 6);
    Start();
    VisitorSpawner& spawner = *scene->FindObjectOfType<VisitorSpawner>();
    Frames(1);
    ASSERT_EQ(spawner.visitors.size(), 1u);
    VisitorScript& v = *spawner.visitors[0];
    // These Refs are the only way to ask about the objects after removal. Once self turns false, v
    // must not be used any more.
    Ref<GameObject> self(v.Owner());
    Ref<GameObject> bubble(v.itemPicture);
    // Shelved while the visitor is still on its way: the product waits on the shelf and is taken
    // when the visitor reaches its place.
    Shelve(MakeProduct(ItemType::SMOOTHIE));
    ASSERT_TRUE(StepUntil([&] { return v.GetState() == VisitorState::JOY; }, 10.0f));
    Ref<GameObject> smile(v.smile);
    ASSERT_TRUE(StepUntil([&] { return v.GetState() == VisitorState::AWAY; }, 3.0f));
    EXPECT_TRUE(spawner.visitors.empty());
    EXPECT_EQ(stall->GetFirstVisitor(), nullptr);
    v.GotItem(MakeProduct(ItemType::SMOOTHIE));  // a leaving visitor is not served again
    EXPECT_EQ(v.GetState(), VisitorState::AWAY);
    EXPECT_EQ(stall->money.size(), 5u);
    // Copied now because targetPos is overwritten with the finish point as soon as targetState
    // becomes 1.
    const Vec3 side = v.targetPos;
    ASSERT_TRUE(StepUntil([&] { return v.targetState == 1; }, 5.0f));
    EXPECT_LE(Distance(v.GetTransform().Position(), side), 0.5f);
    EXPECT_TRUE(ApproxEqual(v.targetPos, FINISH));
    ASSERT_TRUE(StepUntil([&] { return !self; }, 10.0f));
    EXPECT_FALSE(bubble);
    EXPECT_FALSE(smile);
}

class VisitorBubbleTest : public SalesFixture {};

TEST_F(VisitorBubbleTest, BubbleShowsTheWantedPictureOnlyAboveTheWaitingHead) {
    MakeStall({ItemType::SMOOTHIE, ItemType::ICECREAM});
    Start();
    VisitorScript& head = MakeVisitor(ItemType::ICECREAM, {0, 0, -10});
    VisitorScript& behind = MakeVisitor(ItemType::SMOOTHIE, {0, 0, -14});
    ASSERT_TRUE(head.itemPicture);
    EXPECT_EQ(head.itemPicture->Parent(), mainUi);
    EXPECT_EQ(head.itemPicture->Child(0)->GetComponent<UiImage>()->sprite, "icecream");
    EXPECT_EQ(behind.itemPicture->Child(0)->GetComponent<UiImage>()->sprite, "smoothie");

    // After 1 s at 3 units per second the visitors are 7 and 11 units away, still outside their
    // stopping limits of 4.0 and 6.5.
    Step(1.0f);  // both still walking
    EXPECT_EQ(head.GetState(), VisitorState::ARRIVED);
    EXPECT_NEAR(BubbleScale(head), 0.0f, 1e-6f);
    EXPECT_NEAR(BubbleScale(behind), 0.0f, 1e-6f);

    ASSERT_TRUE(StepUntil([&] { return behind.GetState() == VisitorState::WAITING; }, 10.0f));
    ASSERT_EQ(head.GetState(), VisitorState::WAITING);
    Step(2.0f);
    EXPECT_NEAR(BubbleScale(head), 0.7f, 0.01f);
    EXPECT_NEAR(BubbleScale(behind), 0.0f, 1e-6f);
    // The head stands on the camera's axis at eye height: its head projects to
    // the screen centre, so the bubble sits 200 canvas units above the centre.
    Vec3 at = head.itemPicture->GetTransform().LocalPosition();
    EXPECT_NEAR(at.x, 0.0f, 0.5f);
    EXPECT_NEAR(at.y, 200.0f, 0.5f);

    // Cheering lasts 2 s, so after 1 s the served visitor still holds the head place. Its bubble
    // has shrunk, while the one behind is not yet head and stays hidden.
    head.GotItem(MakeProduct(ItemType::ICECREAM));
    Step(1.0f);
    EXPECT_LT(BubbleScale(head), 0.05f);  // a cheering head shows none
    EXPECT_NEAR(BubbleScale(behind), 0.0f, 1e-6f);
}

// Samples the bubble over 20 frames, a third of a second. By then it must have passed 0.3 without
// overshooting its goal of 0.7. Starting a new tween each frame without dropping the last would
// show up in the active count.
TEST_F(VisitorBubbleTest, BubbleScaleEasesTowardsEachFramesGoal) {
    MakeStall({ItemType::SMOOTHIE});
    Start();
    VisitorScript& v = MakeVisitor(ItemType::SMOOTHIE, {0, 0, -4.5f});
    ASSERT_TRUE(StepUntil([&] { return v.GetState() == VisitorState::WAITING; }, 5.0f));
    float last = BubbleScale(v);
    for (int i = 0; i < 20; ++i) {
        Frames(1);
        EXPECT_GE(BubbleScale(v), last) << i;  // rises steadily, never jumps back
        last = BubbleScale(v);
    }
    EXPECT_GT(last, 0.3f);
    EXPECT_LT(last, 0.7f + 1e-4f);
    EXPECT_LE(scene->Tweens().ActiveCount(), 2u);  // one re-targeted tween, not one per frame
}

// The smiley is placed from HeadOnCanvas in every frame, 200 canvas units above the head. The
// comparison is repeated after the visitor has walked on, which a position set only once, when it
// is served, would fail.
TEST_F(VisitorBubbleTest, SmileyFollowsTheHeadWhileCheeringAndWalkingAway) {
    MakeStall({ItemType::SMOOTHIE});
    Start();
    VisitorScript& v = MakeVisitor(ItemType::SMOOTHIE, {0, 0, -4.5f});
    ASSERT_TRUE(StepUntil([&] { return v.GetState() == VisitorState::WAITING; }, 5.0f));
    v.GotItem(MakeProduct(ItemType::SMOOTHIE));
    Frames(1);
    Vec2 h = v.HeadOnCanvas();
    EXPECT_NEAR(h.x, 0.0f, 0.5f);
    Vec3 at = v.smile->GetTransform().LocalPosition();
    EXPECT_NEAR(at.x, h.x, 1e-3f);
    EXPECT_NEAR(at.y, h.y + 200.0f, 1e-3f);
    ASSERT_TRUE(StepUntil([&] { return v.GetState() == VisitorState::AWAY; }, 3.0f));
    Frames(20);  // walking to +x: its head moves right on the screen
    Vec2 h2 = v.HeadOnCanvas();
    EXPECT_GT(h2.x, h.x + 1.0f);
    EXPECT_NEAR(v.smile->GetTransform().LocalPosition().x, h2.x, 1e-3f);
}

class VisitorSpawnerTest : public SalesFixture {};

// The first visitor comes at 0 s and the others at 5, 10, 15, 20 and 25 s. The samples lie just
// before and just after those moments, leaving room for frame rounding. At 40 s there would be
// nine without the limit of six. Nothing is shelved, so nobody leaves during the count.
TEST_F(VisitorSpawnerTest, FirstVisitorInTheFirstFrameThenOneEveryFiveSecondsUpToSix) {
    MakeStall({ItemType::SMOOTHIE}, 6, 300.0f, 6);
    Start();
    VisitorSpawner& spawner = *scene->FindObjectOfType<VisitorSpawner>();
    EXPECT_EQ(spawner.stall.Get(), stall);
    Frames(1);
    ASSERT_EQ(spawner.visitors.size(), 1u);
    VisitorScript& first = *spawner.visitors[0];
    EXPECT_EQ(first.stall.Get(), stall);
    EXPECT_EQ(first.spawner.Get(), &spawner);
    EXPECT_EQ(first.GetType(), ItemType::SMOOTHIE);
    EXPECT_EQ(stall->GetFirstVisitor(), &first);

    struct Count {
        float at;  // seconds after the first frame
        size_t visitors;
    };
    const Count counts[] = {{4.9f, 1}, {5.05f, 2}, {9.9f, 2}, {10.05f, 3}, {25.05f, 6}, {40.0f, 6}};
    float t = 0.0f;
    for (const Count& c : counts) {
        // The times in the table are absolute, so only the difference from the previous sample is
        // stepped, for example 0.15 s from 4.9 to 5.05.
        Step(c.at - t);
        t = c.at;
        EXPECT_EQ(spawner.visitors.size(), c.visitors) << c.at;
    }
    EXPECT_EQ(stall->visitors.size(), 6u);
}

TEST_F(VisitorSpawnerTest, AServedVisitorStopsCountingWhenItsCheeringEnds) {
    MakeStall({ItemType::SMOOTHIE}, 6, 60.0f, 2);
    Start();
    VisitorSpawner& spawner = *scene->FindObjectOfType<VisitorSpawner>();
    Step(2.0f);
    ASSERT_EQ(spawner.visitors.size(), 2u);
    VisitorScript& head = *spawner.visitors[0];
    ASSERT_TRUE(StepUntil([&] { return head.GetState() == VisitorState::WAITING; }, 10.0f));
    head.GotItem(MakeProduct(ItemType::SMOOTHIE));
    Step(1.9f);
    EXPECT_EQ(spawner.visitors.size(), 2u);  // still cheering: no new visitor
    ASSERT_TRUE(StepUntil([&] { return head.GetState() == VisitorState::AWAY; }, 1.0f));
    EXPECT_EQ(spawner.visitors.size(), 1u);
    // The interval of 60 is one second, so 1.05 s is sure to contain an attempt to spawn.
    Step(1.05f);
    EXPECT_EQ(spawner.visitors.size(), 2u);  // the next attempt fills the place
}

TEST_F(VisitorSpawnerTest, NewVisitorsTakeTheSpawnersPlaceAndAKindTheStallSells) {
    MakeStall({ItemType::ICECREAM}, 6, 30.0f, 3);
    Start();
    Frames(1);
    VisitorSpawner& spawner = *scene->FindObjectOfType<VisitorSpawner>();
    ASSERT_EQ(spawner.visitors.size(), 1u);
    VisitorScript& v = *spawner.visitors[0];
    EXPECT_EQ(v.GetType(), ItemType::ICECREAM);
    EXPECT_TRUE(ApproxEqual(v.GetTransform().Position(), spawner.GetTransform().Position()));
    EXPECT_TRUE(ApproxEqual(v.finish->GetTransform().Position(), FINISH));
}

TEST_F(VisitorSpawnerTest, AVisitorRemovedBySomeoneElseFreesItsPlace) {
    MakeStall({ItemType::SMOOTHIE}, 6, 6000.0f, 2);
    Start();
    VisitorSpawner& spawner = *scene->FindObjectOfType<VisitorSpawner>();
    // Shortens the interval to half a second before the first frame runs, so the second visitor is
    // there well within the 1 s stepped next.
    spawner.maxTimer = 30.0f;
    Step(1.0f);
    ASSERT_EQ(spawner.visitors.size(), 2u);
    // Taken before the removal, since the list's indices shift once the first visitor is dropped
    // from it.
    VisitorScript& second = *spawner.visitors[1];
    GameObject* firstBubble = spawner.visitors[0]->itemPicture.Get();
    Ref<GameObject> bubble(firstBubble);
    scene->Remove(spawner.visitors[0]->Owner());
    Frames(1);
    EXPECT_FALSE(bubble);
    EXPECT_EQ(stall->GetFirstVisitor(), &second);  // the queue does not stall on a removed head
    EXPECT_FLOAT_EQ(second.distance, 3.5f);
    // Just over the half-second interval, so the freed place is filled by the next attempt.
    Step(0.6f);
    EXPECT_EQ(spawner.visitors.size(), 2u);
}

}  // namespace
}  // namespace orchard::test
