#include "tooling/autopilot/drive_map.h"

#include <gtest/gtest.h>

#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "support/scene_fixture.h"

namespace orchard::test {
namespace {

// A 40 x 40 ground ("Location") with water around it, lower than the ground,
// and a 4 x 10 solid building across the middle.
class DriveMapTest : public SceneFixture {
protected:
    DriveMapTest() {
        scene->MutableSettings().layers = {"Default", "Location", "Water", "Player", "Slice"};
        Box("Ground", "Location", {0, -0.5f, 0}, {40, 1, 40});
        Box("Water", "Water", {0, -0.85f, 0}, {120, 1, 120});
        building = &Box("Building", "Default", {0, 1, 0}, {4, 2, 10});
    }

    GameObject& Box(const std::string& _name, const char* _layer, const Vec3& _at, const Vec3& _size, bool _trigger = false) {
        GameObject& o = scene->CreateObject(_name);
        o.SetLayer(scene->LayerIndex(_layer));
        o.GetTransform().SetPosition(_at);
        BoxCollider& c = o.AddComponent<BoxCollider>();
        c.size = _size;
        c.SetTrigger(_trigger);
        return o;
    }

    bool Scan() {
        Start();
        LayerMask ignored{0};
        for (const char* layer : {"Player", "Slice"}) ignored.bits |= 1u << scene->LayerIndex(layer);
        DriveMap::Settings s;
        s.cellSize = 0.5f;
        s.clearance = 1.5f;
        return map.Scan(*scene, scene->LayerIndex("Location"), ignored, s);
    }

    // Whether every leg of _path keeps the clearance, less a cell, from the building's box.
    static bool AvoidsTheBuilding(const Vec3& _from, const std::vector<Vec3>& _path) {
        Vec3 at = _from;
        for (const Vec3& next : _path) {
            for (int i = 0; i <= 100; ++i) {
                const Vec3 p = Lerp(at, next, float(i) / 100.0f);
                const float dx = std::max(std::fabs(p.x) - 2.0f, 0.0f);
                const float dz = std::max(std::fabs(p.z) - 5.0f, 0.0f);
                if (std::sqrt(dx * dx + dz * dz) < 1.5f - 0.5f) return false;
            }
            at = next;
        }
        return true;
    }

    GameObject* building = nullptr;
    DriveMap map;
};

TEST_F(DriveMapTest, GroundIsFreeAndBuildingsWaterAndTheirClearanceAreNot) {
    ASSERT_TRUE(Scan());
    struct Case {
        Vec3 at;
        bool free;
    };
    const Case cases[] = {
        {{-12, 0, 0}, true},    // open ground
        {{0, 0, 0}, false},     // inside the building
        {{2.8f, 0, 0}, false},  // beside it, within the clearance
        {{4.2f, 0, 0}, true},   // beyond the clearance
        {{0, 0, 6.2f}, false},  // past its end, within the clearance
        {{0, 0, 7.2f}, true},
        {{0, 0, 25}, false},    // over the water
        {{19.8f, 0, 0}, false}, // at the very edge of the ground
    };
    for (const Case& c : cases) EXPECT_EQ(map.IsFree(c.at), c.free) << c.at.x << ", " << c.at.z;
}

TEST_F(DriveMapTest, TheVehicleItsSlicesTriggersAndMovingBodiesAreNotInTheWay) {
    Box("Vehicle", "Player", {-12, 0.7f, 0}, {1.6f, 1.3f, 2.6f});
    Box("Slice", "Slice", {-12, 0.1f, 5}, {0.4f, 0.1f, 0.4f});
    Box("Zone", "Default", {-12, 1, -5}, {4, 2, 4}, true);
    GameObject& crate = Box("Crate", "Default", {12, 0.5f, 0}, {1, 1, 1});
    crate.AddComponent<Rigidbody>();  // dynamic: it may roll away
    GameObject& post = Box("Post", "Default", {12, 0.5f, 8}, {1, 1, 1});
    post.AddComponent<Rigidbody>().SetKinematic(true);
    GameObject& flat = Box("Mat", "Default", {-12, 0.0f, 10}, {3, 0.05f, 3});  // under the wheels
    (void)flat;
    ASSERT_TRUE(Scan());
    EXPECT_TRUE(map.IsFree({-12, 0, 0}));
    EXPECT_TRUE(map.IsFree({-12, 0, 5}));
    EXPECT_TRUE(map.IsFree({-12, 0, -5}));
    EXPECT_TRUE(map.IsFree({12, 0, 0}));
    EXPECT_FALSE(map.IsFree({12, 0, 8})) << "a kinematic body stays where it is";
    EXPECT_TRUE(map.IsFree({-12, 0, 10})) << "a mat flush with the ground is driven over";
}

TEST_F(DriveMapTest, APathGoesAroundTheBuildingAndEndsAtTheTarget) {
    ASSERT_TRUE(Scan());
    const Vec3 from{-8, 0, 0}, to{8, 0, 1};
    std::vector<Vec3> path;
    ASSERT_TRUE(map.FindPath(from, to, path));
    ASSERT_GE(path.size(), 2u) << "a straight line would cross the building";
    EXPECT_TRUE(AvoidsTheBuilding(from, path));
    EXPECT_EQ(path.back().x, to.x);
    EXPECT_EQ(path.back().z, to.z);
    // In clear sight it is one straight leg.
    ASSERT_TRUE(map.FindPath({-8, 0, -10}, {8, 0, -10}, path));
    EXPECT_EQ(path.size(), 1u);
}

TEST_F(DriveMapTest, SpotsBesideABuildingAreReachedAndLeft) {
    ASSERT_TRUE(Scan());
    std::vector<Vec3> path;
    // A spot within the clearance (a machine's intake beside it) is reached from the nearest free cell.
    ASSERT_TRUE(map.FindPath({-8, 0, 0}, {-2.6f, 0, 0}, path));
    EXPECT_EQ(path.back().x, -2.6f);
    // And a vehicle standing there drives off: out of the clearance first, then clear of it all the way.
    ASSERT_TRUE(map.FindPath({-2.6f, 0, 0}, {8, 0, 0}, path));
    ASSERT_GE(path.size(), 2u);
    EXPECT_TRUE(map.IsFree(path.front()));
    EXPECT_TRUE(AvoidsTheBuilding(path.front(), std::vector<Vec3>(path.begin() + 1, path.end())));
}

TEST_F(DriveMapTest, ATargetInsideABuildingIsDrivenUpToNotInto) {
    ASSERT_TRUE(Scan());
    std::vector<Vec3> path;
    ASSERT_TRUE(map.FindPath({-8, 0, 0}, {0, 0, 0}, path));
    EXPECT_TRUE(map.IsFree(path.back())) << path.back().x << ", " << path.back().z;
    EXPECT_TRUE(AvoidsTheBuilding({-8, 0, 0}, path));
    EXPECT_LT(Distance(path.back(), {0, 0, 0}), 2.0f + 1.5f + 1.0f) << "it ends beside the building";
}

TEST_F(DriveMapTest, AnEnclosedOrOffTheGroundTargetIsUnreachable) {
    for (float side : {-1.0f, 1.0f}) {
        Box("WallX", "Default", {13 + 4 * side, 1, 13}, {0.5f, 2, 8.5f});
        Box("WallZ", "Default", {13, 1, 13 + 4 * side}, {8.5f, 2, 0.5f});
    }
    ASSERT_TRUE(Scan());
    std::vector<Vec3> path;
    EXPECT_FALSE(map.FindPath({-8, 0, 0}, {13, 0, 13}, path));
    EXPECT_TRUE(path.empty());
    EXPECT_FALSE(map.FindPath({-8, 0, 0}, {80, 0, 0}, path));
}

// Fruit the container has no room for are driven round where a way round is near,
// crossed where there is none, and forgotten once the list is empty.
TEST_F(DriveMapTest, KeptOffPointsAreDrivenRoundWhenTheyCanBe) {
    ASSERT_TRUE(Scan());
    const Vec3 from{-8, 0, -10}, to{8, 0, -10}, fruit{0, 0, -10};
    auto nearest = [](const Vec3& _start, const std::vector<Vec3>& _path, const Vec3& _p) {
        float best = 1e9f;
        Vec3 at = _start;
        for (const Vec3& next : _path) {
            for (int i = 0; i <= 100; ++i) best = std::min(best, Distance(Lerp(at, next, float(i) / 100.0f), _p));
            at = next;
        }
        return best;
    };
    std::vector<Vec3> path;
    map.KeepOff({fruit}, 2.0f);
    ASSERT_TRUE(map.FindPath(from, to, path));
    EXPECT_GE(path.size(), 2u);
    EXPECT_GT(nearest(from, path, fruit), 2.0f - 0.5f) << "the path keeps a cell short of the radius at least";
    EXPECT_TRUE(AvoidsTheBuilding(from, path));
    EXPECT_EQ(path.back().x, to.x);

    // A row of fruit across the whole ground has no way round: it is crossed.
    std::vector<Vec3> row;
    for (float z = -20; z <= 20; z += 1) row.push_back({-12, 0, z});
    map.KeepOff(row, 2.0f);
    ASSERT_TRUE(map.FindPath({-17, 0, -10}, {-7, 0, -10}, path));
    EXPECT_EQ(path.back().x, -7.0f);

    map.KeepOff({}, 2.0f);
    ASSERT_TRUE(map.FindPath(from, to, path));
    EXPECT_EQ(path.size(), 1u) << "with nothing kept off it is one straight leg again";
}

TEST_F(DriveMapTest, ASceneWithoutGroundHasNoMap) {
    DriveMap empty;
    Scene bare;
    EXPECT_FALSE(empty.Scan(bare, 1, LayerMask{0}, DriveMap::Settings()));
    EXPECT_FALSE(empty.Ready());
    EXPECT_FALSE(empty.IsFree({0, 0, 0}));
    std::vector<Vec3> path;
    EXPECT_FALSE(empty.FindPath({0, 0, 0}, {1, 0, 1}, path));
}

}  // namespace
}  // namespace orchard::test
