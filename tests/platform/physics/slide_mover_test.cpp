#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/slide_mover.h"
#include "support/scene_fixture.h"

namespace orchard::test {
namespace {

// The rounded box that moves sweep stands this far beyond the box's faces.
constexpr float kGrow = SlideMover::kRounding * (1.0f - 0.70710678f);

// A 1.6 x 1.3 x 2.6 box (the vehicle's) among solids on layer "Solid": a
// wall whose west face is at x = 5, a post of radius 0.5 at (0, -6) and, on
// "Default", a crate at (-5, 0) that the mover must not see.
class SlideMoverTest : public SceneFixture {
protected:
    void SetUp() override {
        scene->MutableSettings().layers = {"Default", "Location", "Solid"};
        Solid("Wall", "Solid", {6, 1.5f, 0}).size = {2, 3, 20};
        GameObject& post = scene->CreateObject("Post");
        post.SetLayer(scene->LayerIndex("Solid"));
        post.GetTransform().SetPosition({0, 1.5f, -6});
        CylinderCollider& c = post.AddComponent<CylinderCollider>();
        c.radius = 0.5f;
        c.height = 3.0f;
        Solid("Crate", "Default", {-5, 1, 0}).size = {2, 2, 2};
        Start();
        Frames(1);
        PhysicsWorld& world = scene->System<PhysicsWorld>();
        mover = SlideMover(world, {0, 0.7f, 0}, {0.8f, 0.65f, 1.3f}, world.Mask({"Solid"}));
    }
    BoxCollider& Solid(const char* _name, const char* _layer, Vec3 _at) {
        GameObject& o = scene->CreateObject(_name);
        o.SetLayer(scene->LayerIndex(_layer));
        o.GetTransform().SetPosition(_at);
        return o.AddComponent<BoxCollider>();
    }
    static Quat Heading(float _degrees) { return Quat::AngleAxis(_degrees, Vec3::Up()); }

    SlideMover mover;
};

TEST_F(SlideMoverTest, AMoveIntoAWallStopsASkinShortOfItsFace) {
    // Facing +x the box reaches 1.3 ahead: its nose stops just short of x = 5.
    const Vec3 end = mover.Slide({0, 0, 0}, Heading(90), {10, 0, 0});
    EXPECT_NEAR(end.x, 5.0f - 1.3f - kGrow - SlideMover::kSkin, 0.03f);
    EXPECT_NEAR(end.z, 0.0f, 1e-4f);
    EXPECT_TRUE(mover.Overlaps(end, Heading(90)).empty());
}

TEST_F(SlideMoverTest, AnAngledMoveGoesOnAlongTheWall) {
    // 45 degrees into the wall: the part along the face is kept.
    const Vec3 end = mover.Slide({2, 0, 0}, Heading(45), Vec3(4, 0, 4));
    EXPECT_LT(end.x, 5.0f - 0.5f);
    EXPECT_GT(end.z, 2.5f);  // more than the share it had before touching
    EXPECT_TRUE(mover.Overlaps(end, Heading(45)).empty());
}

TEST_F(SlideMoverTest, AMoveAlongAWallItTouchesIsNotHeldBack) {
    const Vec3 start{5.0f - 0.8f - kGrow - SlideMover::kSkin, 0, -3};
    const Vec3 end = mover.Slide(start, Heading(0), {0, 0, 5});
    EXPECT_NEAR(end.z, 2.0f, 1e-3f);
    EXPECT_NEAR(end.x, start.x, 1e-3f);
}

TEST_F(SlideMoverTest, OnlyTheMaskedLayersAndNotThePassedThroughAreInTheWay) {
    // The crate is on "Default": the move goes through it.
    EXPECT_NEAR(mover.Slide({0, 0, 0}, Heading(270), {-8, 0, 0}).x, -8.0f, 1e-4f);
    // The wall passed through, as for a solid the box is already inside.
    const BoxCollider* wall = scene->FindByName("Wall")->GetComponent<BoxCollider>();
    EXPECT_NEAR(mover.Slide({0, 0, 0}, Heading(90), {10, 0, 0}, {wall}).x, 10.0f, 1e-4f);
}

TEST_F(SlideMoverTest, ACornerMetByTheBoxsCornerTurnsItAside) {
    // Driving +z with the box's right front corner 0.15 into the post's width:
    // the rounded corner glances off and the box passes the post on its left.
    const Vec3 end = mover.Slide({-1.15f, 0, -10}, Heading(0), {0, 0, 8});
    EXPECT_GT(end.z, -6.0f);   // on beyond the post's middle
    EXPECT_LT(end.x, -1.3f);   // beside it, pushed off to the left
    EXPECT_TRUE(mover.Overlaps(end, Heading(0)).empty());
}

TEST_F(SlideMoverTest, AMoveLongerThanTheSolidDoesNotTunnelThroughIt) {
    // 3.4 units in one frame at the post (0.333 s at 10 units per second).
    const Vec3 end = mover.Slide({0, 0, -2}, Heading(180), {0, 0, -3.4f});
    EXPECT_GT(end.z, -6.0f + 0.5f + 1.3f - 0.05f);
    EXPECT_TRUE(mover.Overlaps(end, Heading(180)).empty());
}

TEST_F(SlideMoverTest, PushOutLeavesTheSolidTheShortestWayWithinTheLimit) {
    const Vec3 inside{4.5f, 0, 0};  // facing +z, 0.3 into the wall's face
    ASSERT_EQ(mover.Overlaps(inside, Heading(0)).size(), 1u);
    EXPECT_NEAR(mover.Overlaps(inside, Heading(0))[0].depth, 0.3f + SlideMover::kSafety, 0.02f);
    const Vec3 out = mover.PushOut(inside, Heading(0), 5.0f);
    EXPECT_NEAR(out.x, 4.2f - SlideMover::kSafety - SlideMover::kSkin, 0.03f);
    EXPECT_NEAR(out.z, 0.0f, 1e-3f);
    EXPECT_TRUE(mover.Overlaps(out, Heading(0)).empty());
    // A small limit moves it only that far, along the same way.
    const Vec3 part = mover.PushOut(inside, Heading(0), 0.1f);
    EXPECT_NEAR(part.x, 4.4f, 1e-3f);
}

TEST_F(SlideMoverTest, ADeepOverlapIsLeftSidewaysNotUpOrDown) {
    // The box's middle 0.2 from the post's axis: the way out is across the ground.
    const Vec3 deep{0.2f, 0, -6};
    Vec3 at = deep;
    for (int i = 0; i < 60 && !mover.Overlaps(at, Heading(0)).empty(); ++i) at = mover.PushOut(at, Heading(0), 0.1f);
    EXPECT_TRUE(mover.Overlaps(at, Heading(0)).empty());
    EXPECT_FLOAT_EQ(at.y, 0.0f);
    EXPECT_LT(std::hypot(at.x - deep.x, at.z - deep.z), 2.0f);
}

}  // namespace
}  // namespace orchard::test
