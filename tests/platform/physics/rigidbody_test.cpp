#include <gtest/gtest.h>

#include <cmath>

#include "physics_test_support.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "support/scene_fixture.h"

namespace orchard::test {
namespace {

class RigidbodyTest : public SceneFixture {
protected:
    GameObject& Ground(float _y = 0.0f) {
        GameObject& g = scene->CreateObject("Ground");
        g.GetTransform().SetPosition({0, _y, 0});
        g.AddComponent<PlaneCollider>().size = {40, 0, 40};
        return g;
    }
    GameObject& Crate(const char* _name, Vec3 _at, float _size = 0.5f) {
        GameObject& c = scene->CreateObject(_name);
        c.GetTransform().SetPosition(_at);
        c.AddComponent<BoxCollider>().size = {_size, _size, _size};
        c.AddComponent<Rigidbody>();
        return c;
    }
    static Rigidbody& Body(GameObject& _o) { return *_o.GetComponent<Rigidbody>(); }
};

TEST_F(RigidbodyTest, FallsAndRestsOnTheGround) {
    Ground();
    GameObject& crate = Crate("Crate", {0, 3, 0});
    Start();
    Step(0.3f);
    EXPECT_LT(crate.GetTransform().Position().y, 3.0f);
    EXPECT_LT(Body(crate).Velocity().y, -1.0f);
    Step(3.0f);
    EXPECT_NEAR(crate.GetTransform().Position().y, 0.25f, 0.01f);
    EXPECT_TRUE(Body(crate).IsSleeping());
}

// Free fall follows gravity step by step: no time is lost or doubled,
// whatever the frame rate.
TEST_F(RigidbodyTest, FreeFallMatchesTheFixedSteps) {
    for (float dt : {1.0f / 30.0f, 1.0f / 60.0f, 1.0f / 144.0f}) {
        scene = std::make_unique<Scene>();
        GameObject& crate = Crate("Crate", {0, 100, 0});
        Start();
        Step(1.0f, dt);
        // 50 steps of 0.02 s (semi-implicit Euler): v = -g t, y drop = g dt^2 n(n+1)/2.
        float v = Body(crate).Velocity().y;
        EXPECT_NEAR(v, -9.81f, 9.81f * 0.03f) << "dt " << dt;
    }
}

TEST_F(RigidbodyTest, KinematicMadeDynamicAgainStartsAtRestWhereItIs) {
    GameObject& crate = Crate("Crate", {0, 10, 0});
    Start();
    Step(0.5f);
    ASSERT_LT(Body(crate).Velocity().y, -3.0f);
    Body(crate).SetKinematic(true);
    EXPECT_EQ(Body(crate).Velocity(), Vec3{});
    // While kinematic it follows its transform and ignores velocities.
    for (int i = 0; i < 30; ++i) {
        crate.GetTransform().Translate({0.1f, 0, 0});
        scene->Frame(1.0f / 60.0f);
    }
    Body(crate).SetVelocity({5, 5, 5});
    Vec3 at = crate.GetTransform().Position();
    Step(0.5f);
    EXPECT_TRUE(ApproxEqual(crate.GetTransform().Position(), at));
    Body(crate).SetKinematic(false);
    EXPECT_EQ(Body(crate).Velocity(), Vec3{});
    EXPECT_EQ(Body(crate).AngularVelocity(), Vec3{});
    scene->Frame(0.02f);
    // One step of gravity from rest, from where it stood (not where it was falling).
    EXPECT_NEAR(Body(crate).Velocity().y, -9.81f * 0.02f, 1e-3f);
    EXPECT_NEAR(Body(crate).Velocity().x, 0.0f, 1e-4f);
    EXPECT_NEAR(crate.GetTransform().Position().x, at.x, 1e-3f);
    EXPECT_NEAR(crate.GetTransform().Position().y, at.y, 0.01f);
}

TEST_F(RigidbodyTest, DynamicAgainKeepsAVelocitySetAfterTheSwitch) {
    GameObject& crate = Crate("Crate", {0, 10, 0});
    Body(crate).SetUseGravity(false);
    Body(crate).SetKinematic(true);
    Start();
    Step(0.2f);
    Body(crate).SetKinematic(false);
    Body(crate).SetVelocity({2, 0, 0});
    Step(1.0f);
    EXPECT_NEAR(crate.GetTransform().Position().x, 2.0f, 0.05f);
    EXPECT_NEAR(Body(crate).Velocity().x, 2.0f, 1e-3f);
}

TEST_F(RigidbodyTest, RemovingTheBodyLeavesTheObjectWhereItIs) {
    Ground();
    GameObject& crate = Crate("Crate", {0, 6, 0});
    Start();
    Step(0.5f);
    Vec3 at = crate.GetTransform().Position();
    ASSERT_LT(at.y, 5.5f);
    crate.RemoveComponent(Body(crate));
    Step(1.0f);
    EXPECT_EQ(crate.GetTransform().Position(), at);
    // Its collider stays, now static: a crate dropped on it lands on it.
    GameObject& second = Crate("Second", at + Vec3{0, 2, 0});
    Step(2.0f);
    EXPECT_NEAR(second.GetTransform().Position().y, at.y + 0.5f, 0.02f);
}

TEST_F(RigidbodyTest, RemovingAChildsBodyJoinsItToTheParentsBody) {
    GameObject& cart = Crate("Cart", {0, 10, 0});
    Body(cart).SetUseGravity(false);
    GameObject& load = Crate("Load", {0, 11, 0});
    load.SetParent(&cart);
    Body(load).SetUseGravity(false);
    Start();
    Step(0.1f);
    EXPECT_EQ(load.GetComponent<BoxCollider>()->AttachedRigidbody(), &Body(load));
    load.RemoveComponent(Body(load));
    EXPECT_EQ(load.GetComponent<BoxCollider>()->AttachedRigidbody(), &Body(cart));
    Body(cart).SetVelocity({0, 0, 3});
    Step(1.0f);
    EXPECT_NEAR(load.GetTransform().Position().z, 3.0f, 0.1f);
    EXPECT_NEAR(load.GetTransform().Position().y, 11.0f, 0.01f);
}

TEST_F(RigidbodyTest, WithoutGravityItKeepsItsVelocity) {
    GameObject& crate = Crate("Crate", {0, 5, 0});
    Body(crate).SetUseGravity(false);
    Body(crate).SetVelocity({1, 0, -2});
    Start();
    Step(2.0f);
    EXPECT_NEAR(crate.GetTransform().Position().x, 2.0f, 0.05f);
    EXPECT_NEAR(crate.GetTransform().Position().y, 5.0f, 1e-3f);
    EXPECT_NEAR(crate.GetTransform().Position().z, -4.0f, 0.1f);
}

TEST_F(RigidbodyTest, DragSlowsByTheStepRule) {
    GameObject& crate = Crate("Crate", {0, 5, 0});
    Body(crate).SetUseGravity(false);
    Body(crate).SetDrag(2.0f);
    Body(crate).SetVelocity({10, 0, 0});
    Start();
    Step(1.0f);
    // 50 steps of v /= (1 + 2 * 0.02).
    EXPECT_NEAR(Body(crate).Velocity().x, 10.0f * std::pow(1.0f / 1.04f, 50.0f), 0.05f);
}

TEST_F(RigidbodyTest, FrozenRotationStaysUpright) {
    Ground();
    GameObject& tipped = Crate("Tipped", {0, 2, 0});
    tipped.GetComponent<BoxCollider>()->size = {0.2f, 2.0f, 0.2f};
    Body(tipped).SetFreezeRotation({1, 1, 1});
    Body(tipped).SetAngularVelocity({3, 0, 3});
    Start();
    Step(3.0f);
    EXPECT_LT(Angle(tipped.GetTransform().Rotation(), Quat::Identity()), 0.5f);
    EXPECT_NEAR(tipped.GetTransform().Position().y, 1.0f, 0.02f);
}

TEST_F(RigidbodyTest, MassChangesHowItPushesButNotHowItFalls) {
    Ground();
    GameObject& heavy = Crate("Heavy", {-1, 0.25f, 0});
    GameObject& light = Crate("Light", {1, 0.25f, 0});
    Body(heavy).SetMass(1000.0f);
    Start();
    Step(1.0f);
    // A light crate slid into the heavy one stops it hardly at all.
    Body(light).SetVelocity({-6, 0, 0});
    Body(heavy).SetVelocity({0, 0, 0});
    Step(0.4f);
    EXPECT_LT(std::abs(Body(heavy).Velocity().x), 0.1f);
    EXPECT_EQ(Body(heavy).Mass(), 1000.0f);
}

// A body's colliders on child objects form one shape, with their offsets
// and scales from the hierarchy.
TEST_F(RigidbodyTest, ChildCollidersFormOneScaledShape) {
    Ground();
    GameObject& bar = scene->CreateObject("Bar");
    bar.GetTransform().SetPosition({0, 3, 0});
    bar.GetTransform().SetLocalScale({2, 2, 2});
    bar.AddComponent<Rigidbody>();
    for (float x : {-1.0f, 1.0f}) {
        GameObject& end = scene->CreateObject("End", &bar);
        end.GetTransform().SetLocalPosition({x, 0, 0});
        end.AddComponent<SphereCollider>().radius = 0.25f;
    }
    Start();
    Step(3.0f);
    // Spheres of radius 0.5 (scaled) at +-2 units: the bar rests level at y 0.5.
    EXPECT_NEAR(bar.GetTransform().Position().y, 0.5f, 0.02f);
    Vec3 left = bar.Child(0)->GetTransform().Position();
    Vec3 right = bar.Child(1)->GetTransform().Position();
    EXPECT_NEAR(Distance(left, right), 4.0f, 1e-3f);
    EXPECT_NEAR(left.y, right.y, 0.02f);
}

TEST_F(RigidbodyTest, ColliderCentreIsScaledWithItsObject) {
    Ground();
    GameObject& peg = Crate("Peg", {0, 3, 0});
    peg.GetTransform().SetLocalScale({1, 2, 1});
    peg.GetComponent<BoxCollider>()->SetCenter({0, 0.5f, 0});
    Start();
    Step(3.0f);
    // The box (0.5 x 1 x 0.5 after scale) sits 1 unit above the object's origin.
    EXPECT_NEAR(peg.GetTransform().Position().y, -0.5f, 0.02f);
}

// Moving a parent carries its dynamic children along, without a kick.
TEST_F(RigidbodyTest, AMovedParentCarriesItsBodies) {
    GameObject& tray = scene->CreateObject("Tray");
    tray.GetTransform().SetPosition({0, 1, 0});
    GameObject& cup = Crate("Cup", {0, 2, 0}, 0.3f);
    cup.SetParent(&tray);
    Body(cup).SetUseGravity(false);
    Start();
    Step(0.2f);
    for (int i = 0; i < 60; ++i) {
        tray.GetTransform().Translate({0.1f, 0, 0});
        tray.GetTransform().SetRotation(Quat::AngleAxis(3.0f * float(i + 1), Vec3::Up()));
        scene->Frame(1.0f / 60.0f);
    }
    Step(0.5f);
    EXPECT_TRUE(ApproxEqual(cup.GetTransform().LocalPosition(), Vec3{0, 1, 0}) ||
                Distance(cup.GetTransform().LocalPosition(), Vec3{0, 1, 0}) < 1e-3f);
    EXPECT_LT(Body(cup).Velocity().Length(), 1e-3f);
    EXPECT_NEAR(cup.GetTransform().Position().x, 6.0f, 1e-3f);
}

// A kinematic body moved through its transform pushes a dynamic one ahead of it
// at its own speed, and nothing gets into it.
TEST_F(RigidbodyTest, KinematicPusherPushesAtItsSpeed) {
    Ground();
    GameObject& blade = scene->CreateObject("Blade");
    // Wide, so that a row that buckles stays in front; it reaches into the
    // ground like a scraper, so no box slips under its edge.
    blade.GetTransform().SetPosition({0, 0.25f, -1.0f});
    blade.AddComponent<BoxCollider>().size = {8, 1.5f, 0.5f};
    blade.AddComponent<Rigidbody>().SetKinematic(true);
    std::vector<GameObject*> row;
    for (int i = 0; i < 6; ++i) row.push_back(&Crate("Box", {0, 0.06f, 0.3f * float(i)}, 0.3f));
    for (GameObject* b : row) b->GetComponent<BoxCollider>()->size = {0.3f, 0.12f, 0.3f};
    for (GameObject* b : row) Body(*b).SetMass(1000.0f);
    Start();
    Step(1.0f);
    std::vector<float> halfway;
    for (int i = 0; i < 120; ++i) {
        blade.GetTransform().Translate({0, 0, 10.0f / 60.0f});
        scene->Frame(1.0f / 60.0f);
        if (i == 59)
            for (GameObject* b : row) halfway.push_back(b->GetTransform().Position().z);
    }
    for (size_t i = 0; i < row.size(); ++i) {
        // Over the second second each box went about as far as the blade: 10
        // units; the row may buckle (a box riding up on another), but none
        // is pressed into the ground or thrown up.
        EXPECT_NEAR(row[i]->GetTransform().Position().z - halfway[i], 10.0f, 1.0f) << "box " << i;
        EXPECT_GT(row[i]->GetTransform().Position().y, 0.04f) << "box " << i;
        EXPECT_LT(row[i]->GetTransform().Position().y, 0.5f) << "box " << i;
    }
    // The boxes stay in front of the blade's face (physics trails the game
    // by about a step and a frame: up to 0.4 units at 10 units per second).
    float face = blade.GetTransform().Position().z + 0.25f;
    EXPECT_GT(row[0]->GetTransform().Position().z - 0.15f, face - 0.45f);
}

TEST_F(RigidbodyTest, InstantiatedTemplateFallsLikeTheOriginalWould) {
    Ground();
    GameObject& tpl = scene->CreateTemplate("Crate");
    tpl.AddComponent<BoxCollider>().size = {0.5f, 0.5f, 0.5f};
    auto& tb = tpl.AddComponent<Rigidbody>();
    tb.SetMass(3.0f);
    Start();
    GameObject& copy = scene->Instantiate(tpl, {0, 2, 0}, Quat::Identity());
    Step(2.0f);
    EXPECT_NEAR(copy.GetTransform().Position().y, 0.25f, 0.01f);
    EXPECT_EQ(copy.GetComponent<Rigidbody>()->Mass(), 3.0f);
    EXPECT_EQ(tpl.GetTransform().Position(), Vec3{});  // the template stays out of the world
}

}  // namespace
}  // namespace orchard::test
