#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "support/harvest_world.h"

namespace orchard::test {
namespace {

constexpr float kStep = 0.02f;     // the physics step
constexpr float kSlicePace = 0.06f;  // a slice every third step: the timer of 3 sixtieths runs out on it

// Counts the physics steps on the intake: the vehicle's own box is inside
// the whole time, so its pair with the intake stays once a step; each step
// it notes how many slices the container holds.
class StepProbe : public Behaviour {
public:
    void OnTriggerStay(Collider& _other, float /*_step*/) override {
        if (&_other.Owner() != player) return;
        counts->push_back(container->SliceCount());
    }
    GameObject* player = nullptr;
    ContainerScript* container = nullptr;
    std::shared_ptr<std::vector<int>> counts = std::make_shared<std::vector<int>>();
};

// The vehicle with its tub, walls and roller (every one of them a collider of
// its body) at a machine whose intake is a "Stock" trigger 3.2 units square.
class StockIntake : public HarvestWorld {
protected:
    template <class Machine>
    Machine& MakeMachineWithIntake() {
        Machine& machine = MakeMachine<Machine>({8, 0, 4}, 10, "Machine");
        machine.maxAmount = 60;
        intake = &MakeBox("Stock", "Default", {0, 1, -3.6f}, {3.2f, 2, 3.2f}, true, &machine.Owner());
        intake->SetTag("Stock");
        return machine;
    }
    BlenderScript& MakeMachineOfKind(bool _icecream) {
        return _icecream ? static_cast<BlenderScript&>(MakeMachineWithIntake<IcecreamMachineScript>())
                         : MakeMachineWithIntake<BlenderScript>();
    }
    GameObject* intake = nullptr;
};

struct PaceCase {
    bool icecream;
    int slices;
    float frame;  // seconds
};
void PrintTo(const PaceCase& _c, std::ostream* _os) {
    *_os << (_c.icecream ? "ice-cream machine, " : "blender, ") << _c.slices << " slices, frames of 1/"
         << std::lround(1.0f / _c.frame) << " s";
}

class StockPace : public StockIntake, public ::testing::WithParamInterface<PaceCase> {};

// Standing still in the intake hands one slice over every 0.06 s, whatever
// the frame rate and however many colliders of the vehicle are inside.
TEST_P(StockPace, OneSliceEveryThirdStepNeverTwoInAFrame) {
    const PaceCase c = GetParam();
    BlenderScript& machine = MakeMachineOfKind(c.icecream);
    StepProbe& probe = intake->AddComponent<StepProbe>();
    probe.player = playerObject;
    probe.container = container;
    Place({8, 0, 0.4f}, 0.0f);
    FillContainer(MakeSliceTemplate("Slice", Color{1, 0.2f, 0.2f, 1}), c.slices);
    Start();
    int held = container->SliceCount();
    for (int frame = 0; frame < int(4.0f / c.frame) && container->HasSlices(); ++frame) {
        scene->Frame(c.frame);
        EXPECT_LE(held - container->SliceCount(), 1) << "two slices in one frame, frame " << frame;
        held = container->SliceCount();
    }
    ASSERT_FALSE(container->HasSlices());
    EXPECT_EQ(machine.SliceCount(), c.slices);
    EXPECT_TRUE(machine.on);
    // The step in which the k-th slice had left (the probe may hear its step
    // before or after the player does: one step either way).
    const std::vector<int>& counts = *probe.counts;
    std::vector<int> left;
    for (int k = 1; k <= c.slices; ++k)
        for (size_t s = 0; s < counts.size(); ++s)
            if (counts[s] <= c.slices - k) {
                left.push_back(int(s));
                break;
            }
    ASSERT_EQ(int(left.size()), c.slices);
    for (int k = 1; k < c.slices; ++k)
        EXPECT_NEAR(float(left[size_t(k)] - left[0]) * kStep, float(k) * kSlicePace, kStep + 1e-4f)
            << "slice " << k + 1 << " of " << c.slices;
}

std::vector<PaceCase> PaceCases() {
    std::vector<PaceCase> cases;
    for (bool icecream : {false, true})
        for (int m : {1, 2, 20, 49})
            for (float frame : {1.0f / 30.0f, 1.0f / 60.0f, 1.0f / 144.0f}) cases.push_back({icecream, m, frame});
    return cases;
}
INSTANTIATE_TEST_SUITE_P(Machines, StockPace, ::testing::ValuesIn(PaceCases()));

// Driving straight into the intake and stopping with the roller's rear face
// about at the intake's far edge: whichever parts of the vehicle are inside,
// the machine starts only when it is full, the container is empty, or the
// whole vehicle has gone.
class StockStop : public StockIntake, public ::testing::WithParamInterface<float> {};

TEST_P(StockStop, TheMachineStartsOnlyFullEmptyOrWhenTheVehicleHasLeft) {
    BlenderScript& machine = MakeMachineWithIntake<BlenderScript>();
    machine.maxAmount = 50;
    Place({8, 0, -4}, 0.0f);
    FillContainer(MakeSliceTemplate("Slice", Color{1, 0.2f, 0.2f, 1}), 10);
    Begin();
    const float c = std::sqrt(0.5f);
    Stick({-c, c});  // straight along +z
    while (Position().z < GetParam()) Frames(1);
    Stick({0, 0});
    const float stop = Position().z;
    for (int frame = 0; frame < 120; ++frame) {
        Frames(1);
        if (machine.on) {
            EXPECT_TRUE(!container->HasSlices() || machine.SliceCount() >= machine.maxAmount)
                << "stopped at z " << stop << ": on with " << machine.SliceCount() << " slices, "
                << container->SliceCount() << " still in the container";
            break;
        }
    }
    EXPECT_EQ(machine.SliceCount(), 10) << "stopped at z " << stop;
    EXPECT_TRUE(machine.on);
}

// Stops from z 0.45 to 1.05: the roller's rear face (1.25 ahead of the
// vehicle's centre) from 0.3 inside to 0.3 beyond the far edge (z 2).
INSTANTIATE_TEST_SUITE_P(AlongTheFarEdge, StockStop,
                         ::testing::Values(0.45f, 0.5f, 0.55f, 0.6f, 0.65f, 0.7f, 0.72f, 0.75f, 0.78f, 0.8f, 0.85f,
                                           0.9f, 0.95f, 1.0f, 1.05f));

}  // namespace
}  // namespace orchard::test
