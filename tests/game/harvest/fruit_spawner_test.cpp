/*
 * Checks how a plot grows fruit: where each place lies, which free place comes next, how the
 * countdown paces growth and how a new fruit swells to size. A test builds a plot from templates,
 * may adjust its fields, then calls Start and advances the world by frames or seconds. Fruits come
 * either from the plot's own countdown or from direct SpawnFruit calls, and both fill the same
 * list and the same grid. Places are told apart by local position, so the tests map a fruit's
 * position back to its index.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "support/harvest_world.h"

namespace orchard::test {
namespace {

class FruitSpawnerTest : public HarvestWorld {
protected:
    // A fruit template named _name (a trigger with an ItemScript) and a spawn
    // effect template; the plot at (-12, 0, 10) grows it.
    FruitSpawner& MakePlot(const std::string& _fruitName, float _spawnTimer = 0.0f) {
        GameObject& fruit = scene->CreateTemplate(_fruitName);
        SphereCollider& trigger = fruit.AddComponent<SphereCollider>();
        trigger.radius = 0.4f;
        trigger.SetTrigger(true);
        ItemScript& item = fruit.AddComponent<ItemScript>();
        item.slice = MakeSliceTemplate(_fruitName + "Slices", Color{1, 0, 0, 1}, 2).GetComponent<SliceScript>();
        effect = &scene->CreateTemplate("SpawnFx");

        GameObject& plotObject = scene->CreateObject("Plot");
        plotObject.GetTransform().SetPosition({-12, 0, 10});
        FruitSpawner& plot = plotObject.AddComponent<FruitSpawner>();
        plot.fruits = {fruit.GetComponent<ItemScript>()};
        plot.spawnEffect = effect;
        // The countdown is in sixtieths of a second. At zero the first frame after Start grows a
        // fruit; a value such as 1e9 keeps it from running out, so that a test controls growth
        // through SpawnFruit alone.
        plot.spawnTimer = _spawnTimer;
        return plot;
    }
    // Searches places 0 to 63 and gives -1 beyond them, enough for the plots of 50 but not for the
    // plot of a thousand.
    static int PlaceOf(const ItemScript& _fruit) {
        for (int i = 0; i < 64; ++i)
            if (ApproxEqual(_fruit.GetTransform().LocalPosition(), FruitSpawner::PlacePosition(i))) return i;
        return -1;
    }
    static bool HasEffect(const ItemScript& _fruit) {
        for (Transform* c : _fruit.GetTransform().Children())
            if (c->Owner().Name() == "SpawnFx") return true;
        return false;
    }
    // Harvest bookkeeping without the roller: what a cut does to the plot.
    void TakeFruit(FruitSpawner& _plot, ItemScript& _fruit) {
        // The plot drops the fruit from its list while the object still exists; then the scene
        // removes it. Skipping the first call would leave the plot's own bookkeeping out of the
        // harvest.
        _plot.RemoveFruit(_fruit);
        scene->Remove(_fruit.Owner());
    }
    // Counts the fruits in the scene rather than the plot's list, so a fruit grown but not listed
    // would show up too.
    int FruitCount() const { return static_cast<int>(scene->FindObjectsOfType<ItemScript>().size()); }

    GameObject* effect = nullptr;
};

TEST_F(FruitSpawnerTest, SpawnPlacesFormEightColumnsAndRowsTwoAndAHalfApart) {
    struct Case {
        int index;
        float x, z;
    };
    // Column is index % 8 at 2.25 apart, row is index / 8 at 2.5 apart, both from -8. Index 20 is
    // column 4, row 2: x = -8 + 9 = 1, z = -8 + 5 = -3.
    const Case cases[] = {{0, -8, -8},     {1, -5.75f, -8}, {7, 7.75f, -8}, {8, -8, -5.5f},
                          {15, 7.75f, -5.5f}, {20, 1, -3}, {19, -1.25f, -3}, {48, -8, 7},  {49, -5.75f, 7}};
    for (const Case& c : cases) {
        Vec3 p = FruitSpawner::PlacePosition(c.index);
        EXPECT_FLOAT_EQ(p.x, c.x) << c.index;
        EXPECT_FLOAT_EQ(p.y, 0.35f) << c.index;
        EXPECT_FLOAT_EQ(p.z, c.z) << c.index;
    }
}

// The free-place search finds each fruit's place from its position: every
// place of the largest plot maps back to itself, and a spot between places,
// beside the grid or off the ground maps to none.
TEST_F(FruitSpawnerTest, EveryPlaceOfTheLargestPlotIsFoundFromItsPosition) {
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(FruitSpawner::PlaceIndex(FruitSpawner::PlacePosition(i)), i);
    // In order: halfway between columns, halfway between rows, one column before the grid, a ninth
    // column (which must not wrap round to place 8), one row before the grid, one unit too high,
    // and a thousandth off a place.
    const Vec3 off[] = {{-8 + 1.125f, 0.35f, -8}, {-8, 0.35f, -8 + 1.25f}, {-8 - 2.25f, 0.35f, -8}, {-8 + 8 * 2.25f, 0.35f, -8},
                        {-8, 0.35f, -8 - 2.5f}, {-8, 1.35f, -8}, {-8 + 1e-3f, 0.35f, -8}};
    for (const Vec3& p : off) EXPECT_EQ(FruitSpawner::PlaceIndex(p), -1) << p.x << ", " << p.y << ", " << p.z;
}

TEST_F(FruitSpawnerTest, AFullPlotOfAThousandPlacesRefillsTheOneHarvested) {
    FruitSpawner& plot = MakePlot("plum", 1e9f);
    plot.maxCount = 1000;
    Start();
    for (int i = 0; i < 1000; ++i) plot.SpawnFruit(false);
    ASSERT_EQ(plot.currentFruits.size(), 1000u);
    // Compares positions directly because PlaceOf stops at 63 and would give -1 for place 777.
    ItemScript* taken = nullptr;
    for (const Ref<ItemScript>& f : plot.currentFruits)
        if (ApproxEqual(f->GetTransform().LocalPosition(), FruitSpawner::PlacePosition(777))) taken = f.Get();
    ASSERT_NE(taken, nullptr);
    TakeFruit(plot, *taken);
    // With 999 places taken, 777 is the one free place, so the search has to pass over every lower
    // index first.
    EXPECT_TRUE(ApproxEqual(plot.SpawnPlace(), FruitSpawner::PlacePosition(777)));
}

TEST_F(FruitSpawnerTest, StrawberryPlotShowsItsFirstRowThenGrowsPlaceEightWithTheEffect) {
    FruitSpawner& plot = MakePlot("strawberry");
    Start();
    ASSERT_EQ(plot.currentFruits.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(PlaceOf(*plot.currentFruits[i]), i);
        EXPECT_EQ(plot.currentFruits[i]->spawner.Get(), &plot);
        EXPECT_EQ(plot.currentFruits[i]->GetTransform().Parent(), &plot.GetTransform());
    }
    Frames(1);
    ASSERT_EQ(plot.currentFruits.size(), 9u);
    EXPECT_EQ(PlaceOf(*plot.currentFruits[8]), 8);
    // The plot stands at (-12, 0, 10) and place 8 is (-8, 0.35, -5.5) in its space, which gives x
    // = -20 and z = 4.5.
    Vec3 world = plot.currentFruits[8]->GetTransform().Position();
    EXPECT_NEAR(world.x, -20.0f, 1e-4f);
    EXPECT_NEAR(world.z, 4.5f, 1e-4f);

    Step(0.3f);  // the grow is over, the effect shows on the timed fruit only
    for (int i = 0; i < 8; ++i) EXPECT_FALSE(HasEffect(*plot.currentFruits[i])) << i;
    EXPECT_TRUE(HasEffect(*plot.currentFruits[8]));
}

TEST_F(FruitSpawnerTest, StrawberryTestIsCaseSensitive) {
    FruitSpawner& plot = MakePlot("Strawberry", 1000.0f);
    Start();
    // A lower-case "strawberry" plot already holds eight fruits at this point; the capital S gets
    // no first row.
    EXPECT_TRUE(plot.currentFruits.empty());
}

TEST_F(FruitSpawnerTest, OtherPlotStartsEmptyAndGrowsPlaceZeroWithTheEffectInItsFirstFrame) {
    FruitSpawner& plot = MakePlot("cherry");
    Start();
    EXPECT_TRUE(plot.currentFruits.empty());
    Frames(1);
    ASSERT_EQ(plot.currentFruits.size(), 1u);
    EXPECT_EQ(PlaceOf(*plot.currentFruits[0]), 0);
    Step(0.3f);
    EXPECT_TRUE(HasEffect(*plot.currentFruits[0]));
}

TEST_F(FruitSpawnerTest, AHarvestedPlaceIsReusedBeforeHigherFreePlaces) {
    FruitSpawner& plot = MakePlot("plum", 1e9f);
    Start();
    for (int i = 0; i < 10; ++i) plot.SpawnFruit(false);
    ItemScript* third = nullptr;
    for (const Ref<ItemScript>& f : plot.currentFruits)
        if (PlaceOf(*f) == 3) third = f.Get();
    ASSERT_NE(third, nullptr);
    TakeFruit(plot, *third);
    plot.SpawnFruit(false);
    // _fruit refers to the fruit spawned last, so it shows which place the call above chose.
    EXPECT_EQ(PlaceOf(*plot._fruit), 3);
    plot.SpawnFruit(false);
    EXPECT_EQ(PlaceOf(*plot._fruit), 10);
}

TEST_F(FruitSpawnerTest, AFullPlotGrowsNothingUntilOneHarvestLetsExactlyOneMoreGrow) {
    FruitSpawner& plot = MakePlot("plum", 1e9f);
    Start();
    // Five calls more than the plot's 50 places; the extra ones must add nothing.
    for (int i = 0; i < 55; ++i) plot.SpawnFruit(false);
    ASSERT_EQ(plot.currentFruits.size(), 50u);
    std::set<int> places;
    for (const Ref<ItemScript>& f : plot.currentFruits) places.insert(PlaceOf(*f));
    // Fifty different indices with lowest 0 and highest 49 can only be 0 to 49, so no place is
    // doubled or left out.
    EXPECT_EQ(places.size(), 50u);
    EXPECT_EQ(*places.begin(), 0);
    EXPECT_EQ(*places.rbegin(), 49);

    // The timer keeps cycling on a full plot.
    plot.spawnTimer = 0.0f;
    // Thirty sixtieths make half a second, so the 1.2 seconds below span more than two intervals.
    plot.maxTimer = 30.0f;
    Step(1.2f);
    EXPECT_EQ(FruitCount(), 50);

    ItemScript* victim = plot.currentFruits[20].Get();
    int freed = PlaceOf(*victim);
    TakeFruit(plot, *victim);
    Frames(1);
    // Had the countdown stayed expired while the plot was full, the freed place would have been
    // refilled in this very frame.
    EXPECT_EQ(FruitCount(), 49);
    Step(0.5f);  // one interval of 30 sixtieths
    EXPECT_EQ(FruitCount(), 50);
    EXPECT_EQ(PlaceOf(*plot._fruit), freed);
    Step(1.0f);
    EXPECT_EQ(FruitCount(), 50);
}

// The level changes the interval from the spawn after the one counting down.
TEST_F(FruitSpawnerTest, SetLevelKeepsTheRunningCountdown) {
    FruitSpawner& plot = MakePlot("plum");
    Start();
    std::vector<int> spawnFrames;
    size_t seen = 0;
    for (int frame = 1; frame <= 240; ++frame) {
        // The first fruit comes in frame 1 and starts a countdown of 80, which is still running
        // here. The expected spawns are therefore near frames 1, 81 and 141.
        if (frame == 30) plot.SetLevel(2);
        Frames(1);
        // Nothing is harvested in this test, so a change in size means a spawn.
        if (plot.currentFruits.size() != seen) {
            seen = plot.currentFruits.size();
            spawnFrames.push_back(frame);
        }
    }
    EXPECT_EQ(plot.farmLevel, 2);
    EXPECT_FLOAT_EQ(plot.maxTimer, 60.0f);
    ASSERT_GE(spawnFrames.size(), 3u);
    EXPECT_EQ(spawnFrames[0], 1);
    EXPECT_NEAR(spawnFrames[1] - spawnFrames[0], 80, 1);  // the initial interval of 80 was counting down
    EXPECT_NEAR(spawnFrames[2] - spawnFrames[1], 60, 1);
}

TEST_F(FruitSpawnerTest, InitializeSetsTheIntervalFromTheFarmLevelAfterOneAndAHalfSeconds) {
    const struct {
        int level;
        float interval;
    } cases[] = {{0, 90}, {1, 75}, {2, 60}, {3, 45}};
    std::vector<FruitSpawner*> plots;
    for (const auto& c : cases) {
        plots.push_back(&MakePlot("plum" + std::to_string(c.level), 1e9f));
        // Sets the field directly instead of calling SetLevel, so the interval stays at its
        // initial 80 until the delayed initialization reads the level.
        plots.back()->farmLevel = c.level;
    }
    Start();
    Step(1.4f);
    for (FruitSpawner* p : plots) EXPECT_FLOAT_EQ(p->maxTimer, 80.0f) << p->farmLevel;
    // Brings the total to 1.55 seconds, just past the delay. The interval is then 90 less 15 per
    // level, so level 2 gives 60.
    Step(0.15f);
    for (size_t i = 0; i < plots.size(); ++i) {
        EXPECT_FLOAT_EQ(plots[i]->maxTimer, cases[i].interval) << cases[i].level;
        EXPECT_FLOAT_EQ(FruitSpawner::IntervalForLevel(cases[i].level), cases[i].interval);
    }
}

TEST_F(FruitSpawnerTest, AFruitGrowsFromNothingThenSquashesAndStretchesBackToItsSize) {
    FruitSpawner& plot = MakePlot("plum", 1e9f);
    Start();
    plot.SpawnFruit(false);
    Transform& t = plot._fruit->GetTransform();
    EXPECT_EQ(t.LocalScale(), Vec3::Zero());
    float highest = 0.0f, lowestAfterGrow = 10.0f;
    for (int frame = 1; frame <= 48; ++frame) {
        Frames(1);
        highest = std::max(highest, t.LocalScale().y);
        // The first 16 frames are left out because the fruit grows from zero then, and that would
        // hide the later squash to 0.85.
        if (frame > 16) lowestAfterGrow = std::min(lowestAfterGrow, t.LocalScale().y);
    }
    EXPECT_NEAR(highest, 1.2f, 0.02f);
    EXPECT_NEAR(lowestAfterGrow, 0.85f, 0.02f);
    EXPECT_FLOAT_EQ(t.LocalScale().x, 1.0f);
    EXPECT_FLOAT_EQ(t.LocalScale().y, 1.0f);
}

}  // namespace
}  // namespace orchard::test
