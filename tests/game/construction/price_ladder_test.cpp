// The built-in farm's prices climb in even steps: sorted, each build zone's
// price is 1.3 to 2.5 times the one before it, and so is each level of a
// machine after the level before it. A price that jumps (a 200 first level
// and an 11 000 second) leaves the player waiting a quarter of an hour.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "game/construction/build_script.h"
#include "game/construction/upgrade_script.h"
#include "platform/data/scene_loader.h"
#include "platform/scene/game_object.h"
#include "support/scene_fixture.h"

namespace orchard::test {
namespace {

constexpr double kLeastStep = 1.3;
constexpr double kMostStep = 2.5;

struct Price {
    std::string what;
    int32_t coins = 0;
};

// Where a ladder of prices (in buying order) steps by less than kLeastStep or more than kMostStep, one line each.
std::string Jumps(const std::vector<Price>& _ladder) {
    std::ostringstream out;
    for (size_t i = 1; i < _ladder.size(); ++i) {
        const double step = double(_ladder[i].coins) / double(_ladder[i - 1].coins);
        if (step < kLeastStep - 1e-9 || step > kMostStep + 1e-9)
            out << _ladder[i - 1].what << " " << _ladder[i - 1].coins << " -> " << _ladder[i].what << " "
                << _ladder[i].coins << ": x" << step << "\n";
    }
    return out.str();
}

TEST(PriceStepTest, JumpsAreCaughtAtBothEnds) {
    struct Case {
        std::vector<int32_t> coins;
        bool even;
    };
    const Case cases[] = {
        {{200, 260, 650}, true},   // x1.3, x2.5: the bounds themselves
        {{200, 250, 600}, false},  // x1.25
        {{200, 400, 1001}, false}, // x2.5025
        {{200, 11000}, false},
        {{500}, true},
    };
    for (const Case& c : cases) {
        std::vector<Price> ladder;
        for (int32_t coins : c.coins) ladder.push_back({"p", coins});
        EXPECT_EQ(Jumps(ladder).empty(), c.even) << ::testing::PrintToString(c.coins);
    }
}

class BuiltinPriceStepTest : public SceneFixture {
protected:
    void SetUp() override {
        SceneLoadResult r = LoadBuiltinScene();
        ASSERT_TRUE(r.Ok()) << (r.faults.empty() ? "" : r.faults[0].message);
        farm = std::move(r.scene);
        // The zones standing in the scene, locked ones too, and the machine
        // upgrade zones that arrive with the buildings the zones raise.
        for (GameObject* o : farm->Objects())
            for (BuildScript* zone : o->GetComponents<BuildScript>()) {
                if (auto* upgrade = dynamic_cast<UpgradeScript*>(zone)) {
                    machines.push_back(upgrade);
                    continue;
                }
                zones.push_back(zone);
                for (const Builds& entry : zone->builds)
                    if (const GameObject* built = entry.buildTemplate.Get())
                        for (UpgradeScript* upgrade : built->GetComponentsInChildren<UpgradeScript>())
                            if (std::find(machines.begin(), machines.end(), upgrade) == machines.end())
                                machines.push_back(upgrade);
            }
    }
    std::unique_ptr<Scene> farm;
    std::vector<BuildScript*> zones;
    std::vector<UpgradeScript*> machines;
};

TEST_F(BuiltinPriceStepTest, BuildZonesClimbInEvenSteps) {
    ASSERT_GE(zones.size(), 7u) << "the stalls, the ice-cream machine and the three fruit plots";
    std::vector<Price> ladder;
    for (BuildScript* zone : zones) {
        const std::string name = zone->Owner().Path();
        // The zone's label and its building's entry ask the same price.
        for (const Builds& entry : zone->builds) {
            if (entry.type == zone->type) {
                EXPECT_EQ(entry.maxCapacity, zone->maxCapacity) << name;
            }
        }
        ladder.push_back({name, zone->maxCapacity});
    }
    std::stable_sort(ladder.begin(), ladder.end(), [](const Price& _a, const Price& _b) { return _a.coins < _b.coins; });
    EXPECT_EQ(Jumps(ladder), "");
}

TEST_F(BuiltinPriceStepTest, EachMachineClimbsInEvenSteps) {
    ASSERT_EQ(machines.size(), 2u) << "the blender's and the ice-cream machine's upgrade zones";
    for (UpgradeScript* machine : machines) {
        const std::string name = machine->Owner().Path();
        // The levels on sale, from the scene's level up to the top; the level
        // after level L costs capacities[L], the first of them also the zone's price.
        ASSERT_GE(machine->level, 0) << name;
        ASSERT_GE(int(machine->capacities.size()), machine->maxLevel) << name;
        EXPECT_EQ(machine->maxCapacity, machine->capacities[size_t(machine->level)]) << name << ": the first level's label";
        std::vector<Price> ladder;
        for (int32_t level = machine->level; level < machine->maxLevel; ++level)
            ladder.push_back({name + " level " + std::to_string(level + 1), machine->capacities[size_t(level)]});
        ASSERT_GE(ladder.size(), 2u) << name;
        EXPECT_EQ(Jumps(ladder), "");
    }
}

}  // namespace
}  // namespace orchard::test
