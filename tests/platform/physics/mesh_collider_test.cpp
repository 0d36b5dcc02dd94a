/*
 * Checks that a triangle mesh works as a collider: rays straight down must find its surface at the
 * right height and slope, and a ball must land on it and roll. Some rays follow SetMesh directly,
 * with no step between, so the ray itself has to meet the new triangles.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/physics/collider.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "support/scene_fixture.h"

namespace orchard::test {
namespace {

class MeshColliderTest : public SceneFixture {
protected:
    // A 10 x 10 ramp of two triangles, rising 2 units along +z, scaled by the object.
    MeshCollider& Ramp(Vec3 _scale = Vec3::One()) {
        GameObject& g = scene->CreateObject("Ramp");
        g.GetTransform().SetLocalScale(_scale);
        auto& mesh = g.AddComponent<MeshCollider>();
        // Both triangles are wound to face up: for 0, 2, 1 the edges to 2 and to 1 have the cross
        // product (0, 100, -20), and 0, 3, 2 gives the same.
        mesh.SetMesh({{-5, 0, -5}, {5, 0, -5}, {5, 2, 5}, {-5, 2, 5}}, {0, 2, 1, 0, 3, 2});
        return mesh;
    }
    PhysicsWorld& World() { return scene->System<PhysicsWorld>(); }
};

TEST_F(MeshColliderTest, RaysAndBodiesMeetTheTriangles) {
    Ramp();
    GameObject& ball = scene->CreateObject("Ball");
    ball.GetTransform().SetPosition({0, 3, 0});
    ball.AddComponent<SphereCollider>().radius = 0.25f;
    ball.AddComponent<Rigidbody>();
    Start();
    auto hit = World().Raycast({3, 5, 2.5f}, {0, -1, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.y, 1.5f, 1e-3f);  // the ramp's height 2.5 units up it
    // Rising 2 over 10 gives the normal (0, 5, -1), of length sqrt(26).
    EXPECT_NEAR(hit->normal.y, 5.0f / std::sqrt(26.0f), 1e-3f);
    Step(0.5f);
    EXPECT_GT(ball.GetTransform().Position().y, 1.0f);  // landed on the ramp, not through it
    Step(1.5f);
    EXPECT_LT(ball.GetTransform().Position().z, -0.5f);  // and rolls down it
}

TEST_F(MeshColliderTest, FollowsItsObjectsScaleAndNewMeshes) {
    MeshCollider& ramp = Ramp({1, 2, 1});
    Start();
    auto hit = World().Raycast({0, 5, 0}, {0, -1, 0}, 10);
    ASSERT_TRUE(hit);
    // Local height 1 at the middle, times the y scale of 2.
    EXPECT_NEAR(hit->point.y, 2.0f, 1e-3f);
    // New vertices are local too: 0.5 times the scale 2 puts the surface at 1.
    ramp.SetMesh({{-5, 0.5f, -5}, {5, 0.5f, -5}, {0, 0.5f, 5}}, {0, 2, 1});
    hit = World().Raycast({0, 5, 0}, {0, -1, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.y, 1.0f, 1e-3f);
}

// Indices that name missing vertices are skipped with a message; nothing breaks.
TEST_F(MeshColliderTest, BadTrianglesAreSkipped) {
    MeshCollider& ramp = Ramp();
    // 0, 2, 1 is good and lies under the ray; 0, 7, 1 names a vertex past the three given, and the
    // last 2 is an incomplete triple.
    ramp.SetMesh({{-5, 0, -5}, {5, 0, -5}, {0, 0, 5}}, {0, 2, 1, 0, 7, 1, 2});
    Start();
    testing::internal::CaptureStderr();
    auto hit = World().Raycast({0, 5, 0}, {0, -1, 0}, 10);
    std::string message = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(hit);
    EXPECT_NE(message.find("Ramp"), std::string::npos);
    ramp.SetMesh({}, {});
    testing::internal::CaptureStderr();
    EXPECT_FALSE(World().Raycast({0, 5, 0}, {0, -1, 0}, 10));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("no triangles"), std::string::npos);
}

}  // namespace
}  // namespace orchard::test
