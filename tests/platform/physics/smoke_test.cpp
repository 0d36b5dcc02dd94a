/*
 * Drops a 0.3 unit box from y 3 onto a plane and steps three seconds in halves, printing time and
 * height after each so that a failing run shows the fall, then expects the centre at half the
 * box's size, 0.15.
 */
#include <gtest/gtest.h>
#include <cstdio>

#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "support/scene_fixture.h"

namespace orchard::test {

class SmokeTest : public SceneFixture {};

TEST_F(SmokeTest, BoxRestsOnPlane) {
    GameObject& ground = scene->CreateObject("Ground");
    ground.AddComponent<PlaneCollider>();
    GameObject& box = scene->CreateObject("Box");
    box.GetTransform().SetPosition({0, 3, 0});
    box.AddComponent<BoxCollider>().size = {0.3f, 0.3f, 0.3f};
    box.AddComponent<Rigidbody>();
    Start();
    for (int i = 0; i < 6; ++i) {
        Step(0.5f);
        Vec3 p = box.GetTransform().Position();
        std::printf("t=%.1f y=%.4f\n", 0.5f * (i + 1), p.y);
    }
    EXPECT_NEAR(box.GetTransform().Position().y, 0.15f, 0.02f);
}

}  // namespace orchard::test
