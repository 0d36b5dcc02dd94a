/*
 * Puts a worker among production lines and stalls and checks what it decides: fetch a product,
 * deliver a carried one, or stand and wait. Tests place their objects first, call Build, and only
 * then fill stalls or hand products over, before running frames. A decision falls in a frame, not
 * in Build, and is read back from the worker's state, its target and its navigation agent. The
 * table-driven tests that need a fresh world call Reset for each row. Levels and the layout of the
 * carried stack are checked as well.
 */
#include <gtest/gtest.h>

#include "worker_world.h"

namespace orchard::test {
namespace {

class WorkerDecisionTest : public WorkerWorld {};

TEST_F(WorkerDecisionTest, SetLevelSetsSpeedAndCapacity) {
    // Speed is 5.5 plus 0.5 for each level, and the worker carries one more than its capacity
    // level: (2, 1) gives 6.5 and 2. Rows with unequal levels would expose swapped arguments, and
    // the last row goes down again, so levels must set the values, not add to them.
    const struct {
        int32_t level, capacity;
        float speed;
        int32_t carried;
    } cases[] = {{0, 0, 5.5f, 1}, {2, 1, 6.5f, 2}, {3, 3, 7.0f, 4}, {1, 2, 6.0f, 3}};
    WorkerScript& w = MakeWorker({0, 0, 0});
    Build();
    for (const auto& c : cases) {
        w.SetLevel(c.level, c.capacity);
        EXPECT_FLOAT_EQ(w.ai->Speed(), c.speed) << c.level << "," << c.capacity;
        EXPECT_EQ(w.capacity, c.carried) << c.level << "," << c.capacity;
    }
}

TEST_F(WorkerDecisionTest, SetLevelOnAWorkerCopiedThisFrameSurvivesItsStartUpAndSetsTheWalkingSpeed) {
    GameObject& tmpl = scene->CreateTemplate("Worker");
    tmpl.AddComponent<NavAgent>();
    tmpl.AddComponent<WorkerScript>();
    MakeStall({-30, 0, 0}, {ItemType::SMOOTHIE});
    // The stall gives the worker a reason to fetch. The line is 45 units from where the copy
    // starts, more than six seconds at speed 7, so the worker is still walking throughout the
    // three seconds measured below.
    ProductionScript& line = MakeLine({25, 0, 0}, 1);
    Build();
    Frames(3);

    // As the worker panel hires: copy the template, then set its levels at once.
    GameObject& copy = scene->Instantiate(tmpl, Vec3{-20, 0, 0}, Quat::Identity());
    WorkerScript& w = *copy.GetComponent<WorkerScript>();
    // No frame has run since the copy was made, yet the agent must already be there to take the
    // speed. The checks after the next frame make sure that start-up does not put the defaults
    // back.
    w.SetLevel(3, 3);
    ASSERT_TRUE(w.ai);
    EXPECT_FLOAT_EQ(w.ai->Speed(), 7.0f);
    Frames(1);  // start-up and first decision
    EXPECT_EQ(w.capacity, 4);
    EXPECT_FLOAT_EQ(w.ai->Speed(), 7.0f);
    ASSERT_EQ(w.state, WorkerStates::TAKING);
    EXPECT_EQ(w.itemToPick.Get(), line.GetItem());
    float fastest = 0.0f;
    // The condition is never true, so this runs the full three seconds and samples the actual
    // velocity in every frame, not just the speed setting.
    RunUntil([&] { return false; }, 3.0f, [&] { fastest = std::max(fastest, w.ai->Velocity().Length()); });
    EXPECT_GT(fastest, 6.6f);  // faster than level 2 walks
    EXPECT_LE(fastest, 7.05f);
}

TEST_F(WorkerDecisionTest, SetLevelWhileTheSceneIsStillLoadingTakesEffect) {
    scene->DeferCreation(true);  // as the loader builds a scene: no creation step yet
    GameObject& o = scene->CreateObject("Worker");
    o.AddComponent<NavAgent>();
    WorkerScript& w = o.AddComponent<WorkerScript>();
    // Set before the creation step has run, the levels must still hold after Build: speed 6.5 and
    // two products.
    w.SetLevel(2, 1);
    scene->DeferCreation(false);
    Build();
    ASSERT_TRUE(w.ai);
    EXPECT_FLOAT_EQ(w.ai->Speed(), 6.5f);
    EXPECT_EQ(w.capacity, 2);
}

TEST_F(WorkerDecisionTest, FirstFrameHeadsForTheOldestProductOfTheNearestLine) {
    WorkerScript& w = MakeWorker({0, 0, 0});
    MakeLine({-20, 0, 0}, 3);
    // The nearer line is created second, so a worker that simply took the first line found would
    // fail.
    ProductionScript& near = MakeLine({8, 0, 0}, 3);
    SmoothieScript* oldest = near.GetItem();
    MakeStall({0, 0, 20}, {ItemType::SMOOTHIE});
    Build();
    // Build alone decides nothing; the first frame does.
    EXPECT_EQ(w.state, WorkerStates::IDLE);
    Frames(1);
    EXPECT_EQ(w.state, WorkerStates::TAKING);
    EXPECT_EQ(w.itemToPick.Get(), oldest);
    EXPECT_EQ(w.target, Pos(*oldest));
    EXPECT_EQ(w.ai->Destination(), Pos(*oldest));
    EXPECT_FLOAT_EQ(w.ai->StoppingDistance(), 0.2f);
    EXPECT_FALSE(w.ai->IsStopped());
    // The decision has also started the wait anew at its full length.
    EXPECT_FLOAT_EQ(w.workTimer, 60.0f);
}

// Ties between equally near lines or stalls go to the one created later; the
// nearer one wins whatever the order.
TEST_F(WorkerDecisionTest, TiesGoToTheLaterLineOrStallAndNearerAlwaysWins) {
    const struct {
        const char* name;
        bool stalls;
        float firstX, secondX;
        float chosenX;
    } cases[] = {
        {"lines tie, second at -x", false, 10, -10, -10},
        {"lines tie, second at +x", false, -10, 10, 10},
        {"nearer line first", false, 6, -10, 6},
        {"stalls tie, second at -x", true, 12, -12, -12},
        {"stalls tie, second at +x", true, -12, 12, 12},
        {"nearer stall first", true, 9, -12, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each row, so lines and stalls of the row before cannot take part in the
        // choice. Pointers from an earlier row must not be used after this.
        Reset();
        WorkerScript& w = MakeWorker({0, 0, 0});
        if (c.stalls) {
            MakeStall({c.firstX, 0, 0}, {ItemType::SMOOTHIE});
            MakeStall({c.secondX, 0, 0}, {ItemType::SMOOTHIE});
        } else {
            MakeLine({c.firstX, 0, 0}, 1);
            MakeLine({c.secondX, 0, 0}, 1);
            // Without a stall that has room the worker would stay idle and never choose between
            // the lines.
            MakeStall({0, 0, 25}, {ItemType::SMOOTHIE});
        }
        Build();
        // A carried product makes the worker choose a stall instead of a line.
        if (c.stalls) w.AddItem(MakeProduct(ItemType::SMOOTHIE, {0, 0, 0}));
        Frames(1);
        if (c.stalls) {
            ASSERT_EQ(w.state, WorkerStates::GIVING);
            ASSERT_TRUE(w.stall);
            EXPECT_FLOAT_EQ(Pos(*w.stall).x, c.chosenX);
            EXPECT_EQ(w.target, Pos(*w.stall));
            // At a stall it may stop 5 units away, while for a product it goes up to 0.2.
            EXPECT_FLOAT_EQ(w.ai->StoppingDistance(), 5.0f);
        } else {
            ASSERT_EQ(w.state, WorkerStates::TAKING);
            ASSERT_TRUE(w.itemToPick);
            EXPECT_FLOAT_EQ(Pos(*w.itemToPick->parent).x, c.chosenX);
        }
    }
}

// With no stall that has room, or nothing to fetch and nothing carried, the
// worker stands still and decides again every maxWorkTimer ticks.
TEST_F(WorkerDecisionTest, IdleCasesDecideAgainEverySecond) {
    enum Layout { NO_PRODUCT, STALL_FULL, NO_STALL, WRONG_KIND_ONLY };
    const struct {
        const char* name;
        Layout layout;
    } cases[] = {{"no line has a product", NO_PRODUCT},
                 {"the only stall is full", STALL_FULL},
                 {"no stall at all", NO_STALL},
                 {"carrying a smoothie, stalls sell only ice cream", WRONG_KIND_ONLY}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        WorkerScript& w = MakeWorker({0, 0, 0});
        // The line is empty in the wrong-kind case too, so that fetching cannot hide the
        // undeliverable smoothie. In the other cases there is something to fetch but nowhere to
        // bring it.
        MakeLine({8, 0, 0}, c.layout == NO_PRODUCT || c.layout == WRONG_KIND_ONLY ? 0 : 2);
        StallScript* s = nullptr;
        if (c.layout != NO_STALL)
            s = &MakeStall({-10, 0, 0}, {c.layout == WRONG_KIND_ONLY ? ItemType::ICECREAM : ItemType::SMOOTHIE});
        Build();
        if (c.layout == STALL_FULL) FillStall(*s);
        SmoothieScript* carried = nullptr;
        if (c.layout == WRONG_KIND_ONLY) {
            carried = &MakeProduct(ItemType::SMOOTHIE, {0, 0, 0});
            w.AddItem(*carried);
        }
        Vec3 start = Pos(w);
        std::vector<int> decisions;  // frames in which the wait began anew
        int frame = 0;
        float last = w.workTimer;
        RunUntil([&] { return false; }, 3.5f, [&] {
            ++frame;
            // The timer counts down between decisions, so a rise marks a frame in which the worker
            // decided again.
            if (w.workTimer > last) decisions.push_back(frame);
            last = w.workTimer;
            EXPECT_EQ(w.state, WorkerStates::IDLE) << frame;
        });
        // Decisions in frames 1, 61, 121 and 181 fit into 3.5 seconds at 60 frames a second; a
        // fifth, near frame 241, would not.
        ASSERT_EQ(decisions.size(), 4u);
        EXPECT_EQ(decisions[0], 1);
        for (size_t i = 1; i < decisions.size(); ++i) EXPECT_NEAR(decisions[i] - decisions[i - 1], 60, 1) << i;
        EXPECT_TRUE(w.ai->IsStopped());
        EXPECT_LT(DistanceXZ(Pos(w), start), 0.05f);
        EXPECT_EQ(AnimState(w), carried ? "idle_hold" : "Idle");
        if (carried) {
            // Waiting must not cost the worker its product: the same one is still carried at the
            // end.
            ASSERT_EQ(w.items.size(), 1u);
            EXPECT_EQ(w.items[0].Get(), carried);
            EXPECT_EQ(carried->state, ItemState::CARRIED);
        }
    }
}

// A worker carrying a smoothie must be sent to a stall with room that sells
// smoothies, wherever that stall stands in the scene's order and however near
// the others are; going only by the first or the nearest stall with room would
// leave it idle or waiting at a stall that never takes anything.
TEST_F(WorkerDecisionTest, DeliveryGoesToTheNearestStallWithRoomThatSellsACarriedKind) {
    struct StallSetup {
        float x;
        std::vector<ItemType> types;
        bool full;
    };
    const auto S = ItemType::SMOOTHIE;
    const auto I = ItemType::ICECREAM;
    // chosen is an index into the row's stalls in creation order. In the third row the stall at -6
    // is full and the one at -8 sells only ice cream, so the farthest, index 2, is right.
    const struct {
        const char* name;
        std::vector<StallSetup> stalls;
        int chosen;
    } cases[] = {
        {"the first stall with room sells only ice cream", {{-8, {I}, false}, {15, {S}, false}}, 1},
        {"the nearest stall with room sells only ice cream", {{15, {S}, false}, {-6, {I}, false}}, 0},
        {"the nearest smoothie stall is full", {{-6, {S}, true}, {-8, {I}, false}, {15, {S, I}, false}}, 2},
        {"two smoothie stalls: the nearer", {{-20, {S}, false}, {-7, {I}, false}, {12, {I, S}, false}}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        WorkerScript& w = MakeWorker({0, 0, 0});
        std::vector<StallScript*> stalls;
        for (const StallSetup& setup : c.stalls) stalls.push_back(&MakeStall({setup.x, 0, 0}, setup.types));
        Build();
        for (size_t i = 0; i < stalls.size(); ++i)
            if (c.stalls[i].full) FillStall(*stalls[i]);
        SmoothieScript& carried = MakeProduct(S, {0, 0, 0});
        w.AddItem(carried);
        Frames(1);
        ASSERT_EQ(w.state, WorkerStates::GIVING);
        EXPECT_EQ(w.stall.Get(), stalls[c.chosen]);
        // Choosing the stall is not enough: the product must arrive there. Its state changes from
        // CARRIED to PRODUCTION when the stall has it, and the worker ends up with empty hands.
        EXPECT_TRUE(RunUntil([&] { return carried.state == ItemState::PRODUCTION; }, 12.0f));
        EXPECT_TRUE(stalls[c.chosen]->HasItem(S));
        EXPECT_TRUE(w.items.empty());
    }
}

TEST_F(WorkerDecisionTest, StackLaysProductsInColumnsOfTen) {
    // The height is 0.45 times the index modulo 10, and each full column moves the next one back
    // by 0.5. Index 23 is the fourth product of the third column: 3 * 0.45 = 1.35 up and 2 * 0.5 =
    // 1.0 back.
    const struct {
        int index;
        Vec3 offset;
    } cases[] = {{0, {0, 0, 0}}, {1, {0, 0.45f, 0}}, {9, {0, 4.05f, 0}}, {10, {0, 0, -0.5f}}, {23, {0, 1.35f, -1.0f}}};
    WorkerScript& w = MakeWorker({0, 0, 0});
    Build();
    std::vector<SmoothieScript*> stack;
    // Twenty-four products reach index 23, the highest in the table. Offsets are read only after
    // the last one is added, so later products must not shift earlier ones.
    for (int i = 0; i < 24; ++i) {
        stack.push_back(&MakeProduct(ItemType::SMOOTHIE, {2, 0, 0}));
        w.AddItem(*stack.back());
    }
    for (const auto& c : cases) {
        SmoothieScript& p = *stack[c.index];
        EXPECT_TRUE(ApproxEqual(p.offset, c.offset)) << c.index;
        EXPECT_EQ(p.Owner().Parent(), w.itemPlace.Get()) << c.index;
        EXPECT_EQ(p.state, ItemState::CARRIED);
    }
    EXPECT_TRUE(w.HasItem(ItemType::SMOOTHIE));
    EXPECT_FALSE(w.HasItem(ItemType::ICECREAM));
}

}  // namespace
}  // namespace orchard::test
