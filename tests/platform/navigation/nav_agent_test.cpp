/*
 * Runs NavAgent components over navigation meshes built from small grounds and box buildings, and
 * checks where they go, when they stop and what their path queries report. A test builds the
 * ground, bakes the mesh through a NavMeshSurface, sets a destination and then steps frames until
 * the agent arrives or time runs out. Later changes, such as a new building, a removed agent or a
 * moved transform, are made between frames to see that walking goes on correctly. Distances are
 * mostly measured in the XZ plane.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/navigation/nav_agent.h"
#include "platform/navigation/nav_test_scene.h"
#include "support/scene_fixture.h"

namespace orchard::test {
namespace {

using nav::DistanceXZ;
using nav::World;

// The frame length RunUntil steps with; limits given in seconds are turned into frame counts by
// it.
constexpr float kDt = 1.0f / 60.0f;

class NavAgentTest : public SceneFixture {
protected:
    // A 30 x 30 field around the origin with its mesh built.
    void Field() {
        nav::Ground(*scene, {0, 0, 0}, {30, 0, 30});
        surface = &nav::Surface(*scene);
        ASSERT_TRUE(surface->BuildNavMesh());
    }
    // Steps frames until _done holds or _seconds pass; calls _each after every frame.
    bool RunUntil(const std::function<bool()>& _done, float _seconds, const std::function<void()>& _each = {}) {
        // The limit is simulated time, not clock time: 10 seconds are about 600 frames. At least
        // one frame runs before _done is first asked, if the limit allows one.
        for (int i = 0; i < static_cast<int>(_seconds / kDt); ++i) {
            Frames(1, kDt);
            // Runs before the check of _done, so the frame on which the agent arrives is observed
            // too.
            if (_each) _each();
            if (_done()) return true;
        }
        return false;
    }
    static Vec3 Pos(const NavAgent& _a) { return _a.GetTransform().Position(); }

    // Set by Field. Tests that lay their own ground leave it null and use the surface they create.
    NavMeshSurface* surface = nullptr;
};

TEST_F(NavAgentTest, WalksToItsDestinationFacingItsWay) {
    Field();
    NavAgent& a = nav::Agent(*scene, {-10, 0, 0}, 5.0f);
    EXPECT_FALSE(a.PathPending()) << "no destination, nothing pending";
    EXPECT_EQ(a.RemainingDistance(), 0.0f);
    a.SetDestination({10, 0, 0});
    // Setting a destination only asks for a path; the search is done when the next frame is
    // stepped.
    EXPECT_TRUE(a.PathPending());
    Frames(1);
    EXPECT_FALSE(a.PathPending());
    // The field is open and the walk runs along x, so the path is the straight rest of the way.
    EXPECT_NEAR(a.RemainingDistance(), 10.0f - Pos(a).x, 0.01f);
    EXPECT_EQ(a.Destination(), (Vec3{10, 0, 0}));

    float last = a.RemainingDistance();
    // Gathered over all frames and checked once after the run, so a fault gives one failure and
    // not one per frame.
    bool shrinking = true, facing = true;
    ASSERT_TRUE(RunUntil([&] { return a.HasArrived(); }, 10.0f, [&] {
        shrinking = shrinking && a.RemainingDistance() <= last + 1e-4f;
        last = a.RemainingDistance();
        // Facing is judged only above 4 of the agent's 5 units per second, which leaves out
        // turning at the start and braking at the end. A forward x above 0.95 means within about
        // 18 degrees of the +x direction.
        if (a.Velocity().Length() > 4.0f) facing = facing && a.GetTransform().Forward().x > 0.95f;
    }));
    EXPECT_TRUE(shrinking);
    EXPECT_TRUE(facing);
    EXPECT_LT(DistanceXZ(Pos(a), {10, 0, 0}), 0.05f);
    EXPECT_NEAR(Pos(a).y, 0.0f, 0.02f);
    Frames(30);
    EXPECT_LT(a.Velocity().Length(), 1e-4f);
    EXPECT_LT(DistanceXZ(Pos(a), {10, 0, 0}), 0.05f);
}

TEST_F(NavAgentTest, AskingForTheSameDestinationEveryFrameStillArrives) {
    nav::Ground(*scene, {0, 0, 0}, {60, 0, 60});
    // A row of walls makes a long, winding path.
    for (int i = 0; i < 5; ++i)
        nav::Building(*scene, {-20.0f + 10.0f * i, 0, i % 2 ? 5.0f : -5.0f}, {1, 2, 46});
    // The walls are 46 long and shifted by 5 in turn: even ones cover z from -28 to 18, odd ones
    // from -18 to 28. The wide gap thus changes ends from wall to wall.
    ASSERT_TRUE(nav::Surface(*scene).BuildNavMesh());
    NavAgent& a = nav::Agent(*scene, {-28, 0, 0}, 7.0f);
    int pendingFrames = 0;
    ASSERT_TRUE(RunUntil([&] { return a.HasArrived(); }, 40.0f, [&] {
        // Game code may repeat its order each frame. If the repeat started a new search, the path
        // would be pending after each call and the count below would grow with the frames; it may
        // reach 1, for the first request.
        a.SetDestination({28, 0, 0});
        if (a.PathPending()) ++pendingFrames;
    }));
    EXPECT_LT(DistanceXZ(Pos(a), {28, 0, 0}), 0.05f);
    EXPECT_LE(pendingFrames, 1);
}

class NavStoppingTest : public NavAgentTest, public ::testing::WithParamInterface<float> {};

TEST_P(NavStoppingTest, StopsWithinItsStoppingDistanceAndStays) {
    Field();
    const float stop = GetParam();
    NavAgent& a = nav::Agent(*scene, {-10, 0, 3}, 6.0f);
    a.SetStoppingDistance(stop);
    a.SetDestination({10, 0, 3});
    ASSERT_TRUE(RunUntil([&] { return a.HasArrived(); }, 10.0f));
    // The distance covered in one frame, 6 / 60 = 0.1. The agent can notice only at a frame's end
    // that it is close enough, so it may stop up to one step inside the limit: for a stop of 1 the
    // rest lies between 0.89 and 1.
    float step = 6.0f * kDt;
    EXPECT_LE(a.RemainingDistance(), std::max(stop, 0.02f));
    EXPECT_GE(a.RemainingDistance(), stop - step - 0.01f);
    Vec3 at = Pos(a);
    Frames(60);
    EXPECT_LT(DistanceXZ(Pos(a), at), 1e-4f) << "it stays where it stopped";
    EXPECT_FALSE(a.PathPending());
    // With a stopping distance of 0 the bound drops to -1, so a remaining distance of exactly 0
    // passes; otherwise it must be above 0.
    EXPECT_GT(a.RemainingDistance(), stop > 0 ? 0.0f : -1.0f) << "a stop short of the end leaves some distance";
}

INSTANTIATE_TEST_SUITE_P(Distances, NavStoppingTest, ::testing::Values(0.0f, 0.2f, 1.0f, 5.0f));

TEST_F(NavAgentTest, RemainingDistanceFollowsThePathAroundAWall) {
    nav::Ground(*scene, {0, 0, 0}, {30, 0, 30});
    nav::Building(*scene, {0, 0, -2}, {1, 2, 20});  // from z = -12 to 8
    ASSERT_TRUE(nav::Surface(*scene).BuildNavMesh());
    NavAgent& a = nav::Agent(*scene, {-5, 0, 0});
    a.SetDestination({5, 0, 0});
    Frames(1);
    ASSERT_FALSE(a.PathPending());
    float path = World(*scene).PathLength(Pos(a), {5, 0, 0});
    // The straight line is only 10 long. Around the near end at z = 8, keeping 0.4 off the wall,
    // the way is about 9.35 to the first corner, 1.8 across and 9.35 back, some 20.5 in all.
    EXPECT_GT(path, 20.0f);
    EXPECT_NEAR(a.RemainingDistance(), path, 0.03f * path) << "the crowd's first path may be a little longer";
}

// One destination the agent cannot stand on, or cannot reach. Only x and z of the expected point
// are compared, so its height does not matter.
struct OffMeshCase {
    const char* name;
    Vec3 destination;
    Vec3 expected;  // where the agent ends up (x, z)
    float tolerance;
};

class NavOffMeshTest : public NavAgentTest, public ::testing::WithParamInterface<OffMeshCase> {};

TEST_P(NavOffMeshTest, GoesToTheNearestReachablePoint) {
    const OffMeshCase& c = GetParam();
    nav::Ground(*scene, {0, 0, 0}, {30, 0, 30});
    nav::Building(*scene, {8, 0, 0}, {4, 3, 4});
    // A second field that no path reaches.
    nav::Ground(*scene, {0, 0, 40}, {10, 0, 10}, "Island");
    ASSERT_TRUE(nav::Surface(*scene).BuildNavMesh());
    NavAgent& a = nav::Agent(*scene, {-5, 0, 0}, 6.0f);
    a.SetDestination(c.destination);
    ASSERT_TRUE(RunUntil([&] { return a.HasArrived(); }, 15.0f)) << c.name;
    EXPECT_FALSE(a.PathPending());
    EXPECT_LT(DistanceXZ(Pos(a), c.expected), c.tolerance) << c.name << ": at " << Pos(a).x << ", " << Pos(a).z;
    // PathEnd is the point the path really leads to, while Destination stays the point that was
    // asked for. The two differ in these cases, and arrival is measured against the first.
    EXPECT_LT(DistanceXZ(Pos(a), a.PathEnd()), 0.05f);
    EXPECT_EQ(a.Destination(), c.destination) << "the asked destination is kept";
    // Settled: no new search, no movement.
    Vec3 at = Pos(a);
    bool pending = false;
    // The condition never holds, so this steps the full 3 seconds and notes whether a search is
    // started again at any time.
    RunUntil([] { return false; }, 3.0f, [&] { pending = pending || a.PathPending(); });
    EXPECT_FALSE(pending);
    EXPECT_LT(DistanceXZ(Pos(a), at), 1e-3f);
}

// The field ends 15 from the origin and the agent's centre keeps 0.4 from the edge, hence 14.6.
// The island begins at z = 35, so its goal is replaced by the near field's edge at the same x.
INSTANTIATE_TEST_SUITE_P(
    Destinations, NavOffMeshTest,
    ::testing::Values(OffMeshCase{"beyond the edge", {-40, 0, 0}, {-14.6f, 0, 0}, 0.3f},
                      OffMeshCase{"high above", {-3, 25, -3}, {-3, 0, -3}, 0.3f},
                      // Nearer to the building's +z side (2 + 0.4 radius away) than to its -x side.
                      OffMeshCase{"inside a building", {8, 0, 0.3f}, {8, 0, 2.5f}, 0.4f},
                      OffMeshCase{"on an unreachable island", {0, 0, 40}, {0, 0, 14.6f}, 0.5f}),
    [](const auto& _info) { return nav::CaseName(_info.param.name); });

TEST_F(NavAgentTest, StopHaltsAtOnceAndResumeGoesOn) {
    Field();
    NavAgent& a = nav::Agent(*scene, {-10, 0, 0}, 5.0f);
    a.SetDestination({10, 0, 0});
    Step(1.0f);
    a.Stop();
    EXPECT_TRUE(a.IsStopped());
    Vec3 at = Pos(a);
    Frames(1);
    EXPECT_LT(DistanceXZ(Pos(a), at), 1e-4f);
    EXPECT_LT(a.Velocity().Length(), 1e-4f);
    Step(1.0f);
    EXPECT_LT(DistanceXZ(Pos(a), at), 1e-4f);
    EXPECT_EQ(a.Destination(), (Vec3{10, 0, 0}));
    // Standing still because of Stop is not arrival: destination and remaining distance are kept
    // for Resume.
    EXPECT_FALSE(a.HasArrived());
    EXPECT_NEAR(a.RemainingDistance(), 10.0f - at.x, 0.05f);

    // A new destination while stopped is planned but not walked.
    a.SetDestination({10, 0, 5});
    Step(0.5f);
    // The search runs although the agent is stopped, so Resume can set off on a finished path.
    EXPECT_FALSE(a.PathPending());
    EXPECT_LT(DistanceXZ(Pos(a), at), 1e-4f);

    a.Resume();
    EXPECT_FALSE(a.IsStopped());
    ASSERT_TRUE(RunUntil([&] { return a.HasArrived(); }, 10.0f));
    EXPECT_LT(DistanceXZ(Pos(a), {10, 0, 5}), 0.05f);
}

class NavSpeedTest : public NavAgentTest, public ::testing::WithParamInterface<float> {};

TEST_P(NavSpeedTest, SetSpeedOnAnAgentCreatedThisFrameBeforeItsStartUp) {
    Field();
    // As a panel hires a worker: created and set up within one frame.
    GameObject& o = scene->CreateObject("Worker");
    o.GetTransform().SetPosition({-12, 0, -5});
    NavAgent& a = o.AddComponent<NavAgent>();
    // Speed and destination are set before any frame has run, so start-up must keep them and not
    // put defaults in their place.
    a.SetSpeed(GetParam());
    a.SetDestination({12, 0, -5});
    EXPECT_EQ(a.Speed(), GetParam());
    Step(1.0f);  // up to speed
    float x0 = Pos(a).x;
    Step(1.0f);
    // In one second at full speed the distance equals the speed. The way is 24 long and the
    // fastest case covers at most 14 in both seconds, so braking at the goal does not disturb the
    // measure.
    EXPECT_NEAR(Pos(a).x - x0, GetParam(), 0.05f * GetParam());
}

INSTANTIATE_TEST_SUITE_P(Speeds, NavSpeedTest, ::testing::Values(2.0f, 5.5f, 7.0f));

TEST_F(NavAgentTest, SpeedChangesWhileWalking) {
    Field();
    NavAgent& a = nav::Agent(*scene, {-12, 0, 0}, 2.0f);
    a.SetDestination({12, 0, 0});
    Step(1.0f);
    a.SetSpeed(6.0f);
    // Half a second to gain speed before measuring; the goal is still far enough away that the
    // agent does not brake.
    Step(0.5f);
    float x0 = Pos(a).x;
    Step(1.0f);
    EXPECT_NEAR(Pos(a).x - x0, 6.0f, 0.3f);
}

TEST_F(NavAgentTest, AnAgentWaitsForTheMeshThenWalks) {
    nav::Ground(*scene, {0, 0, 0}, {30, 0, 30});
    // The surface exists but is not built yet, so the request below has no mesh to search and must
    // stay pending instead of failing.
    NavMeshSurface& s = nav::Surface(*scene);
    NavAgent& a = nav::Agent(*scene, {-5, 0, 0});
    a.SetDestination({5, 0, 0});
    Step(0.5f);
    EXPECT_TRUE(a.PathPending()) << "no mesh yet";
    EXPECT_NEAR(Pos(a).x, -5.0f, 1e-4f);
    ASSERT_TRUE(s.BuildNavMesh());
    Frames(1);
    EXPECT_FALSE(a.PathPending());
    ASSERT_TRUE(RunUntil([&] { return a.HasArrived(); }, 5.0f));
    EXPECT_LT(DistanceXZ(Pos(a), {5, 0, 0}), 0.05f);
}

TEST_F(NavAgentTest, ARemovedAgentLeavesTheOthersWalking) {
    Field();
    NavAgent& gone = nav::Agent(*scene, {-10, 0, -2}, 5.0f, "Gone");
    NavAgent& stays = nav::Agent(*scene, {-10, 0, 2}, 5.0f, "Stays");
    gone.SetDestination({10, 0, -2});
    stays.SetDestination({10, 0, 2});
    Step(0.5f);
    // The reference to the removed agent is not used past this line. The other agent must keep its
    // own path and walk on.
    scene->Remove(gone.Owner());
    ASSERT_TRUE(RunUntil([&] { return stays.HasArrived(); }, 8.0f));
    EXPECT_LT(DistanceXZ(Pos(stays), {10, 0, 2}), 0.05f);
}

TEST_F(NavAgentTest, AnAgentMovedByTheGameWalksOnFromThere) {
    Field();
    NavAgent& a = nav::Agent(*scene, {-10, 0, 0}, 5.0f);
    a.SetDestination({10, 0, 0});
    Step(0.5f);
    a.GetTransform().SetPosition({0, 0, 10});
    Frames(1);
    // The agent takes over the new position instead of pulling the object back to its old one; the
    // 0.2 leaves room for the step it walks in that frame.
    EXPECT_LT(DistanceXZ(Pos(a), {0, 0, 10}), 0.2f);
    ASSERT_TRUE(RunUntil([&] { return a.HasArrived(); }, 8.0f));
    EXPECT_LT(DistanceXZ(Pos(a), {10, 0, 0}), 0.05f);
}

TEST_F(NavAgentTest, AnInactiveAgentWaitsAndGoesOnWhenActiveAgain) {
    Field();
    NavAgent& a = nav::Agent(*scene, {-10, 0, 0}, 5.0f);
    a.SetDestination({10, 0, 0});
    Step(0.5f);
    a.Owner().SetActive(false);
    Vec3 at = Pos(a);
    Step(1.0f);
    EXPECT_LT(DistanceXZ(Pos(a), at), 1e-4f);
    // No new destination is given, so arriving shows that the old one outlived the inactive time.
    a.Owner().SetActive(true);
    ASSERT_TRUE(RunUntil([&] { return a.HasArrived(); }, 8.0f));
    EXPECT_LT(DistanceXZ(Pos(a), {10, 0, 0}), 0.05f);
}

TEST_F(NavAgentTest, ACrowdLargerThanItsFirstCapacityAllArrive) {
    nav::Ground(*scene, {0, 0, 0}, {60, 0, 60});
    ASSERT_TRUE(nav::Surface(*scene).BuildNavMesh());
    std::vector<NavAgent*> agents;
    for (int i = 0; i < 80; ++i) {
        // Nineteen agents to a row, x from -27 to 27 in steps of 3, with rows 6 apart. Each goal
        // lies 3 ahead, halfway to the next row, so no goal falls on another agent's start. Eighty
        // agents fill four rows and four places of a fifth.
        float x = -27.0f + 3.0f * static_cast<float>(i % 19);
        float z = -27.0f + 6.0f * static_cast<float>(i / 19);
        NavAgent& a = nav::Agent(*scene, {x, 0, z}, 5.0f, std::to_string(i));
        a.SetStoppingDistance(0.1f);
        a.SetDestination({x, 0, z + 3.0f});
        agents.push_back(&a);
    }
    auto all = [&] {
        for (NavAgent* a : agents)
            if (!a->HasArrived()) return false;
        return true;
    };
    ASSERT_TRUE(RunUntil(all, 5.0f));
}

TEST_F(NavAgentTest, ABuildingPlacedInTheWayIsWalkedAroundAndNeverEntered) {
    Field();
    NavAgent& a = nav::Agent(*scene, {-12, 0, 0}, 5.0f);
    a.SetDestination({12, 0, 0});
    Step(0.5f);
    // Placed ahead of the agent while it walks; carved at the next refresh.
    nav::Building(*scene, {0, 0, 0}, {4, 3, 8});
    // Called by hand so that the new building is cut out of the mesh now, before the agent walks
    // any further.
    World(*scene).Refresh();
    float widest = 0.0f;
    bool entered = false;
    ASSERT_TRUE(RunUntil([&] { return a.HasArrived(); }, 10.0f, [&] {
        widest = std::max(widest, std::fabs(Pos(a).z));
        // The footprint is given by its centre and half its size: a 4 by 8 building has the half
        // sizes 2 and 4. For the same reason the path must swing out beyond z = 4 to get past.
        entered = entered || nav::InsideFootprint(Pos(a), {0, 0, 0}, {2, 0, 4});
    }));
    EXPECT_FALSE(entered);
    EXPECT_GT(widest, 4.0f) << "the path bends around the building";
    EXPECT_LT(DistanceXZ(Pos(a), {12, 0, 0}), 0.05f);
}

TEST_F(NavAgentTest, ABuildingPlacedOnAnAgentPushesItOutAndItArrives) {
    Field();
    NavAgent& a = nav::Agent(*scene, {-10, 0, 0}, 5.0f);
    a.SetDestination({10, 0, 0});
    Step(1.0f);
    Vec3 at = Pos(a);
    // Centred on the agent, so the ground under it vanishes from the mesh and the nearest wall is
    // 3 away. It must be brought back onto the mesh before it can go on to its goal.
    nav::Building(*scene, at, {6, 3, 6});
    World(*scene).Refresh();
    ASSERT_TRUE(RunUntil([&] { return a.HasArrived(); }, 10.0f));
    EXPECT_LT(DistanceXZ(Pos(a), {10, 0, 0}), 0.05f);
}

TEST_F(NavAgentTest, AGoalCoveredByANewBuildingMovesToItsEdge) {
    Field();
    NavAgent& a = nav::Agent(*scene, {-10, 0, 0}, 5.0f);
    a.SetDestination({10, 0, 0});
    Step(0.5f);
    nav::Building(*scene, {10, 0, 0}, {4, 3, 4});
    World(*scene).Refresh();
    // Arrival now means reaching the end of the changed path, since the asked point lies under the
    // building.
    ASSERT_TRUE(RunUntil([&] { return a.HasArrived(); }, 10.0f));
    EXPECT_FALSE(nav::InsideFootprint(Pos(a), {10, 0, 0}, {2, 0, 2}));
    // The building's side is 2 from the goal and the agent keeps 0.4 off it, so it should stop
    // about 2.4 away.
    EXPECT_LT(DistanceXZ(Pos(a), {10, 0, 0}), 3.0f);
}

}  // namespace
}  // namespace orchard::test
