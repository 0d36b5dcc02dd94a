/*
 * Runs timers, delayed calls, routines and fixed steps at 30, 60 and 144 frames per second and
 * checks when they fire in game time. Small behaviours record the time of each firing, and
 * ExpectOnSchedule holds the list against multiples of the period. The later tests turn to the
 * limits on one long frame and to how routines stop, from outside or from within. Behaviours are
 * added before Start, and Step then moves the game time on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/scene/behaviour.h"
#include "platform/scene/scene_system.h"
#include "support/scene_fixture.h"

namespace orchard::test {
namespace {

// A frame-count timer as the game writes them: 120 units at 60 per second.
// With `carry` the overshoot below 0 counts towards the next period.
class Countdown : public Behaviour {
public:
    void Update(float _dt) override {
        timer -= 60.0f * _dt;
        if (timer <= 0.0f) {
            fires.push_back(GetTime().time);
            // 120 units at 60 per second last 2 s. If the frame ends at -1.5, carrying sets 118.5
            // and the next period is shorter by the overshoot; without it the full 120 starts
            // late.
            timer = carry ? timer + 120.0f : 120.0f;
        }
    }
    bool carry = true;
    float timer = 120.0f;
    std::vector<double> fires;
};

// A delayed call that schedules itself again, and a routine with waits.
class Repeater : public Behaviour {
public:
    void OnStart() override {
        Invoke(&Repeater::Ring, 0.5f);
        StartRoutine(Pulse());
    }
    void Ring() {
        rings.push_back(GetTime().time);
        // Schedules the next ring from inside the current one, so lateness that piled up would
        // show after twenty rings.
        Invoke(&Repeater::Ring, 0.5f);
    }
    Routine Pulse() {
        while (true) {
            co_await Wait(0.5f);
            pulses.push_back(GetTime().time);
        }
    }
    std::vector<double> rings;
    std::vector<double> pulses;
};

class StepCounter final : public SceneSystem {
public:
    explicit StepCounter(Scene&) {}
    void FixedStep(float _step) override {
        ++steps;
        total += _step;
    }
    int steps = 0;
    double total = 0.0;
};

class TimersTest : public SceneFixture, public ::testing::WithParamInterface<int> {
protected:
    float Dt() const { return 1.0f / static_cast<float>(GetParam()); }
};

// Every firing happens at the first frame that reaches its due time, never before.
void ExpectOnSchedule(const std::vector<double>& _fires, double _period, size_t _count, float _dt) {
    // A failure here leaves only this helper, not the test that called it; it also keeps the loop
    // from judging a list of the wrong length.
    ASSERT_EQ(_fires.size(), _count);
    for (size_t i = 0; i < _fires.size(); ++i) {
        // At 30 per second with a period of 2 s, the third firing must fall between 6 and about
        // 6.033 s; 1e-4 absorbs rounding.
        double due = _period * static_cast<double>(i + 1);
        EXPECT_GE(_fires[i], due - 1e-4) << "firing " << i;
        EXPECT_LT(_fires[i], due + _dt + 1e-4) << "firing " << i;
    }
}

TEST_P(TimersTest, CountdownTimersFireAtTheSameGameTimesAtEveryFrameRate) {
    Countdown& carrying = scene->CreateObject("Carry").AddComponent<Countdown>();
    Countdown& resetting = scene->CreateObject("Reset").AddComponent<Countdown>();
    resetting.carry = false;
    Start();
    Step(11.0f, Dt());  // the fifth firing is due at 10 s: stop between firings
    ExpectOnSchedule(carrying.fires, 2.0, 5, Dt());
    // A timer set back to its full value loses the overshoot: each period may
    // end up to a frame late, but never early.
    ASSERT_GE(resetting.fires.size(), 4u);
    EXPECT_NEAR(resetting.fires[0], carrying.fires[0], 1e-9);
    for (size_t i = 1; i < resetting.fires.size(); ++i) {
        double period = resetting.fires[i] - resetting.fires[i - 1];
        EXPECT_GE(period, 2.0 - 1e-4);
        EXPECT_LT(period, 2.0 + Dt() + 1e-4);
    }
}

TEST_P(TimersTest, DelayedCallsAndRoutineWaitsKeepTheirTimesAtEveryFrameRate) {
    Repeater& r = scene->CreateObject("R").AddComponent<Repeater>();
    Start();
    Step(10.25f, Dt());
    ExpectOnSchedule(r.rings, 0.5, 20, Dt());
    ExpectOnSchedule(r.pulses, 0.5, 20, Dt());
}

TEST_P(TimersTest, ADelayThatIsNoWholeNumberOfFramesRunsInTheFirstFrameThatReachesIt) {
    Repeater& r = scene->CreateObject("R").AddComponent<Repeater>();
    Start();
    std::vector<double> at;
    // At 144 per second 0.3 s is 43.2 frames, so counted from 0 the 44th is the first to reach it,
    // at about 0.3056 s.
    scene->GetScheduler().Invoke(r, 0.3f, [&] { at.push_back(scene->GetTime().time); });
    Step(1.0f, Dt());
    ExpectOnSchedule(at, 0.3, 1, Dt());
}

TEST_P(TimersTest, PhysicsStepsFollowGameTimeAtEveryFrameRate) {
    StepCounter& steps = scene->System<StepCounter>();
    Step(10.0f, Dt());
    // 500 steps in 10 s make 0.02 s each; one step more or less is allowed.
    EXPECT_NEAR(steps.steps, 500, 1);
    EXPECT_NEAR(steps.total, 10.0, 0.021);
}

INSTANTIATE_TEST_SUITE_P(FrameRates, TimersTest, ::testing::Values(30, 60, 144),
                         [](const ::testing::TestParamInfo<int>& _i) { return std::to_string(_i.param) + "fps"; });

class FrameTest : public SceneFixture {};

TEST_F(FrameTest, ALongFrameIsClampedAndItsPhysicsStepsAreCapped) {
    scene->MutableSettings().maxStepsPerFrame = 5;
    StepCounter& steps = scene->System<StepCounter>();
    scene->Frame(2.0f);
    EXPECT_FLOAT_EQ(scene->GetTime().deltaTime, 0.333f);
    EXPECT_NEAR(scene->GetTime().time, 0.333, 1e-6);
    // 0.333 s holds 16 whole steps of 0.02 s; the cap lets 5 run.
    EXPECT_EQ(steps.steps, 5);
    // The stall is not paid back later: the next frames run one step each.
    Frames(3, 0.02f);
    // One step per frame plus one for a remainder; working off the 11 skipped steps would exceed
    // this.
    EXPECT_LE(steps.steps, 5 + 3 + 1);
}

class Stopper : public Behaviour {
public:
    void OnStart() override {
        StartRoutine(Count(a));
        StartRoutine(Count(b));
        Invoke(&Stopper::Ring, 1.0f);
    }
    // The counter is held by reference across waits, so it has to outlive the routine; here it is
    // a member of the behaviour.
    Routine Count(int& _n) {
        while (true) {
            co_await Wait(0.1f);
            ++_n;
        }
    }
    Routine StopsItself() {
        ++selfSteps;
        // Called while this very routine is running: it still goes on to its next wait, but must
        // not be resumed after it.
        StopAllRoutines();
        co_await Wait(0.1f);
        ++selfSteps;  // never
    }
    void Ring() { ++rings; }
    void Stop() { StopAllRoutines(); }
    void StartSelfStopper() { StartRoutine(StopsItself()); }
    int a = 0;
    int b = 0;
    int rings = 0;
    int selfSteps = 0;
};

TEST_F(FrameTest, RoutinesOfABehaviourStopTogetherWhileItsDelayedCallsStay) {
    Stopper& s = scene->CreateObject("S").AddComponent<Stopper>();
    Stopper& other = scene->CreateObject("Other").AddComponent<Stopper>();
    Start();
    Step(0.5f);
    int a = s.a, b = s.b;
    // 0.5 s holds five waits of 0.1 s; one fewer is accepted.
    EXPECT_GE(a, 4);
    EXPECT_EQ(a, b);
    s.Stop();
    EXPECT_EQ(scene->GetScheduler().RoutineCount(s), 0u);
    Step(1.0f);
    EXPECT_EQ(s.a, a);
    EXPECT_EQ(s.b, b);
    EXPECT_EQ(s.rings, 1) << "delayed calls are not routines";
    EXPECT_GE(other.a, 14) << "another behaviour's routines go on";
    EXPECT_EQ(scene->GetScheduler().RoutineCount(other), 2u);
}

TEST_F(FrameTest, ARoutineRunsAtOnceToItsFirstWaitAndCanStopItself) {
    Stopper& s = scene->CreateObject("S").AddComponent<Stopper>();
    Start();
    // Clears the two routines from OnStart, so the final count speaks for the self-stopper alone.
    s.Stop();
    s.StartSelfStopper();
    EXPECT_EQ(s.selfSteps, 1) << "ran up to its first wait inside StartRoutine";
    Step(1.0f);
    EXPECT_EQ(s.selfSteps, 1);
    EXPECT_EQ(scene->GetScheduler().RoutineCount(s), 0u);
}

}  // namespace
}  // namespace orchard::test
