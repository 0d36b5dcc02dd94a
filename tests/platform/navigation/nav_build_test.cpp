/*
 * Checks which points of small scenes made in code are walkable after a full navigation build and
 * after a later refresh. A test adds ground and obstacles, calls BuildNavMesh on a surface
 * component, then questions the scene's NavigationWorld through point samples, path lengths and
 * running counters. Tests that refresh a changed scene run frames until IsUpToDate holds, because
 * the tile work is spread over frames, while a full build has its result ready on return. The
 * counters tell a refresh from a full build and show how many tiles were redone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/navigation/nav_test_scene.h"
#include "support/scene_fixture.h"

namespace orchard::test {
namespace {

using nav::World;

class NavBuildTest : public SceneFixture {
protected:
    // Walkable: the mesh has a polygon within a hair of the point.
    bool Walkable(const Vec3& _p) {
        Vec3 hit;
        return World(*scene).SamplePosition(_p, 0.05f, hit);
    }
    // Frames until the refresh work is done; false when it never ends.
    bool FinishRefresh(int _maxFrames = 200) {
        // IsUpToDate is asked before each frame, so finished work costs no frame, and the cap
        // keeps a refresh that never ends from hanging the test.
        for (int i = 0; i < _maxFrames && !World(*scene).IsUpToDate(); ++i) Frames(1);
        return World(*scene).IsUpToDate();
    }
};

TEST_F(NavBuildTest, GroundBecomesWalkableAtItsHeight) {
    // Spans x from -5 to 15 and z from -5 to 5 at height 2, so a build that ignored the object's
    // position would fail the checks below.
    nav::Ground(*scene, {5, 2, 0}, {20, 0, 10});
    ASSERT_TRUE(nav::Surface(*scene).BuildNavMesh());
    Vec3 hit;
    ASSERT_TRUE(World(*scene).SamplePosition({8, 2, 3}, 0.5f, hit));
    EXPECT_NEAR(hit.y, 2.0f, 0.02f);
    EXPECT_FALSE(World(*scene).SamplePosition({40, 2, 0}, 0.5f, hit));
    // The ground ends at z = 5 and the mesh about 0.4 before it, near 4.6. The point at 4.9 is
    // thus some 0.3 outside, more than the 0.05 that Walkable searches.
    EXPECT_FALSE(Walkable({5, 2, 4.9f})) << "the edge keeps an agent radius away";
    EXPECT_NEAR(World(*scene).PathLength({-3, 2, -2}, {13, 2, -2}), 16.0f, 0.05f);
    EXPECT_EQ(World(*scene).BuildCount(), 1);
}

TEST_F(NavBuildTest, TiltedBoxGroundIsWalkableOnTopOnly) {
    GameObject& g = nav::Ground(*scene, {0, 0, 0}, {20, 0, 20});
    g.GetComponent<NavSource>()->size = {20, 1, 20};  // a slab whose top is at y = 0.5
    ASSERT_TRUE(nav::Surface(*scene).BuildNavMesh());
    Vec3 hit;
    ASSERT_TRUE(World(*scene).SamplePosition({0, 0.5f, 0}, 0.3f, hit));
    EXPECT_NEAR(hit.y, 0.5f, 0.11f);
    // A search of 0.3 around y = -0.5 ends at -0.2, so it cannot reach the top face and could only
    // find a mesh on the underside.
    EXPECT_FALSE(World(*scene).SamplePosition({0, -0.5f, 0}, 0.3f, hit)) << "the underside is not walkable";
}

struct ShapeCase {
    const char* name;
    NavObstacleShape shape;
    Vec3 size;        // BOX size; CYLINDER (diameter, height, -)
    float yaw;        // degrees about y
    float scale;      // uniform object scale
    float lift;       // base height above the ground
    Vec3 blocked;     // a point the volume covers
    Vec3 free;        // a point it leaves walkable
};

class NavObstacleShapeTest : public NavBuildTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(NavObstacleShapeTest, CarvesItsFootprint) {
    const ShapeCase& c = GetParam();
    nav::Ground(*scene, {0, 0, 0}, {30, 0, 30});
    GameObject& b = nav::Building(*scene, {0, c.lift, 0}, c.size, c.yaw);
    // Building() has set size and centre in local units and the scale multiplies them: the scaled
    // case's size of 2 becomes 4 in the world.
    b.GetTransform().SetLocalScale(Vec3::One() * c.scale);
    NavObstacle& o = *b.GetComponent<NavObstacle>();
    // Building() fills only size and center, so shape, radius and height are set here for each
    // case, with size.x read as a diameter.
    o.shape = c.shape;
    o.radius = c.size.x * 0.5f;
    o.height = c.size.y;
    ASSERT_TRUE(nav::Surface(*scene).BuildNavMesh());
    EXPECT_FALSE(Walkable(c.blocked)) << c.name;
    EXPECT_TRUE(Walkable(c.free)) << c.name;
    // Far from the obstacle but inside the ground's edge at 15, so carving that spreads too wide
    // fails here.
    EXPECT_TRUE(Walkable({0, 0, 13})) << c.name;
}

// The points sit close enough to tell shapes apart. The cylinder has radius 2, or 2.4 with the
// agent: (1.6, 1.6) is 2.26 from its axis and blocked, (2.1, 2.1) is 2.97 away and free, though a
// 4 x 4 box would block it. The scaled box reaches 2 + 0.4 = 2.4, so 2.2 is blocked; without the
// scale it would end at 1.4.
INSTANTIATE_TEST_SUITE_P(
    Shapes, NavObstacleShapeTest,
    ::testing::Values(
        // Beyond the box but within the agent radius (0.4) it is still blocked.
        ShapeCase{"box", NavObstacleShape::BOX, {4, 3, 4}, 0, 1, 0, {2.2f, 0, 0}, {3.0f, 0, 0}},
        // A long box turned 45 degrees: its far end lies along x = z, not along x.
        ShapeCase{"turned box", NavObstacleShape::BOX, {1, 3, 10}, 45, 1, 0, {3, 0, 3}, {3, 0, -3}},
        ShapeCase{"turned box other way", NavObstacleShape::BOX, {1, 3, 10}, -45, 1, 0, {3, 0, -3}, {3, 0, 3}},
        ShapeCase{"cylinder", NavObstacleShape::CYLINDER, {4, 2, 4}, 0, 1, 0, {1.6f, 0, 1.6f}, {2.1f, 0, 2.1f}},
        ShapeCase{"scaled box", NavObstacleShape::BOX, {2, 2, 2}, 0, 2, 0, {2.2f, 0, 0}, {3.0f, 0, 0}},
        // Lifted as a building is during its bounce: still blocks the ground.
        ShapeCase{"lifted box", NavObstacleShape::BOX, {4, 3, 4}, 0, 1, 0.6f, {0, 0, 0}, {3.0f, 0, 0}}),
    [](const auto& _info) { return nav::CaseName(_info.param.name); });

TEST_F(NavBuildTest, AnObstacleHighAboveTheGroundLeavesItWalkable) {
    nav::Ground(*scene, {0, 0, 0}, {20, 0, 20});
    nav::Building(*scene, {0, 2.5f, 0}, {4, 1, 4});  // a roof above an agent's head (1.8)
    ASSERT_TRUE(nav::Surface(*scene).BuildNavMesh());
    EXPECT_TRUE(Walkable({0, 0, 0}));
}

TEST_F(NavBuildTest, AWallAcrossManyTilesIsCarvedAlongItsWholeLength) {
    // Tiles of 16 cells (3.2 units): the wall touches far more tiles than one
    // tile-cache obstacle can track, so it must be cut into pieces.
    nav::Ground(*scene, {0, 0, 0}, {40, 0, 40});
    nav::Building(*scene, {0, 0, 0}, {30, 2, 1}, 30.0f);
    ASSERT_TRUE(nav::Surface(*scene, [](NavMeshSurface& _s) { _s.tileSize = 16; }).BuildNavMesh());
    float a = 30.0f * 3.14159265f / 180.0f;
    // Walks the wall's centre line to half a unit short of each end at 15. Steps of 0.5 are exact
    // in binary, so the last point at 14.5 is reached. A positive yaw turns local x towards
    // negative z, hence the minus sign in p.
    for (float t = -14.5f; t <= 14.5f; t += 0.5f) {
        Vec3 p{t * std::cos(a), 0, -t * std::sin(a)};
        EXPECT_FALSE(Walkable(p)) << "wall point " << t;
    }
    bool partial = true;
    // The two points face each other across the wall, about 17.9 apart in a straight line, so a
    // length above 25 can't have gone through it. The flag starts as true so that a call which
    // never writes it fails the check.
    float around = World(*scene).PathLength({4, 0, 8}, {-4, 0, -8}, &partial);
    EXPECT_FALSE(partial);
    EXPECT_GT(around, 25.0f) << "the path goes round an end of the wall";
}

struct BadSetting {
    // Text the error message must contain, which also gives the test its name; it need not be a
    // field's name.
    const char* field;
    void (*apply)(NavMeshSurface&);
};

class NavBadSettingTest : public NavBuildTest, public ::testing::WithParamInterface<BadSetting> {};

TEST_P(NavBadSettingTest, IsReportedAndNothingIsBuilt) {
    nav::Ground(*scene, {0, 0, 0}, {20, 0, 20});
    NavMeshSurface& s = nav::Surface(*scene, GetParam().apply);
    ::testing::internal::CaptureStderr();
    // An EXPECT lets the test go on after a failure and reach the call that ends the stderr
    // capture.
    EXPECT_FALSE(s.BuildNavMesh());
    std::string err = ::testing::internal::GetCapturedStderr();
    // 'Navigation' is the object name given by the Surface() helper; renaming it there breaks this
    // check.
    EXPECT_NE(err.find("navigation surface 'Navigation'"), std::string::npos) << err;
    EXPECT_NE(err.find(GetParam().field), std::string::npos) << err;
    EXPECT_FALSE(World(*scene).HasMesh());
}

// Each entry spoils the defaults in one respect, so the message can be tied to one cause. NAN
// needs its own entry because every ordered comparison with it is false, and a plain test for
// values at or below zero would let it through.
INSTANTIATE_TEST_SUITE_P(
    Settings, NavBadSettingTest,
    ::testing::Values(BadSetting{"cellSize", [](NavMeshSurface& _s) { _s.cellSize = 0; }},
                      BadSetting{"cellHeight", [](NavMeshSurface& _s) { _s.cellHeight = -1; }},
                      BadSetting{"agentHeight", [](NavMeshSurface& _s) { _s.agentHeight = 0; }},
                      BadSetting{"maxSlope", [](NavMeshSurface& _s) { _s.maxSlope = 95; }},
                      BadSetting{"tileSize", [](NavMeshSurface& _s) { _s.tileSize = 4; }},
                      BadSetting{"wider than 255", [](NavMeshSurface& _s) {
                          // With cells of 0.2 units a radius of 10 is 50 cells; a border of that
                          // width on both sides of 200 cells gives 300, over the limit of 255.
                          _s.tileSize = 200;
                          _s.agentRadius = 10;
                      }},
                      BadSetting{"maxObstacles", [](NavMeshSurface& _s) { _s.maxObstacles = 0; }},
                      BadSetting{"tileUpdatesPerFrame", [](NavMeshSurface& _s) { _s.tileUpdatesPerFrame = 0; }},
                      BadSetting{"4096 tiles", [](NavMeshSurface& _s) { _s.boundsSize = {5000, 10, 5000}; }},
                      BadSetting{"agentRadius", [](NavMeshSurface& _s) { _s.agentRadius = NAN; }}),
    [](const auto& _info) { return nav::CaseName(_info.param.field); });

TEST_F(NavBuildTest, ASceneWithoutGroundIsReported) {
    NavMeshSurface& s = nav::Surface(*scene);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(s.BuildNavMesh());
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("no enabled NavSource"), std::string::npos);
}

TEST_F(NavBuildTest, RefreshRebuildsOnlyTheTilesAnObstacleTouches) {
    // 60 x 60 units in tiles of 9.6 units: 49 tiles.
    nav::Ground(*scene, {0, 0, 0}, {60, 0, 60});
    ASSERT_TRUE(nav::Surface(*scene).BuildNavMesh());
    // TileBuilds is a running total that includes the full build, so later checks work with the
    // difference from this value.
    uint64_t before = World(*scene).TileBuilds();
    EXPECT_GE(before, 49u);

    World(*scene).Refresh();
    // No frame has run: a refresh that finds no change is complete at once.
    EXPECT_TRUE(World(*scene).IsUpToDate());
    EXPECT_EQ(World(*scene).TileBuilds(), before) << "nothing changed, nothing is rebuilt";

    // Well inside one tile: the tile spans x and z from -30 + 9.6 * 3 = -1.2 to 8.4.
    GameObject& b = nav::Building(*scene, {3.6f, 0, 3.6f}, {2, 2, 2});
    World(*scene).Refresh();
    ASSERT_TRUE(FinishRefresh());
    // The box covers 2.6 to 4.6 on both axes, or 2.2 to 5.0 with the agent radius, which stays
    // within the one tile. The two bounds below together demand exactly one rebuild.
    uint64_t rebuilt = World(*scene).TileBuilds() - before;
    EXPECT_GE(rebuilt, 1u);
    EXPECT_LE(rebuilt, 1u);
    EXPECT_FALSE(Walkable({3.6f, 0, 3.6f}));
    // The refresh that found nothing to do is counted too.
    EXPECT_EQ(World(*scene).RefreshCount(), 2);

    // Removed: the ground under it is walkable again after the next refresh.
    scene->Remove(b);
    Frames(1);
    World(*scene).Refresh();
    ASSERT_TRUE(FinishRefresh());
    EXPECT_TRUE(Walkable({3.6f, 0, 3.6f}));
}

TEST_F(NavBuildTest, RefreshWorkIsSpreadOverFrames) {
    nav::Ground(*scene, {0, 0, 0}, {60, 0, 60});
    // One tile per frame makes the progress countable: each frame may raise TileBuilds by one at
    // most.
    ASSERT_TRUE(nav::Surface(*scene, [](NavMeshSurface& _s) { _s.tileUpdatesPerFrame = 1; }).BuildNavMesh());
    uint64_t before = World(*scene).TileBuilds();
    // On the corner of four tiles (x = z = -1.2).
    nav::Building(*scene, {-1.2f, 0, -1.2f}, {2, 2, 2});
    World(*scene).Refresh();
    EXPECT_FALSE(World(*scene).IsUpToDate());
    Frames(1);
    EXPECT_EQ(World(*scene).TileBuilds() - before, 1u);
    EXPECT_FALSE(World(*scene).IsUpToDate());
    // Three tiles are left, so ten frames are ample; a refresh that kept queuing work would run
    // out of them.
    ASSERT_TRUE(FinishRefresh(10));
    EXPECT_EQ(World(*scene).TileBuilds() - before, 4u);
    // One point in each of the four tiles, 0.3 from their shared corner on both axes, so a tile
    // that was skipped shows up by its position.
    for (Vec3 p : {Vec3{-1.5f, 0, -1.5f}, Vec3{-0.9f, 0, -1.5f}, Vec3{-1.5f, 0, -0.9f}, Vec3{-0.9f, 0, -0.9f}})
        EXPECT_FALSE(Walkable(p)) << p.x << ", " << p.z;
}

TEST_F(NavBuildTest, ARefreshDuringAnUnfinishedOneEndsWithTheLatestScene) {
    nav::Ground(*scene, {0, 0, 0}, {60, 0, 60});
    ASSERT_TRUE(nav::Surface(*scene, [](NavMeshSurface& _s) { _s.tileUpdatesPerFrame = 1; }).BuildNavMesh());
    GameObject& a = nav::Building(*scene, {-10, 0, -10}, {3, 2, 3});
    GameObject& b = nav::Building(*scene, {10, 0, 10}, {3, 2, 3});
    World(*scene).Refresh();
    Frames(1);
    // The test is only meaningful while work is pending. Each building crosses tile edges, at
    // -10.8 or 8.4, so the two touch more tiles than one frame can redo.
    ASSERT_FALSE(World(*scene).IsUpToDate());
    a.GetTransform().SetPosition({-10, 0, 10});
    scene->Remove(b);
    Frames(1);
    World(*scene).Refresh();
    ASSERT_TRUE(FinishRefresh());
    EXPECT_TRUE(Walkable({-10, 0, -10}));
    EXPECT_TRUE(Walkable({10, 0, 10}));
    EXPECT_FALSE(Walkable({-10, 0, 10}));
    // Only the moved building is left: neither its old place nor the removed one may keep a piece
    // in the cache.
    EXPECT_EQ(World(*scene).ObstaclePieceCount(), 1);
}

TEST_F(NavBuildTest, MovedObstacleIsCarvedAtItsNewPlaceOnly) {
    nav::Ground(*scene, {0, 0, 0}, {60, 0, 60});
    GameObject& b = nav::Building(*scene, {-10, 0, 0}, {3, 2, 3});
    ASSERT_TRUE(nav::Surface(*scene).BuildNavMesh());
    EXPECT_FALSE(Walkable({-10, 0, 0}));
    b.GetTransform().SetPosition({10, 0, 0});
    World(*scene).Refresh();
    ASSERT_TRUE(FinishRefresh());
    EXPECT_TRUE(Walkable({-10, 0, 0}));
    EXPECT_FALSE(Walkable({10, 0, 0}));
    // A move replaces the piece; a second one would mean the old place was never given up.
    EXPECT_EQ(World(*scene).ObstaclePieceCount(), 1);
}

TEST_F(NavBuildTest, ChangedGroundIsRebuiltInPlaceAndKeepsItsObstacles) {
    nav::Ground(*scene, {0, 0, 0}, {20, 0, 20});
    nav::Building(*scene, {5, 0, 5}, {2, 2, 2});
    // The bounds are set much wider than the first ground, which ends at x = 10, so that ground
    // added later can fall inside the area laid out by this build.
    ASSERT_TRUE(nav::Surface(*scene, [](NavMeshSurface& _s) { _s.boundsSize = {60, 10, 60}; }).BuildNavMesh());
    EXPECT_FALSE(Walkable({20, 0, 0}));
    // A new field next to the old one, sharing the tiles around the building.
    nav::Ground(*scene, {15, 0, 0}, {12, 0, 20}, "Field");
    World(*scene).Refresh();
    ASSERT_TRUE(FinishRefresh());
    EXPECT_EQ(World(*scene).BuildCount(), 1) << "no full build";
    EXPECT_TRUE(Walkable({20, 0, 0}));
    EXPECT_FALSE(Walkable({5, 0, 5})) << "the building on a re-rasterized tile stays carved";
    bool partial = true;
    // The field starts at x = 9 and overlaps the old ground by one unit, which joins the two. The
    // straight way is 27 long and clear of the building, whose near side is at z = 4.
    EXPECT_GT(World(*scene).PathLength({-8, 0, 0}, {19, 0, 0}, &partial), 26.0f);
    EXPECT_FALSE(partial);
}

TEST_F(NavBuildTest, FullBuildDiscardsTheOldMesh) {
    nav::Ground(*scene, {0, 0, 0}, {20, 0, 20});
    GameObject& b = nav::Building(*scene, {0, 0, 0}, {4, 2, 4});
    NavMeshSurface& s = nav::Surface(*scene);
    ASSERT_TRUE(s.BuildNavMesh());
    EXPECT_FALSE(Walkable({0, 0, 0}));
    b.SetActive(false);
    // Building again on the same surface starts over from the active objects, so the switched-off
    // building leaves no piece behind.
    ASSERT_TRUE(s.BuildNavMesh());
    EXPECT_TRUE(Walkable({0, 0, 0}));
    EXPECT_EQ(World(*scene).BuildCount(), 2);
    EXPECT_EQ(World(*scene).ObstaclePieceCount(), 0);
}

TEST_F(NavBuildTest, UpdateWithoutAMeshBuildsOne) {
    nav::Ground(*scene, {0, 0, 0}, {20, 0, 20});
    NavMeshSurface& s = nav::Surface(*scene);
    // With no mesh to refresh, the update falls back to a full build; the counters below tell the
    // two apart.
    s.UpdateNavMesh();
    EXPECT_TRUE(World(*scene).HasMesh());
    EXPECT_EQ(World(*scene).BuildCount(), 1);
    EXPECT_EQ(World(*scene).RefreshCount(), 0);
}

TEST_F(NavBuildTest, MoreObstaclesThanTheCacheHoldsAreReportedNotFatal) {
    nav::Ground(*scene, {0, 0, 0}, {40, 0, 40});
    // Places six obstacles at x = -15, -9, -3, 3, 9 and 15, two more than the limit of 4 set
    // below.
    for (int i = 0; i < 6; ++i) nav::Building(*scene, {-15.0f + 6.0f * i, 0, 0}, {1, 1, 1});
    ::testing::internal::CaptureStderr();
    // The build still succeeds: obstacles over the limit are left out with a message, and the
    // first one added is among those carved.
    ASSERT_TRUE(nav::Surface(*scene, [](NavMeshSurface& _s) { _s.maxObstacles = 4; }).BuildNavMesh());
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("maxObstacles"), std::string::npos);
    EXPECT_EQ(World(*scene).ObstaclePieceCount(), 4);
    EXPECT_FALSE(Walkable({-15, 0, 0}));
}

}  // namespace
}  // namespace orchard::test
