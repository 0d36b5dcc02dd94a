/*
 * Checks when the walkable mesh gets built and refreshed, and what the result means for walkers.
 * The baker builds the mesh once at start-up; after that, each UpdateNavmesh call leads to its own
 * refresh a tenth of a second later, counted apart from full builds. The timing tests read those
 * two counters from the scene's World, the placement tests drop a stall obstacle at the origin and
 * look at the mesh or walk an agent past it, and the last test probes the built-in farm for
 * walkable ground inside solids.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/core/navmesh_baker.h"
#include "platform/data/builtin_scene.h"
#include "platform/data/scene_loader.h"
#include "platform/physics/collider.h"
#include "platform/scene/game_object.h"
#include "platform/navigation/nav_test_scene.h"
#include "support/scene_fixture.h"

namespace orchard::test {
namespace {

using nav::World;

constexpr float kDt = 1.0f / 60.0f;

class NavmeshBakerTest : public SceneFixture {
protected:
    // The farm's ground, a surface and the baker pointing at it, started.
    NavmeshBaker& Farm() {
        nav::Ground(*scene, {0, 0, 0}, {40, 0, 40});
        NavMeshSurface& surface = nav::Surface(*scene);
        GameObject& o = scene->CreateObject("NavmeshBaker");
        NavmeshBaker& baker = o.AddComponent<NavmeshBaker>();
        // The surface is set before Start because the build happens during start-up.
        baker.surface = surface;
        Start();
        return baker;
    }
    // A building template carrying its obstacle, as the build zones copy it.
    GameObject& StallTemplate() {
        GameObject& t = scene->CreateTemplate("Stall");
        NavObstacle& o = t.AddComponent<NavObstacle>();
        o.size = {4, 3, 10};
        // Half of the height 3, so the box stands on the ground from y 0 to 3; its footprint is 4
        // by 10 around the object.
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
    EXPECT_FALSE(baker.surface);
    // The baker has to exist before this call, since its start-up is what triggers the build
    // checked next.
    Start();
    EXPECT_EQ(World(*scene).BuildCount(), 1);
}

TEST_F(NavmeshBakerTest, ARequestRefreshesOneTenthOfASecondLater) {
    NavmeshBaker& baker = Farm();
    Frames(3);
    baker.UpdateNavmesh();
    // With 0.1 s as 6 frames, this stops after 4 with nothing refreshed; the next 2 frames reach
    // the due time. The full second afterwards shows that one request does not repeat.
    Step(0.1f - 2 * kDt);
    EXPECT_EQ(World(*scene).RefreshCount(), 0);
    Step(2 * kDt);
    EXPECT_EQ(World(*scene).RefreshCount(), 1);
    Step(1.0f);
    EXPECT_EQ(World(*scene).RefreshCount(), 1);
    EXPECT_EQ(World(*scene).BuildCount(), 1) << "a refresh is not a full build";
}

// Request times must be in ascending order, because the loop walks the list once with a single
// index.
struct RequestCase {
    std::vector<float> at;  // seconds from the first request
};

class NavmeshRequestTest : public NavmeshBakerTest, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(NavmeshRequestTest, RequestsAreNotMerged) {
    NavmeshBaker& baker = Farm();
    const std::vector<float>& at = GetParam().at;
    double start = scene->GetTime().time;
    size_t next = 0;
    for (int f = 0; f < 120; ++f) {
        // A loop rather than a single check, so that {0, 0} makes both requests in the same frame.
        // The 1e-6 absorbs rounding in the summed frame times, which could otherwise push a
        // request one frame late.
        while (next < at.size() && scene->GetTime().time - start + 1e-6 >= at[next]) {
            baker.UpdateNavmesh();
            ++next;
        }
        Frames(1);
    }
    // One refresh per request even when they overlap: {0, 0.05, 0.09} lies wholly within the first
    // tenth and still gives 3.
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
    // Now about 0.117 s after the first request, due at 0.1, and before the second one's due time
    // of 0.15. The next step reaches about 0.167 s and passes that too.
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
    // Long enough for the delayed refresh, so the destination is set on a mesh that already has
    // the hole.
    Step(0.2f);
    ASSERT_TRUE(World(*scene).IsUpToDate());
    worker.SetDestination({12, 0, 0});
    Frames(1);
    ASSERT_FALSE(worker.PathPending());
    // The straight way from x -12 to 12 is 24. Round the bare corners at x ±2, z 5 it is 11.18 + 4
    // + 11.18 = 26.36, so a bent path exceeds 26.
    EXPECT_GT(worker.RemainingDistance(), 24.0f + 2.0f) << "the path bends";

    float widest = 0.0f;
    bool entered = false;
    for (int f = 0; f < 600 && !worker.HasArrived(); ++f) {
        Frames(1);
        Vec3 p = worker.GetTransform().Position();
        widest = std::max(widest, std::fabs(p.z));
        // Half of the template's 4 by 10 footprint. Every frame is tested, since the end position
        // alone would not reveal a walk through the stall.
        entered = entered || nav::InsideFootprint(p, built.GetTransform().Position(), {2, 0, 5});
    }
    EXPECT_TRUE(worker.HasArrived());
    EXPECT_FALSE(entered) << "the worker never crosses the building";
    EXPECT_GT(widest, 5.0f);
    EXPECT_LE(nav::DistanceXZ(worker.GetTransform().Position(), {12, 0, 0}), 0.2f + 1e-3f);
}

TEST_F(NavmeshBakerTest, WithoutTheRequestTheNewBuildingIsNotCarved) {
    Farm();
    GameObject& stall = StallTemplate();
    scene->Instantiate(stall, {0, 0, 0}, Quat::Identity());
    Step(0.5f);
    Vec3 hit;
    // The origin is the middle of the stall's footprint and is still walkable: placing an obstacle
    // does not change the mesh by itself.
    EXPECT_TRUE(World(*scene).SamplePosition({0, 0, 0}, 0.05f, hit));
}


// What the vehicle bumps into is carved for walkers too: in the built-in farm
// no walkable polygon lies inside a tree trunk or any other solid.
TEST(NavmeshFarmSolidsTest, NoWalkablePolygonLiesInsideATrunkOrASolidProp) {
    SceneLoadResult loaded = LoadBuiltinScene();
    ASSERT_TRUE(loaded.Ok());
    Scene& s = *loaded.scene;
    for (int f = 0; f < 3; ++f) s.Frame(kDt);
    ASSERT_EQ(World(s).BuildCount(), 1);
    const int solid = s.LayerIndex("Solid");
    ASSERT_GE(solid, 0);
    auto walkable = [&](const Vec3& _p) {
        Vec3 hit;
        // The sample must be hit almost in place; a nearby edge point further off than 0.05 does
        // not count as walkable here.
        return World(s).SamplePosition(_p, 0.05f, hit) && nav::DistanceXZ(hit, _p) < 0.05f;
    };
    int trunks = 0, props = 0;
    for (GameObject* o : s.Objects()) {
        if (!o->IsAlive() || !o->ActiveInHierarchy() || o->Layer() != solid) continue;
        const Transform& t = o->GetTransform();
        if (const CylinderCollider* c = o->GetComponent<CylinderCollider>()) {
            ++trunks;
            const Vec3 centre = t.TransformPoint(c->Center());
            // The radius is scaled by x alone, which takes trunks to be scaled evenly in x and z.
            const float r = c->radius * t.LossyScale().x;
            for (int i = 0; i < 8; ++i) {
                const float a = float(i) * 3.14159265f / 4.0f;
                // The centre, halfway out and just inside the bark, in eight directions 45 degrees
                // apart.
                for (float k : {0.0f, 0.5f, 0.95f})
                    EXPECT_FALSE(walkable({centre.x + std::cos(a) * r * k, 0, centre.z + std::sin(a) * r * k}))
                        << o->Path() << " at " << k << " of its radius";
            }
        } else if (const BoxCollider* b = o->GetComponent<BoxCollider>()) {
            ++props;
            // The box centre is dropped to y 0, the height of the ground, or the probe would miss
            // the mesh for being too high.
            EXPECT_FALSE(walkable(t.TransformPoint(b->Center()).Scaled({1, 0, 1}))) << o->Path();
        }
    }
    // These floors keep the test from passing because the loop found next to nothing to probe.
    EXPECT_GT(trunks, 50);
    EXPECT_GT(props, 10);
    // The open farm between them stays walkable.
    EXPECT_TRUE(walkable({0, 0, 0}));
    EXPECT_TRUE(walkable({-20, 0, 15}));
}

}  // namespace
}  // namespace orchard::test
