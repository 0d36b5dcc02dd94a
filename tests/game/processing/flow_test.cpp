#include <gtest/gtest.h>

#include "support/harvest_world.h"

namespace orchard::test {
namespace {

// Whole flows through the joystick: harvest the strawberry plot's first row,
// stand in the blender's intake, collect the smoothies.
class FlowTest : public HarvestWorld {
protected:
    FlowTest() : plot(&MakeStrawberryPlot()), blender(&MakeBlenderWithIntake()) {}

    FruitSpawner* plot = nullptr;
    BlenderScript* blender = nullptr;
};

TEST_F(FlowTest, HarvestARowFeedTheBlenderAndCollectTheSmoothies) {
    Begin();
    ASSERT_EQ(plot->currentFruits.size(), 8u);

    // Along the first row (world z = 2) from its east end to beyond its west end.
    ASSERT_TRUE(DriveTo({0, 0, 2}));
    ASSERT_TRUE(DriveTo({-23, 0, 2}));
    Step(1.0f);
    EXPECT_TRUE(plot->currentFruits.empty());
    EXPECT_EQ(scene->FindObjectsOfType<ItemScript>().size(), 0u);
    EXPECT_EQ(haptics->Count(HapticKind::SOFT_IMPACT), 8);
    const int harvested = container->SliceCount();
    EXPECT_GE(harvested, 20);  // 8 fruit of 3 slices, a few may bounce out of the pile
    EXPECT_EQ(slicesText->GetText(), std::to_string(harvested) + "/50");

    // Into the intake zone and stand still: the container empties into the blender.
    ASSERT_TRUE(DriveTo({-2, 0, 0.4f}));
    ASSERT_TRUE(DriveTo({8, 0, 0.4f}));
    Step(0.2f);
    EXPECT_LT(container->SliceCount(), harvested);  // under way, a slice every 0.06 s
    EXPECT_FALSE(blender->on);
    Step(3.0f);
    EXPECT_FALSE(container->HasSlices());
    EXPECT_TRUE(blender->on);
    EXPECT_EQ(slicesText->GetText(), "0/50");

    ProductionScript& line = *blender->Owner().GetComponent<ProductionScript>();
    Step(12.0f);
    EXPECT_FALSE(blender->on);
    EXPECT_TRUE(blender->HasSpace());
    // The jar filled by 2 points per slice at capacity 50; one smoothie per 5 points, the last one partial.
    int made = static_cast<int>(line.items.size());
    EXPECT_EQ(made, (2 * harvested + 4) / 5);

    // Around the machine to the line: the stack takes five.
    ASSERT_TRUE(DriveTo({12, 0, 1}));
    ASSERT_TRUE(DriveTo({12, 0, 9.5f}));
    ASSERT_TRUE(DriveTo({9.5f, 0, 9.5f}));
    Step(0.5f);
    EXPECT_EQ(player->items.size(), 5u);
    EXPECT_EQ(static_cast<int>(line.items.size()), made - 5);
    EXPECT_EQ(itemCounter->GetText(), "5/5");
    for (const Ref<SmoothieScript>& s : player->items) {
        EXPECT_EQ(s->state, ItemState::CARRIED);
        EXPECT_EQ(s->GetTransform().Parent(), &itemPlace->GetTransform());
    }
}

}  // namespace
}  // namespace orchard::test
