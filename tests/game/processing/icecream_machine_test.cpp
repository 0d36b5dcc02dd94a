/*
 * Drives an ice cream machine in a simulated scene and checks how the slices handed to it become
 * products on the ProductionScript of the same object. A test builds the machine, starts the
 * scene, fills the container and then hands slices over. The batch starts by itself when the
 * container runs empty or the machine reaches its capacity, and TurnOn starts it otherwise. From
 * then on only stepped frames move things along, so the products are counted after enough game
 * time has passed.
 */
#include <gtest/gtest.h>

#include "support/harvest_world.h"

namespace orchard::test {
namespace {

class IcecreamMachineTest : public HarvestWorld {
protected:
    // FillContainer is given this template in the tests, so it is made once in the constructor,
    // before a test body runs.
    IcecreamMachineTest() { slice = &MakeSliceTemplate("Slice", Color{1, 1, 1, 1}, 0, false); }
    GameObject* slice = nullptr;
};

// One ice cream per two slices, at least one, and the whole batch however big;
// afterwards the machine takes slices again.
TEST_F(IcecreamMachineTest, BatchTableOneIcecreamPerTwoSlices) {
    // The count is half the slices rounded down, while the products are at least one: 41 slices
    // give 20 of both, but a single slice gives a count of 0 and still one ice cream.
    const struct {
        int slices, count, icecreams;
    } cases[] = {{1, 0, 1}, {2, 1, 1}, {3, 1, 1}, {7, 3, 3}, {10, 5, 5}, {41, 20, 20}, {42, 21, 21}, {50, 25, 25}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slices);
        auto& m = MakeMachine<IcecreamMachineScript>({8, 0, 18}, 100, ("Ice" + std::to_string(c.slices)).c_str());
        ProductionScript& line = *m.Owner().GetComponent<ProductionScript>();
        Start();
        FillContainer(*slice, c.slices);
        ASSERT_EQ(HandOver(m, c.slices), c.slices);
        ASSERT_TRUE(m.on);
        EXPECT_EQ(m.icecreamCount, c.count);
        int frames = 0;
        // The limit of 2400 frames, 40 s at 60 frames a second, ends the loop for a machine that
        // stays on; the check after it then fails instead of the test hanging.
        while (m.on && frames < 60 * 40) {
            EXPECT_FALSE(m.HasSpace());
            Frames(1);
            ++frames;
        }
        EXPECT_FALSE(m.on);
        EXPECT_TRUE(m.HasSpace());
        EXPECT_LE(line.targetCount, 0);
        // Two more seconds let late products arrive, so one too many is noticed as well as one too
        // few.
        Step(2.0f);
        EXPECT_EQ(static_cast<int>(line.items.size()), c.icecreams);
        EXPECT_EQ(m.sliceText->GetText(), "0/50");
        for (const Ref<SmoothieScript>& s : line.items) EXPECT_EQ(s->itemType, ItemType::ICECREAM);
        for (const Ref<SmoothieScript>& s : line.items)
            if (s) scene->Remove(s->Owner());
        // Each case builds its machine at the same position, so this one has to go before the next
        // is made.
        scene->Remove(m.Owner());
    }
}

TEST_F(IcecreamMachineTest, TenSlicesBurstOncePerSliceThenMakeFiveIcecreams) {
    auto& m = MakeMachine<IcecreamMachineScript>({8, 0, 18});
    ProductionScript& line = *m.Owner().GetComponent<ProductionScript>();
    Start();
    std::vector<SliceScript*> held = FillContainer(*slice, 10);
    HandOver(m, 10);
    std::vector<int> bursts;
    bool playing = false;
    for (int frame = 1; frame <= 60 * 3; ++frame) {
        Frames(1);
        if (frame == 62) {
            // The pause is over: the slices lie in the machine.
            EXPECT_EQ(held[9]->GetTransform().Parent(), &m.GetTransform());
        }
        // Counts only the change from silent to playing, so a burst that lasts several frames is
        // entered once, with its first frame.
        if (m.effect->IsPlaying() && !playing) bursts.push_back(frame);
        playing = m.effect->IsPlaying();
    }
    ASSERT_EQ(bursts.size(), 10u);
    EXPECT_NEAR(bursts[0], 66, 2);  // about 1.1 s after the last hand-over
    // Six frames are 0.1 s per slice, so the tenth burst comes near frame 120, well within the 180
    // frames watched.
    for (size_t i = 1; i < bursts.size(); ++i) EXPECT_NEAR(bursts[i] - bursts[i - 1], 6, 1) << i;
    Step(4.0f);
    EXPECT_EQ(line.items.size(), 5u);
    EXPECT_FALSE(m.on);
    EXPECT_TRUE(m.HasSpace());
}

TEST_F(IcecreamMachineTest, LeavingTheZoneAfterSevenSlicesMakesThree) {
    auto& m = MakeMachine<IcecreamMachineScript>({8, 0, 18});
    ProductionScript& line = *m.Owner().GetComponent<ProductionScript>();
    Start();
    FillContainer(*slice, 9);
    HandOver(m, 7);
    // Two slices are still in the container and 7 is below 50, so neither condition for an
    // automatic start holds.
    EXPECT_FALSE(m.on);
    EXPECT_EQ(m.sliceText->GetText(), "7/50");
    m.TurnOn();
    EXPECT_EQ(m.icecreamCount, 3);
    Step(6.0f);
    EXPECT_EQ(line.items.size(), 3u);
    EXPECT_FALSE(m.on);
}

TEST_F(IcecreamMachineTest, HasSpaceNeedsNoJar) {
    auto& m = MakeMachine<IcecreamMachineScript>({8, 0, 18});
    Start();
    EXPECT_FALSE(m.blended);
    FillContainer(*slice, 60);
    EXPECT_EQ(HandOver(m, 49), 49);
    EXPECT_TRUE(m.HasSpace());
    // Five are offered after 49, but HandOver returns the number taken, which is 1.
    EXPECT_EQ(HandOver(m, 5), 1);  // the 50th fills it and starts the batch
    EXPECT_TRUE(m.on);
    EXPECT_FALSE(m.HasSpace());
    m.TurnOn();  // a second TurnOn while running changes nothing
    EXPECT_EQ(m.icecreamCount, 25);
}

TEST_F(IcecreamMachineTest, ASliceLostBeforeItsTurnIsSkipped) {
    auto& m = MakeMachine<IcecreamMachineScript>({8, 0, 18});
    ProductionScript& line = *m.Owner().GetComponent<ProductionScript>();
    Start();
    FillContainer(*slice, 4);
    HandOver(m, 4);
    // The batch is already running here, so the machine meets an entry whose slice is gone and
    // must pass over it without stalling.
    scene->Remove(m.slices[2]->Owner());
    Step(5.0f);
    EXPECT_TRUE(m.slices.empty());
    EXPECT_EQ(line.items.size(), 2u);  // the batch size was fixed when it started
    EXPECT_FALSE(m.on);
}

TEST_F(IcecreamMachineTest, UpgradeIsTheBlendersUpgrade) {
    auto& m = MakeMachine<IcecreamMachineScript>({8, 0, 18});
    Start();
    FillContainer(*slice, 4);
    HandOver(m, 3);
    m.Upgrade();
    EXPECT_EQ(m.level, 1);
    EXPECT_EQ(m.maxAmount, 100);
    EXPECT_EQ(m.sliceText->GetText(), "3/100");
    // Of the three models just the one whose index equals the level is active.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(m.blenders[i]->ActiveSelf(), i == 1) << i;
}

// Addressed as a BlenderScript, the machine's own operations take effect.
TEST_F(IcecreamMachineTest, TheMachineWorksThroughItsBlenderInterface) {
    auto& m = MakeMachine<IcecreamMachineScript>({8, 0, 18});
    // The calls below go through the base type, so they fail if the machine's versions merely hide
    // the blender's instead of overriding them.
    BlenderScript& asBlender = m;
    Start();
    EXPECT_TRUE(asBlender.HasSpace());
    FillContainer(*slice, 2);
    container->RemoveSlice(asBlender);
    container->RemoveSlice(asBlender);
    EXPECT_TRUE(m.on);
    EXPECT_EQ(m.icecreamCount, 1);
    // Taking 5 from a count of 1 must stop at 0, not go to -4, and must turn the machine off.
    asBlender.RemoveSmoothie(5);
    EXPECT_FALSE(m.on);
    EXPECT_EQ(m.icecreamCount, 0);
}

}  // namespace
}  // namespace orchard::test
