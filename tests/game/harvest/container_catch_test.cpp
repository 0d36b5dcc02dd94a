#include <gtest/gtest.h>

#include "support/harvest_world.h"

namespace orchard::test {
namespace {

class ContainerCatchTest : public HarvestWorld {
protected:
    // A real slice that flies in from beside the vehicle and comes to lie in the pile.
    ContainerCatchTest() { heavy = &MakeSliceTemplate("Heavy", Color{1, 0, 0, 1}, 0, true); }
    SliceScript& LyingSlice() {
        SliceScript& s = SpawnSlice(*heavy, playerObject->GetTransform().Position() + Vec3(2, 0.35f, 0));
        s.SetTarget(*player->rollerObjects[0]->GetComponent<RollerScript>());
        Step(1.0f);
        return s;
    }
    Vec3 InContainer(const SliceScript& _s) const {
        return container->GetTransform().InverseTransformPoint(_s.GetTransform().Position());
    }
    GameObject* heavy = nullptr;
};

// A slice still lying in the pile (a child of the anchor) that a push has put
// outside the walls: with a catch box it glides back onto the pile before it
// reaches the ground; without one it falls and is lost.
TEST_F(ContainerCatchTest, ASlicePushedOutOfThePileIsCaughtOnlyByACatchBox) {
    const struct {
        bool catchBox;
        Vec3 pushedTo;  // in the container's space
    } cases[] = {{true, {2.5f, 1.0f, 0}}, {true, {0, 1.0f, -2.5f}}, {true, {0.2f, 6.0f, 0.2f}}, {false, {2.5f, 1.0f, 0}}};
    Begin();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.catchBox ? "with a catch box" : "without a catch box");
        for (SliceScript* s : scene->FindObjectsOfType<SliceScript>()) {
            container->RemoveSlice(*s);
            scene->Remove(s->Owner());
        }
        Frames(1);
        container->catchMin = c.catchBox ? Vec3(-1.2f, -0.5f, -1.2f) : Vec3::Zero();
        container->catchMax = c.catchBox ? Vec3(1.2f, 4.5f, 1.2f) : Vec3::Zero();
        Ref<SliceScript> s(&LyingSlice());
        ASSERT_TRUE(s && s->Lying());
        ASSERT_EQ(container->SliceCount(), 1);
        ASSERT_EQ(s->GetTransform().Parent(), &sliceTarget->GetTransform());

        s->GetTransform().SetPosition(container->GetTransform().TransformPoint(c.pushedTo));
        Frames(1);
        if (c.catchBox) {
            EXPECT_FALSE(s->Lying()) << "caught at once: gliding with its collider off";
        }
        Step(1.5f);
        if (c.catchBox) {
            ASSERT_TRUE(s);
            EXPECT_TRUE(s->Lying());
            EXPECT_EQ(container->SliceCount(), 1);
            const Vec3 p = InContainer(*s);
            EXPECT_LE(std::abs(p.x), 0.85f) << p.x;
            EXPECT_LE(std::abs(p.z), 0.85f) << p.z;
            EXPECT_GE(p.y, 0.0f);
        } else {
            EXPECT_FALSE(s) << "a slice on the ground is removed";
            EXPECT_EQ(container->SliceCount(), 0);
        }
    }
}

// Slices gliding into the pile, or frozen for their flight to a machine, are
// where the game puts them: the catch box leaves them alone.
TEST_F(ContainerCatchTest, GlidingAndFrozenSlicesAreNotCaught) {
    container->catchMin = {-0.1f, -0.1f, -0.1f};
    container->catchMax = {0.1f, 0.1f, 0.1f};
    Start();
    GameObject& floating = MakeSliceTemplate("Floating", Color{1, 0, 0, 1}, 0, false);
    std::vector<SliceScript*> frozen = FillContainer(floating, 2);
    frozen[0]->GetTransform().SetLocalPosition({0.4f, 2.0f, 0.3f});
    Frames(3);
    EXPECT_NEAR(frozen[0]->GetTransform().LocalPosition().y, 2.0f, 1e-4f);
    EXPECT_FALSE(frozen[0]->Lying());
}

}  // namespace
}  // namespace orchard::test
