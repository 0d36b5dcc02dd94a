#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "platform/navigation/nav_obstacle.h"
#include "worker_world.h"

namespace orchard::test {
namespace {

class WorkerWalkTest : public WorkerWorld {};

TEST_F(WorkerWalkTest, CapacityOneFetchesWalksToTheStallWaitsASecondAndHandsOver) {
    WorkerScript& w = MakeWorker({0, 0, 0});
    ProductionScript& line = MakeLine({10, 0, 0}, 2);
    SmoothieScript& first = *line.items[0];
    SmoothieScript& second = *line.items[1];
    StallScript& stall = MakeStall({-14, 0, 4}, {ItemType::SMOOTHIE});
    Build();

    Frames(1);
    ASSERT_EQ(w.state, WorkerStates::TAKING);
    ASSERT_EQ(w.itemToPick.Get(), &first);
    Vec3 productAt = Pos(first);
    std::set<std::string> walkingStates;
    ASSERT_TRUE(RunUntil([&] { return !w.items.empty(); }, 10.0f, [&] {
        if (w.items.empty()) walkingStates.insert(AnimState(w));
    }));
    EXPECT_EQ(walkingStates, std::set<std::string>{"Run"});
    EXPECT_LE(DistanceXZ(Pos(w), productAt), 0.2f + 0.02f);
    EXPECT_GT(DistanceXZ(Pos(w), productAt), 0.05f);  // stopped at the stopping distance, not on top
    EXPECT_EQ(w.items[0].Get(), &first);
    EXPECT_EQ(first.state, ItemState::CARRIED);
    EXPECT_EQ(first.Owner().Parent(), w.itemPlace.Get());
    EXPECT_TRUE(line.items.size() == 1 && line.items[0].Get() == &second);
    // Decided at once: full, so off to the stall.
    EXPECT_EQ(w.state, WorkerStates::GIVING);
    EXPECT_EQ(w.stall.Get(), &stall);
    EXPECT_FLOAT_EQ(w.ai->StoppingDistance(), 5.0f);
    EXPECT_EQ(w.ai->Destination(), Pos(stall));

    walkingStates.clear();
    ASSERT_TRUE(RunUntil([&] { return w.DestinationReached(); }, 10.0f,
                         [&] { walkingStates.insert(AnimState(w)); }));
    EXPECT_EQ(walkingStates, std::set<std::string>{"RunHold"});
    float atStall = DistanceXZ(Pos(w), Pos(stall));
    EXPECT_LE(atStall, 5.05f);
    EXPECT_GT(atStall, 4.5f);

    int waited = 0;
    ASSERT_TRUE(RunUntil([&] { return !stall.items.empty(); }, 3.0f, [&] {
        ++waited;
        if (stall.items.empty()) {
            EXPECT_EQ(AnimState(w), "idle_hold");
            EXPECT_EQ(w.items.size(), 1u);
        }
    }));
    EXPECT_GE(waited, 60);
    EXPECT_LE(waited, 61);
    EXPECT_LT(DistanceXZ(Pos(w), Pos(stall)), atStall + 0.05f);  // stood still while waiting
    EXPECT_EQ(stall.items[0].Get(), &first);
    EXPECT_EQ(first.state, ItemState::PRODUCTION);
    EXPECT_TRUE(w.items.empty());
    // The last product went over, so it decided at once: back for the second.
    EXPECT_EQ(w.state, WorkerStates::TAKING);
    EXPECT_EQ(w.itemToPick.Get(), &second);
}

TEST_F(WorkerWalkTest, TurnsToFaceTheStallWhileWaiting) {
    WorkerScript& w = MakeWorker({0, 0, 0});
    StallScript& stall = MakeStall({0, 0, 12}, {ItemType::SMOOTHIE});
    Build();
    w.AddItem(MakeProduct(ItemType::SMOOTHIE, {0, 0, 0}));
    w.AddItem(MakeProduct(ItemType::SMOOTHIE, {0, 0, 0}));
    w.SetLevel(0, 1);
    // Standing within 5 of the stall already, but turned away from it.
    w.GetTransform().SetEuler({0, 180, 0});
    w.GetTransform().SetPosition({3, 0, 9});
    ASSERT_TRUE(RunUntil([&] { return w.DestinationReached() && w.state == WorkerStates::GIVING; }, 2.0f));
    Step(0.4f);
    Vec3 to = Pos(stall) - Pos(w);
    to.y = 0;
    EXPECT_GT(Dot(w.GetTransform().Forward(), to.Normalized()), 0.99f);
    EXPECT_TRUE(stall.items.empty());  // still waiting for the first hand-over
}

TEST_F(WorkerWalkTest, CapacityThreeFetchesThreeThenHandsOneOverEverySecondAndRestacks) {
    WorkerScript& w = MakeWorker({0, 0, 0});
    ProductionScript& line = MakeLine({8, 0, -2}, 5);
    std::vector<SmoothieScript*> made;
    for (auto& r : line.items) made.push_back(r.Get());
    StallScript& stall = MakeStall({-16, 0, 0}, {ItemType::SMOOTHIE});
    Build();
    w.SetLevel(0, 2);
    ASSERT_EQ(w.capacity, 3);

    std::vector<SmoothieScript*> picked;
    std::vector<WorkerStates> afterPick;
    size_t count = 0;
    ASSERT_TRUE(RunUntil([&] { return w.items.size() == 3; }, 15.0f, [&] {
        if (w.items.size() != count) {
            count = w.items.size();
            picked.push_back(w.items.back().Get());
            afterPick.push_back(w.state);
            // Decided in the same frame as the pick-up.
            if (count < 3) {
                EXPECT_EQ(w.itemToPick.Get(), made[count]) << count;
            }
        }
    }));
    EXPECT_EQ(picked, (std::vector<SmoothieScript*>{made[0], made[1], made[2]}));
    EXPECT_EQ(afterPick, (std::vector<WorkerStates>{WorkerStates::TAKING, WorkerStates::TAKING, WorkerStates::GIVING}));
    EXPECT_EQ(line.items.size(), 2u);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(ApproxEqual(made[i]->offset, w.StackOffset(i))) << i;

    ASSERT_TRUE(RunUntil([&] { return w.DestinationReached(); }, 10.0f));
    std::vector<int> handFrames;
    int frame = 0;
    size_t shelf = 0;
    ASSERT_TRUE(RunUntil([&] { return stall.items.size() == 3; }, 5.0f, [&] {
        ++frame;
        if (stall.items.size() == shelf) return;
        shelf = stall.items.size();
        handFrames.push_back(frame);
        if (shelf == 1) {
            // The bottom product went over; the rest moved down the stack.
            EXPECT_EQ(stall.items[0].Get(), made[0]);
            ASSERT_EQ(w.items.size(), 2u);
            EXPECT_EQ(w.items[0].Get(), made[1]);
            EXPECT_TRUE(ApproxEqual(made[1]->offset, w.StackOffset(0)));
            EXPECT_TRUE(ApproxEqual(made[2]->offset, w.StackOffset(1)));
            EXPECT_EQ(w.state, WorkerStates::GIVING);
        }
    }));
    ASSERT_EQ(handFrames.size(), 3u);
    EXPECT_NEAR(handFrames[0], 60, 1);
    EXPECT_NEAR(handFrames[1] - handFrames[0], 60, 1);
    EXPECT_NEAR(handFrames[2] - handFrames[1], 60, 1);
    EXPECT_EQ(w.state, WorkerStates::TAKING);  // empty again: back to the line
    EXPECT_EQ(w.itemToPick.Get(), made[3]);
    Step(0.5f);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(made[i]->state, ItemState::PRODUCTION) << i;
}

TEST_F(WorkerWalkTest, TwoWorkersRaceForOneProductAndTheLoserDecidesAgainASecondLater) {
    WorkerScript& nearW = MakeWorker({6, 0, 3}, "Near");
    WorkerScript& farW = MakeWorker({-6, 0, -3}, "Far");
    ProductionScript& line = MakeLine({10, 0, 3}, 1);
    SmoothieScript& only = *line.items[0];
    MakeStall({-20, 0, 10}, {ItemType::SMOOTHIE});
    Build();
    Frames(1);
    ASSERT_EQ(nearW.itemToPick.Get(), &only);
    ASSERT_EQ(farW.itemToPick.Get(), &only);

    int frame = 0, pickedAt = -1, gaveUpAt = -1, decidedAt = -1;
    float last = farW.workTimer;
    ASSERT_TRUE(RunUntil([&] { return decidedAt > 0; }, 8.0f, [&] {
        ++frame;
        if (pickedAt < 0 && only.state == ItemState::CARRIED) pickedAt = frame;
        if (gaveUpAt < 0 && farW.state == WorkerStates::IDLE) {
            gaveUpAt = frame;
            EXPECT_FALSE(farW.itemToPick);
            EXPECT_TRUE(farW.ai->IsStopped());
        } else if (gaveUpAt > 0 && farW.workTimer > last) {
            decidedAt = frame;  // its next decision began a new wait
        }
        last = farW.workTimer;
    }));
    ASSERT_EQ(nearW.items.size(), 1u);
    EXPECT_EQ(nearW.items[0].Get(), &only);
    EXPECT_TRUE(farW.items.empty());
    EXPECT_GE(gaveUpAt, pickedAt);
    EXPECT_LE(gaveUpAt, pickedAt + 1);  // in its next frame at the latest
    // The wait set when its trip began runs from the give-up on.
    EXPECT_NEAR(decidedAt - gaveUpAt, 60, 1);
    EXPECT_EQ(farW.state, WorkerStates::IDLE);  // nothing left to fetch, nothing carried
    EXPECT_TRUE(farW.items.empty());
}

// Workers that reach one product together press against each other round
// it, so none of them gets within its stopping distance: one of them must
// still take it, and the others give up, instead of all pushing for ever.
TEST_F(WorkerWalkTest, WorkersArrivingTogetherAtOneProductDoNotBlockEachOther) {
    for (int count : {2, 3, 5}) {
        SCOPED_TRACE(count);
        Reset();
        const Vec3 product{11.5f, 0, 3};
        std::vector<WorkerScript*> workers;
        for (int i = 0; i < count; ++i) {
            const float a = 6.2831853f * float(i) / float(count);
            workers.push_back(&MakeWorker(product + Vec3(6.0f * std::cos(a), 0, 6.0f * std::sin(a))));
        }
        ProductionScript& line = MakeLine({10, 0, 3}, 1);
        SmoothieScript& only = *line.items[0];
        MakeStall({-20, 0, 10}, {ItemType::SMOOTHIE});
        Build();
        Frames(1);
        for (WorkerScript* w : workers) ASSERT_EQ(w->itemToPick.Get(), &only);
        EXPECT_TRUE(RunUntil([&] { return only.state != ItemState::INACTIVE; }, 5.0f));
        int carriers = 0;
        for (WorkerScript* w : workers) carriers += w->items.empty() ? 0 : 1;
        EXPECT_EQ(carriers, 1);
    }
}

TEST_F(WorkerWalkTest, AStallThatFillsDuringTheWaitKeepsTheProductsAndSendsTheWorkerOn) {
    WorkerScript& w = MakeWorker({0, 0, 0});
    StallScript& nearStall = MakeStall({-9, 0, 0}, {ItemType::SMOOTHIE}, 6, "Near");
    StallScript& farStall = MakeStall({18, 0, 0}, {ItemType::SMOOTHIE}, 6, "Far");
    Build();
    w.SetLevel(0, 1);
    SmoothieScript& a = MakeProduct(ItemType::SMOOTHIE, {0, 0, 0});
    SmoothieScript& b = MakeProduct(ItemType::SMOOTHIE, {0, 0, 0});
    w.AddItem(a);
    w.AddItem(b);
    Frames(1);
    ASSERT_EQ(w.stall.Get(), &nearStall);
    ASSERT_TRUE(RunUntil([&] { return w.DestinationReached(); }, 5.0f));
    Step(0.5f);
    FillStall(nearStall);  // the player unloads onto it meanwhile
    ASSERT_TRUE(RunUntil([&] { return w.stall.Get() != &nearStall; }, 1.0f));
    EXPECT_EQ(w.state, WorkerStates::GIVING);
    EXPECT_EQ(w.stall.Get(), &farStall);
    EXPECT_EQ(w.items.size(), 2u);
    EXPECT_EQ(a.state, ItemState::CARRIED);
    EXPECT_EQ(b.state, ItemState::CARRIED);
    ASSERT_TRUE(RunUntil([&] { return farStall.items.size() == 2; }, 12.0f));
    EXPECT_TRUE(w.items.empty());
    for (auto& r : nearStall.items) EXPECT_NE(r.Get(), &a);
}

// A worker carrying an ice cream and a smoothie goes first to the nearest
// stall that takes either. Once that stall has had all it sells, the worker
// must move on with the rest instead of waiting there for ever.
TEST_F(WorkerWalkTest, ProductsTheStallDoesNotSellAreTakenOnToAnotherStall) {
    const auto S = ItemType::SMOOTHIE;
    const auto I = ItemType::ICECREAM;
    const struct {
        const char* name;
        std::vector<ItemType> nearSells;
        int onNear;  // products the near stall ends up with
    } cases[] = {
        {"the near stall sells only ice cream", {I}, 1},
        {"the near stall sells only smoothies", {S}, 1},
        {"the near stall sells both", {S, I}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        WorkerScript& w = MakeWorker({0, 0, 0});
        StallScript& nearStall = MakeStall({-8, 0, 0}, c.nearSells, 6, "Near");
        StallScript& farStall = MakeStall({20, 0, 0}, {S, I}, 6, "Far");
        Build();
        w.SetLevel(0, 1);
        SmoothieScript& ice = MakeProduct(I, {0, 0, 0});
        SmoothieScript& smoothie = MakeProduct(S, {0, 0, 0});
        w.AddItem(ice);
        w.AddItem(smoothie);
        Frames(1);
        ASSERT_EQ(w.stall.Get(), &nearStall);
        ASSERT_TRUE(RunUntil([&] { return w.items.empty(); }, 30.0f));
        EXPECT_EQ(ice.state, ItemState::PRODUCTION);
        EXPECT_EQ(smoothie.state, ItemState::PRODUCTION);
        EXPECT_EQ(int(nearStall.items.size()), c.onNear);
        EXPECT_EQ(int(farStall.items.size()), 2 - c.onNear);
    }
}

// A stall standing off the walkable ground: the nearest the worker gets is
// the end of its path, where no distance is left to walk. Standing there it
// must still hand its products over, not wait for ever.
TEST_F(WorkerWalkTest, AStallBeyondTheEndOfThePathStillTakesTheProducts) {
    const struct {
        const char* name;
        Vec3 worker;
    } cases[] = {
        {"walking up to the end of the path", {30, 0, 0}},
        {"already standing at the end of the path", {39.5f, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        WorkerScript& w = MakeWorker(c.worker);
        StallScript& stall = MakeStall({44.5f, 0, 0}, {ItemType::SMOOTHIE});  // the ground ends at x = 40
        Build();
        SmoothieScript& p = MakeProduct(ItemType::SMOOTHIE, c.worker);
        w.AddItem(p);
        Frames(1);
        ASSERT_EQ(w.stall.Get(), &stall);
        EXPECT_TRUE(RunUntil([&] { return p.state == ItemState::PRODUCTION; }, 10.0f));
        EXPECT_TRUE(w.items.empty());
    }
}

// Another worker pressing past pushes one that waits at a stall off its spot.
// Pushed a little beyond its stopping distance it stands where it was pushed
// (the crowd walks an agent again only once it is clearly off), and must still
// hand its products over there instead of standing for ever; pushed far, it
// walks back and hands them over.
TEST_F(WorkerWalkTest, AWorkerPushedOffItsSpotAtTheStallStillHandsOver) {
    for (float push : {0.1f, 0.2f, 1.5f}) {
        SCOPED_TRACE(push);
        Reset();
        StallScript& stall = MakeStall({0, 0, 0}, {ItemType::SMOOTHIE});
        WorkerScript& w = MakeWorker({12, 0, 0});
        Build();
        w.SetLevel(0, 2);
        for (int k = 0; k < 3; ++k) w.AddItem(MakeProduct(ItemType::SMOOTHIE, Pos(w)));
        ASSERT_TRUE(RunUntil([&] { return w.ai->HasArrived(); }, 5.0f));
        Frames(2);
        const Vec3 away = (Pos(w) - Pos(stall)).Normalized();
        w.GetTransform().SetPosition(Pos(w) + Vec3(away.x, 0, away.z) * push);
        EXPECT_TRUE(RunUntil([&] { return stall.items.size() == 3; }, 10.0f))
            << stall.items.size() << " of 3 handed over; " << w.ai->RemainingDistance() << " left to walk";
        EXPECT_TRUE(w.items.empty());
    }
}

// A stall at the end of a lane two workers wide, with two workers standing
// side by side at their stopping distance, waiting there a long time: a third
// coming down the lane cannot get by them to its own stopping distance. It
// must wait behind them and hand over from there, not press on for ever.
TEST_F(WorkerWalkTest, AWorkerBlockedByOthersWaitingAtTheStallHandsOverFromBehindThem) {
    StallScript& stall = MakeStall({0, 0, 0}, {ItemType::SMOOTHIE}, 20);
    for (float z : {-1.6f, 1.6f}) {
        GameObject& wall = scene->CreateObject("Wall");
        wall.GetTransform().SetPosition({11.0f, 0.0f, z});
        NavObstacle& o = wall.AddComponent<NavObstacle>();
        o.fromCollider = false;
        o.size = {18.0f, 2.0f, 1.2f};
    }
    std::vector<WorkerScript*> waiting;
    for (float z : {-0.45f, 0.45f}) {
        WorkerScript& w = MakeWorker({4.9f, 0, z}, "Waiting");
        w.maxWorkTimer = 60.0f * 60.0f;  // a minute per product
        waiting.push_back(&w);
    }
    WorkerScript& late = MakeWorker({16, 0, 0}, "Late");
    Build();
    for (WorkerScript* w : waiting) w->AddItem(MakeProduct(ItemType::SMOOTHIE, Pos(*w)));
    SmoothieScript& p = MakeProduct(ItemType::SMOOTHIE, Pos(late));
    late.AddItem(p);
    ASSERT_TRUE(RunUntil([&] { return waiting[0]->DestinationReached() && waiting[1]->DestinationReached(); }, 2.0f));
    EXPECT_TRUE(RunUntil([&] { return p.state == ItemState::PRODUCTION; }, 10.0f))
        << "still " << late.ai->RemainingDistance() << " to walk, " << DistanceXZ(Pos(late), Pos(stall)) << " from the stall";
    EXPECT_TRUE(late.items.empty());
    EXPECT_LT(DistanceXZ(Pos(late), Pos(stall)), 5.0f + 2.5f + 0.1f);
    for (WorkerScript* w : waiting) EXPECT_EQ(w->items.size(), 1u) << "the others still wait";
}

TEST_F(WorkerWalkTest, AProductTakenByTheWorkerIsNeverPickedUpByItAgain) {
    WorkerScript& w = MakeWorker({0, 0, 0});
    ProductionScript& line = MakeLine({6, 0, 0}, 1);
    SmoothieScript& p = *line.items[0];
    StallScript& stall = MakeStall({-8, 0, 0}, {ItemType::SMOOTHIE});
    Build();
    ASSERT_TRUE(RunUntil([&] { return p.state == ItemState::PRODUCTION; }, 10.0f));
    // Next to the line again and idle: the product on the shelf is not a target.
    Step(4.0f);
    EXPECT_EQ(w.state, WorkerStates::IDLE);
    EXPECT_TRUE(w.items.empty());
    EXPECT_EQ(stall.items.size(), 1u);
    EXPECT_EQ(p.Owner().Parent(), &stall.Owner());
}

}  // namespace
}  // namespace orchard::test
