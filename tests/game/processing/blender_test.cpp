#include <gtest/gtest.h>

#include <cmath>

#include "support/harvest_world.h"

namespace orchard::test {
namespace {

class BlenderTest : public HarvestWorld {
protected:
    BlenderTest() { slice = &MakeSliceTemplate("Slice", Color{1, 0, 0, 1}, 0, false); }
    BlendShapes& Jar(BlenderScript& _b) const { return *_b.blended->GetComponent<BlendShapes>(); }
    Material& Mat(const char* _name) const { return *scene->System<MaterialLibrary>().Find(_name); }

    GameObject* slice = nullptr;
};

// With an empty jar, n slices at capacity C fill it to
// T = max(100 - floor(100 n / C), minValue); each smoothie draws 5 back out.
// A small batch's first smoothie stops the fill early; the count then runs
// on from the weight reached.
TEST_F(BlenderTest, BatchSizeFollowsCapacitySlicesAndTheLevelMinimum) {
    const struct {
        int capacity, slices, minValue;
        float fill;
        int smoothies;
    } cases[] = {
        {50, 1, 0, 98, 1},    {50, 3, 0, 94, 2},     {50, 10, 0, 80, 4},    {50, 25, 0, 50, 10},
        {50, 50, 0, 0, 20},   {100, 10, 0, 90, 2},   {100, 50, 0, 50, 10},  {100, 100, 0, 0, 20},
        {50, 50, 50, 50, 10}, {50, 40, 30, 30, 14},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.capacity) + " " + std::to_string(c.slices) + " " + std::to_string(c.minValue));
        BlenderScript& b = MakeMachine<BlenderScript>({8, 0, 4}, 30, ("Blender" + std::to_string(c.capacity) +
                                                                    "_" + std::to_string(c.slices) + "_" +
                                                                    std::to_string(c.minValue))
                                                                       .c_str());
        b.maxAmount = c.capacity;
        b.minValues = {c.minValue, c.minValue, c.minValue};
        ProductionScript& line = *b.Owner().GetComponent<ProductionScript>();
        Start();
        FillContainer(*slice, c.slices);
        ASSERT_EQ(HandOver(b, c.slices), c.slices);
        ASSERT_TRUE(b.on);

        // The weight when the first product stopped the fill: the last one seen before it.
        float lowest = 100.0f, previous = 100.0f, atFirstProduct = -1.0f;
        for (int frame = 0; frame < 60 * 30 && (b.on || frame < 10); ++frame) {
            Frames(1);
            if (atFirstProduct < 0.0f && !line.items.empty()) atFirstProduct = previous;
            previous = Jar(b).Weight(0);
            lowest = std::min(lowest, previous);
        }
        EXPECT_FALSE(b.on);
        int made = static_cast<int>(line.items.size());
        bool fillCompleted = c.slices * 0.1f >= 1.5f;  // the consumption outlasts the 1.5 s fill
        if (fillCompleted) {
            EXPECT_FLOAT_EQ(lowest, c.fill);
            EXPECT_EQ(made, c.smoothies);
        } else {
            // Cut short: at least one, no more than from T, and exactly what the reached weight stands for.
            EXPECT_GE(lowest, c.fill);
            EXPECT_GE(made, 1);
            EXPECT_LE(made, c.smoothies);
            EXPECT_EQ(made, std::max(1, static_cast<int>(std::ceil((100.0f - atFirstProduct) / 5.0f))));
        }
        // The jar is empty again and the line stopped; the blender takes slices.
        EXPECT_FLOAT_EQ(Jar(b).Weight(0), 100.0f);
        EXPECT_FALSE(b.blended->ActiveSelf());
        EXPECT_LE(line.targetCount, 0);
        EXPECT_TRUE(b.HasSpace());
        EXPECT_EQ(b.sliceText->GetText(), "0/" + std::to_string(c.capacity));
        Step(2.0f);
        EXPECT_EQ(static_cast<int>(line.items.size()), made);
        scene->Remove(b.Owner());
        for (Ref<SmoothieScript> s : line.items)
            if (s) scene->Remove(s->Owner());
    }
}

TEST_F(BlenderTest, HasSpaceIsFalseFromTurnOnUntilTheProductThatEmptiesTheJar) {
    BlenderScript& b = MakeMachine<BlenderScript>({8, 0, 4});
    ProductionScript& line = *b.Owner().GetComponent<ProductionScript>();
    Start();
    FillContainer(*slice, 20);
    EXPECT_TRUE(b.HasSpace());
    ASSERT_EQ(HandOver(b, 20), 20);
    ASSERT_TRUE(b.on);
    EXPECT_EQ(b.sliceText->GetText(), "20/50");
    EXPECT_TRUE(b.blenderAnim->Enabled());
    int frames = 0;
    while (b.on && frames < 60 * 20) {
        EXPECT_FALSE(b.HasSpace()) << frames;
        Frames(1);
        ++frames;
    }
    EXPECT_TRUE(b.HasSpace());
    EXPECT_EQ(b.sliceText->GetText(), "0/50");
    EXPECT_EQ(line.items.size(), 8u);  // T = 60: 40 points, 8 smoothies
    EXPECT_TRUE(b.blenderAnim->Enabled());  // on from the first batch, never off
}

TEST_F(BlenderTest, TheJarShowsAfterThePauseAndTheSlicesSpinWithIt) {
    BlenderScript& b = MakeMachine<BlenderScript>({8, 0, 4});
    Start();
    std::vector<SliceScript*> held = FillContainer(*slice, 30);
    HandOver(b, 30);
    Step(1.4f);
    EXPECT_FALSE(b.blended->ActiveSelf());
    EXPECT_FALSE(b.blendEffect->ActiveSelf());
    Step(0.15f);
    EXPECT_TRUE(b.blended->ActiveSelf());
    EXPECT_TRUE(b.blendEffect->ActiveSelf());
    EXPECT_EQ(held[0]->GetTransform().Parent(), &b.blended->GetTransform());
    // The effect rises with the fill, 1.5 (empty) to 3 (full).
    Step(0.75f);
    float e = Jar(b).Weight(0);
    EXPECT_NEAR(b.blendEffect->GetTransform().LocalPosition().y, 1.5f + 1.5f * (100.0f - e) / 100.0f, 0.05f);
    Quat before = b.blended->GetTransform().LocalRotation();
    Frames(6);
    EXPECT_NEAR(Angle(before, b.blended->GetTransform().LocalRotation()), 30.0f, 0.5f);  // 300 degrees per second
    // After the fill of 1.5 s completes, the effect is hidden.
    Step(0.8f);
    EXPECT_FLOAT_EQ(Jar(b).Weight(0), 40.0f);
    EXPECT_FALSE(b.blendEffect->ActiveSelf());
}

// When the first product stops a fill early, the mixing effect does not stay on.
TEST_F(BlenderTest, AFillCutShortHidesTheMixingEffect) {
    BlenderScript& b = MakeMachine<BlenderScript>({8, 0, 4});
    ProductionScript& line = *b.Owner().GetComponent<ProductionScript>();
    Start();
    FillContainer(*slice, 2);
    HandOver(b, 2);
    Step(1.6f);
    ASSERT_TRUE(b.blendEffect->ActiveSelf());
    while (line.items.empty()) Frames(1);
    EXPECT_FALSE(b.blendEffect->ActiveSelf());
    EXPECT_FALSE(b.filling);
    Step(2.0f);
    EXPECT_FALSE(b.blendEffect->ActiveSelf());
    EXPECT_FALSE(b.on);
}

TEST_F(BlenderTest, TheProductColourTrailsTheJarByOneSlice) {
    BlenderScript& b = MakeMachine<BlenderScript>({8, 0, 4});
    GameObject& blue = MakeSliceTemplate("Blue", Color{0, 0, 1, 1}, 0, false);
    GameObject& green = MakeSliceTemplate("Green", Color{0, 1, 0, 1}, 0, false);
    Start();
    // Handed over last-in first-out: red, then blue, then green.
    FillContainer(*slice, 1);  // stays behind, so the container never runs empty
    FillContainer(green, 1);
    FillContainer(blue, 1);
    FillContainer(*slice, 1);
    HandOver(b, 1);
    EXPECT_EQ(Mat("jar").color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(Mat("smoothie").color, (Color{1, 0, 0, 1}));
    HandOver(b, 1);
    EXPECT_EQ(Mat("smoothie").color, (Color{1, 0, 0, 1}));
    Step(0.1f);
    const Color purple{0.5f, 0, 0.5f, 1};
    EXPECT_NEAR(Mat("jar").color.r, purple.r, 1e-4f);
    EXPECT_NEAR(Mat("jar").color.b, purple.b, 1e-4f);
    HandOver(b, 1);
    EXPECT_NEAR(Mat("smoothie").color.r, purple.r, 1e-4f);
    EXPECT_NEAR(Mat("smoothie").color.b, purple.b, 1e-4f);
    Step(0.1f);
    EXPECT_NEAR(Mat("jar").color.g, 0.5f, 1e-4f);
    EXPECT_NEAR(Mat("jar").color.r, 0.25f, 1e-4f);
}

TEST_F(BlenderTest, TheFiftiethSliceStartsTheBatchWithSlicesLeftInTheContainer) {
    BlenderScript& b = MakeMachine<BlenderScript>({8, 0, 4});
    Start();
    FillContainer(*slice, 55);
    EXPECT_EQ(HandOver(b, 55), 50);
    EXPECT_TRUE(b.on);
    EXPECT_EQ(container->SliceCount(), 5);
    EXPECT_FALSE(b.HasSpace());
}

TEST_F(BlenderTest, TenSlicesAndLeavingTheZoneMakeFourSmoothies) {
    BlenderScript& b = MakeMachine<BlenderScript>({8, 0, 4});
    ProductionScript& line = *b.Owner().GetComponent<ProductionScript>();
    Start();
    FillContainer(*slice, 12);
    HandOver(b, 10);
    EXPECT_FALSE(b.on);  // the container still holds two
    b.TurnOn();          // the player leaves the intake
    EXPECT_TRUE(b.on);
    Step(10.0f);
    EXPECT_EQ(line.items.size(), 4u);
    EXPECT_FALSE(b.on);
}

TEST_F(BlenderTest, TurnOnWithoutSlicesDoesNothing) {
    BlenderScript& b = MakeMachine<BlenderScript>({8, 0, 4});
    Start();
    b.TurnOn();
    EXPECT_FALSE(b.on);
    Step(5.0f);
    EXPECT_FALSE(b.blended->ActiveSelf());
    EXPECT_EQ(b.Owner().GetComponent<ProductionScript>()->targetCount, 0);
}

TEST_F(BlenderTest, ASliceLostFromTheJarIsSkippedAndTheBatchStillReachesProduction) {
    BlenderScript& b = MakeMachine<BlenderScript>({8, 0, 4});
    ProductionScript& line = *b.Owner().GetComponent<ProductionScript>();
    Start();
    FillContainer(*slice, 2);
    HandOver(b, 2);
    ASSERT_EQ(b.slices.size(), 2u);
    scene->Remove(b.slices[1]->Owner());  // the last one held falls out before its turn
    Step(1.55f);
    EXPECT_EQ(b.sliceText->GetText(), "2/50");  // the first is shrinking
    Step(0.1f);
    EXPECT_EQ(b.sliceText->GetText(), "0/50");  // consumed, and the missing one skipped at once
    EXPECT_TRUE(b.slices.empty());
    Step(3.0f);
    EXPECT_GE(line.items.size(), 1u);
    EXPECT_FALSE(b.on);
}

TEST_F(BlenderTest, SpaceTableOfTheJar) {
    BlenderScript& b = MakeMachine<BlenderScript>({8, 0, 4});
    const struct {
        float e;
        int leftTwo, smoothies;
        bool space;
    } cases[] = {{100, 50, 20, true}, {2, 1, 0, true}, {1.9f, 0, 0, false}, {37.6f, 18, 7, true}, {0, 0, 0, false}};
    for (const auto& c : cases) {
        Jar(b).SetWeight(0, c.e);
        EXPECT_EQ(b.LeftSpace(2), c.leftTwo) << c.e;
        EXPECT_EQ(b.LeftSmoothies(), c.smoothies) << c.e;
        EXPECT_EQ(b.HasSpace(), c.space) << c.e;
    }
}

TEST_F(BlenderTest, UpgradeShowsTheNextModelAndRaisesTheCapacity) {
    BlenderScript& b = MakeMachine<BlenderScript>({8, 0, 4});
    Start();
    FillContainer(*slice, 8);
    HandOver(b, 7);
    const struct {
        int level, capacity;
        const char* label;
    } cases[] = {{1, 100, "7/100"}, {2, 150, "7/150"}};
    for (const auto& c : cases) {
        b.Upgrade();
        EXPECT_EQ(b.level, c.level);
        EXPECT_EQ(b.maxAmount, c.capacity);
        EXPECT_EQ(b.sliceText->GetText(), c.label);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(b.blenders[i]->ActiveSelf(), i == c.level) << i;
    }
}

}  // namespace
}  // namespace orchard::test
