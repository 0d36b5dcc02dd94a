/*
 * Checks that the walkable mesh is built once at start-up, and that later changes to the scene
 * reach it through a requested refresh, a tenth of a second after the request. The fixtures lay
 * out ground, surface and baker, and the tests then step time and read the build and refresh
 * counters or probe the mesh at chosen points. Scenery meant for the first build is made before
 * Farm, which starts the scene; anything added afterwards needs UpdateNavmesh. The last group
 * covers plain colliders on the solid layer, which are carved without an obstacle component.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/core/navmesh_baker.h"
#include "platform/physics/collider.h"
#include "platform/navigation/nav_test_scene.h"
#include "support/scene_fixture.h"

namespace orchard::test {
namespace {

using nav::World;

// One frame at 60 frames a second, used as the margin around the expected moment of a refresh.
constexpr float kDt = 1.0f / 60.0f;

class NavmeshBakerTest : public SceneFixture {
protected:
    // The farm's ground, a surface and the baker pointing at it, started.
    NavmeshBaker& Farm() {
        // Ground and surface have to exist before Start, because the baker builds the mesh from
        // them at start-up.
        nav::Ground(*scene, {0, 0, 0}, {40, 0, 40});
        NavMeshSurface& surface = nav::Surface(*scene);
        GameObject& o = scene->CreateObject("NavmeshBaker");
        NavmeshBaker& baker = o.AddComponent<NavmeshBaker>();
        baker.surface = surface;
        Start();
        return baker;
    }
    // A building template carrying its obstacle, as the build zones copy it.
    GameObject& StallTemplate() {
        GameObject& t = scene->CreateTemplate("Stall");
        NavObstacle& o = t.AddComponent<NavObstacle>();
        // Centred at half its height, the obstacle stands on the ground and covers 2 units to
        // either side in x and 5 in z.
        o.size = {4, 3, 10};
        o.center = {0, 1.5f, 0};
        return t;
    }
};

TEST_F(NavmeshBakerTest, StartUpBuildsTheMesh) {
    Farm();
    EXPECT_EQ(World(*scene).BuildCount(), 1);
    Vec3 hit;
    EXPECT_TRUE(World(*scene).SamplePosition({5, 0, 5}, 0.1f, hit));
}

TEST_F(NavmeshBakerTest, InstanceReachesTheScenesBaker) {
    NavmeshBaker& baker = Farm();
    EXPECT_EQ(&NavmeshBaker::Instance(*scene), &baker);
}

TEST_F(NavmeshBakerTest, ABakerWithoutASurfaceUsesTheScenesSurface) {
    nav::Ground(*scene, {0, 0, 0}, {40, 0, 40});
    nav::Surface(*scene);
    NavmeshBaker& baker = NavmeshBaker::Instance(*scene);  // made on demand, default fields
    // The field is still empty here, so the single build after Start shows that the baker found
    // the surface without it.
    EXPECT_FALSE(baker.surface);
    Start();
    EXPECT_EQ(World(*scene).BuildCount(), 1);
}

TEST_F(NavmeshBakerTest, ARequestRefreshesOneTenthOfASecondLater) {
    NavmeshBaker& baker = Farm();
    Frames(3);
    baker.UpdateNavmesh();
    // Two frames short of the delay nothing may have happened; two frames later the refresh is
    // due. The margin absorbs the rounding of the delay to whole frames.
    Step(0.1f - 2 * kDt);
    EXPECT_EQ(World(*scene).RefreshCount(), 0);
    Step(2 * kDt);
    EXPECT_EQ(World(*scene).RefreshCount(), 1);
    // A further second without a request shows that one request gives one refresh and doesn't
    // repeat.
    Step(1.0f);
    EXPECT_EQ(World(*scene).RefreshCount(), 1);
    EXPECT_EQ(World(*scene).BuildCount(), 1) << "a refresh is not a full build";
}

struct RequestCase {
    std::vector<float> at;  // seconds from the first request
};

// Runs the farm fixture once for each list of request times.
class NavmeshRequestTest : public NavmeshBakerTest, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(NavmeshRequestTest, RequestsAreNotMerged) {
    NavmeshBaker& baker = Farm();
    const std::vector<float>& at = GetParam().at;
    double start = scene->GetTime().time;
    size_t next = 0;
    // 120 frames are 2 s, well past the latest refresh, due at 0.5 + 0.1 s.
    for (int f = 0; f < 120; ++f) {
        // A loop, not a single test, so that the times {0, 0} make two requests in the same frame.
        // The small tolerance keeps a request at 0.05 s in the third frame despite rounding in the
        // summed time.
        while (next < at.size() && scene->GetTime().time - start + 1e-6 >= at[next]) {
            baker.UpdateNavmesh();
            ++next;
        }
        Frames(1);
    }
    EXPECT_EQ(World(*scene).RefreshCount(), static_cast<int>(at.size()));
}

INSTANTIATE_TEST_SUITE_P(Requests, NavmeshRequestTest,
                         ::testing::Values(RequestCase{{0.0f}}, RequestCase{{0.0f, 0.0f}},
                                           RequestCase{{0.0f, 0.05f}}, RequestCase{{0.0f, 0.05f, 0.09f}},
                                           RequestCase{{0.0f, 0.5f}}));

TEST_F(NavmeshBakerTest, TwoRequestsWithinATenthGiveTwoRefreshesAtTheirOwnTimes) {
    NavmeshBaker& baker = Farm();
    baker.UpdateNavmesh();
    Step(0.05f);
    baker.UpdateNavmesh();
    // Now at about 0.117 s: the first request was due at 0.1, the second, made at 0.05, is due at
    // 0.15. A second request that restarted the delay would leave the count at 0 here.
    Step(0.05f + kDt);
    EXPECT_EQ(World(*scene).RefreshCount(), 1);
    Step(0.05f);
    EXPECT_EQ(World(*scene).RefreshCount(), 2);
}

TEST_F(NavmeshBakerTest, AWorkerWalksAroundABuildingPlacedAtRunTime) {
    NavmeshBaker& baker = Farm();
    GameObject& stall = StallTemplate();
    NavAgent& worker = nav::Agent(*scene, {-12, 0, 0}, 5.5f, "Worker");
    worker.SetStoppingDistance(0.2f);
    Frames(1);

    // Built between the worker and its target, then the mesh refresh is asked for.
    GameObject& built = scene->Instantiate(stall, {0, 0, 0}, Quat::Identity());
    baker.UpdateNavmesh();
    // Longer than the refresh delay. The destination is set after this, so that the path is
    // planned on the mesh with the building already cut out.
    Step(0.2f);
    ASSERT_TRUE(World(*scene).IsUpToDate());
    worker.SetDestination({12, 0, 0});
    Frames(1);
    ASSERT_FALSE(worker.PathPending());
    // The straight way is 24. Even touching the corners at x = -2 and 2, z = 5, the way round is
    // 11.18 + 4 + 11.18 = 26.36, so more than 26 means a real detour.
    EXPECT_GT(worker.RemainingDistance(), 24.0f + 2.0f) << "the path bends";

    float widest = 0.0f;
    bool entered = false;
    // The frame limit ends the loop if the worker gets stuck; the arrival check below then fails.
    for (int f = 0; f < 600 && !worker.HasArrived(); ++f) {
        Frames(1);
        Vec3 p = worker.GetTransform().Position();
        widest = std::max(widest, std::fabs(p.z));
        entered = entered || nav::InsideFootprint(p, built.GetTransform().Position(), {2, 0, 5});
    }
    EXPECT_TRUE(worker.HasArrived());
    EXPECT_FALSE(entered) << "the worker never crosses the building";
    // The building reaches 5 units out in z, so a worker passing round it must have gone further
    // than that.
    EXPECT_GT(widest, 5.0f);
    EXPECT_LE(nav::DistanceXZ(worker.GetTransform().Position(), {12, 0, 0}), 0.2f + 1e-3f);
}

TEST_F(NavmeshBakerTest, WithoutTheRequestTheNewBuildingIsNotCarved) {
    Farm();
    GameObject& stall = StallTemplate();
    scene->Instantiate(stall, {0, 0, 0}, Quat::Identity());
    // The refresh delay passes several times over, yet the middle of the building is still on the
    // mesh: placing an obstacle doesn't start a refresh by itself.
    Step(0.5f);
    Vec3 hit;
    EXPECT_TRUE(World(*scene).SamplePosition({0, 0, 0}, 0.05f, hit));
}


// What the vehicle bumps into is carved for walkers too: trunks and props on
// the solid layer, with no obstacle of their own in the scene data.
class NavmeshSolidsTest : public NavmeshBakerTest {
protected:
    // Sets the layer names before any object looks up the index of "Solid".
    NavmeshSolidsTest() { scene->MutableSettings().layers = {"Default", "Location", "Solid"}; }
    GameObject& Trunk(const Vec3& _at, float _radius, float _scale = 1.0f) {
        GameObject& t = scene->CreateObject("Trunk");
        t.SetLayer(scene->LayerIndex("Solid"));
        t.GetTransform().SetPosition(_at);
        // The scale acts on the collider as well, so the radius to be carved is _radius * _scale.
        t.GetTransform().SetLocalScale(Vec3(_scale, _scale, _scale));
        CylinderCollider& c = t.AddComponent<CylinderCollider>();
        c.radius = _radius;
        c.height = 3.0f;
        c.SetCenter({0, 1.5f, 0});
        return t;
    }
    // Whether a walkable polygon lies within 0.05 of _p (on the ground).
    bool Walkable(const Vec3& _p) {
        Vec3 hit;
        return World(*scene).SamplePosition(_p, 0.05f, hit) && nav::DistanceXZ(hit, _p) < 0.05f;
    }
};

TEST_F(NavmeshSolidsTest, NoWalkablePolygonLiesInsideATrunk) {
    // Both trunks are placed before Farm, so the build at start-up already has to carve them.
    Trunk({5, 0, 5}, 0.55f, 1.1f);  // radius 0.6 once scaled
    Trunk({-8, 0, 3}, 0.5f);
    Farm();
    for (const Vec3 centre : {Vec3(5, 0, 5), Vec3(-8, 0, 3)}) {
        for (int i = 0; i < 16; ++i) {
            const float a = float(i) * 3.14159265f / 8.0f;
            // The 0.5 ring lies on the very rim of the second trunk, and Walkable looks 0.05
            // around each point, so the mesh has to end slightly outside the trunk.
            for (float r : {0.0f, 0.25f, 0.5f})
                EXPECT_FALSE(Walkable(centre + Vec3(std::cos(a) * r, 0, std::sin(a) * r)))
                    << "walkable at " << r << " from the trunk at " << centre.x << ", " << centre.z;
        }
        EXPECT_TRUE(Walkable(centre + Vec3(2.5f, 0, 0))) << "the ground beside the trunk stays walkable";
    }
}

TEST_F(NavmeshSolidsTest, OnlyTheSolidLayerIsCarvedAndABoxKeepsItsTurn) {
    GameObject& crate = scene->CreateObject("Crate");  // on "Default": walkers go through it as before
    crate.GetTransform().SetPosition({-5, 0, -5});
    crate.AddComponent<BoxCollider>().size = {2, 2, 2};
    GameObject& fence = scene->CreateObject("Fence");
    fence.SetLayer(scene->LayerIndex("Solid"));
    fence.GetTransform().SetPosition({6, 0, -6});
    // The turned rail runs along (1, 0, -1) and reaches 3 units from its middle. The first probe
    // is 2.83 along it, so it is inside; an unturned rail would miss it. An upright box around the
    // turned rail would reach (3 + 0.2) * 0.707 = 2.26 in x and z and wrongly swallow the second
    // probe, at 2 and 2.
    fence.GetTransform().SetRotation(Quat::AngleAxis(45, Vec3::Up()));
    BoxCollider& rail = fence.AddComponent<BoxCollider>();
    rail.size = {6, 2, 0.4f};
    rail.SetCenter({0, 1, 0});
    Farm();
    EXPECT_TRUE(Walkable({-5, 0, -5}));
    EXPECT_FALSE(Walkable({6, 0, -6}));
    EXPECT_FALSE(Walkable({6 + 2.0f, 0, -6 - 2.0f}));  // along the turned rail
    EXPECT_TRUE(Walkable({6 + 2.0f, 0, -6 + 2.0f}));   // across it, clear of the rail
}

TEST_F(NavmeshSolidsTest, ASolidBuiltLaterIsCarvedAtTheRefresh) {
    NavmeshBaker& baker = Farm();
    GameObject& stall = scene->CreateTemplate("Stall");
    // The solid part sits under the template and has a collider but no obstacle, so the copy must
    // be carved for its layer alone.
    GameObject& counter = scene->CreateObject("Solid", &stall);
    counter.SetLayer(scene->LayerIndex("Solid"));
    BoxCollider& box = counter.AddComponent<BoxCollider>();
    box.size = {6, 3, 2};
    box.SetCenter({0, 1.5f, 0});
    scene->Instantiate(stall, {0, 0, 0}, Quat::Identity());
    Step(0.5f);
    EXPECT_TRUE(Walkable({0, 0, 0})) << "not before the refresh is asked for";
    baker.UpdateNavmesh();
    Step(0.5f);
    ASSERT_TRUE(World(*scene).IsUpToDate());
    EXPECT_FALSE(Walkable({0, 0, 0}));
    // Near the end of the box, which reaches 3 units in x, so the carving follows its size and not
    // just its middle.
    EXPECT_FALSE(Walkable({2.5f, 0, 0}));
}

}  // namespace
}  // namespace orchard::test
