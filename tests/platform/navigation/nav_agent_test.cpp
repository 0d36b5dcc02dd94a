#include <gtest/gtest.h>

#include "platform/navigation/nav_agent.h"
#include "support/scene_fixture.h"
#include "platform/navigation/nav_test_scene.h"

namespace orchard::test {
namespace {

class NavAgentTest : public SceneFixture {};

TEST_F(NavAgentTest, Smoke) {
    nav::Ground(*scene, {0, 0, 0}, {20, 0, 20});
    NavMeshSurface& surface = nav::Surface(*scene);
    ASSERT_TRUE(surface.BuildNavMesh());
    NavAgent& agent = nav::Agent(*scene, {-8, 0, 0});
    agent.SetDestination({8, 0, 0});
    EXPECT_TRUE(agent.PathPending());
    Frames(1);
    EXPECT_FALSE(agent.PathPending());
    printf("remaining %f pos %f %f %f\n", agent.RemainingDistance(), agent.GetTransform().Position().x,
           agent.GetTransform().Position().y, agent.GetTransform().Position().z);
    Step(5);
    Vec3 p = agent.GetTransform().Position();
    printf("remaining %f pos %f %f %f arrived %d\n", agent.RemainingDistance(), p.x, p.y, p.z, agent.HasArrived());
}

}  // namespace
}  // namespace orchard::test
