#include <gtest/gtest.h>

#include <string>

#include "physics_test_support.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_tuning.h"
#include "platform/physics/rigidbody.h"
#include "support/scene_fixture.h"

namespace orchard::test {
namespace {

// A farm with more colliders than the sweep and prune holds: loaded so, or
// grown so in play, the world goes on as before (bodies fall and rest, a body
// without gravity keeps floating, triggers still notice).
class ManyCollidersTest : public SceneFixture {
protected:
    // _count small static boxes in a field away from the rest.
    void Field(int _count) {
        for (int i = 0; i < _count; ++i) {
            GameObject& o = scene->CreateObject("Stone");
            o.GetTransform().SetPosition({200.0f + float(i % 200), 0.0f, float(i / 200)});
            o.AddComponent<BoxCollider>().size = {0.5f, 0.5f, 0.5f};
        }
    }
};

TEST_F(ManyCollidersTest, PastTheSweepsLimitTheWorldGoesOn) {
    const int count = int(physics::kMaxColliders) + 100;
    for (bool inPlay : {false, true}) {
        SCOPED_TRACE(inPlay ? "grown in play" : "loaded so");
        scene = std::make_unique<Scene>();
        GameObject& ground = scene->CreateObject("Ground");
        ground.AddComponent<PlaneCollider>().size = {40, 0, 40};
        GameObject& crate = scene->CreateObject("Crate");
        crate.GetTransform().SetPosition({0, 3, 0});
        crate.AddComponent<BoxCollider>().size = {0.5f, 0.5f, 0.5f};
        crate.AddComponent<Rigidbody>();
        GameObject& floater = scene->CreateObject("Floater");
        floater.GetTransform().SetPosition({5, 5, 0});
        floater.AddComponent<BoxCollider>().size = {0.5f, 0.5f, 0.5f};
        floater.AddComponent<Rigidbody>().SetUseGravity(false);
        GameObject& gate = scene->CreateObject("Gate");
        gate.GetTransform().SetPosition({0, 0.25f, 0});
        BoxCollider& sensor = gate.AddComponent<BoxCollider>();
        sensor.size = {2, 0.5f, 2};
        sensor.SetTrigger(true);
        NoticeLog& log = gate.AddComponent<NoticeLog>();
        if (!inPlay) Field(count);
        Start();
        Step(0.2f);
        if (inPlay) Field(count);
        Step(2.0f);
        EXPECT_NEAR(crate.GetTransform().Position().y, 0.25f, 0.02f);
        EXPECT_NEAR(floater.GetTransform().Position().y, 5.0f, 1e-3f);
        EXPECT_EQ(log.lines->empty() ? "" : log.lines->front(), "enter Crate");
    }
}

}  // namespace
}  // namespace orchard::test
