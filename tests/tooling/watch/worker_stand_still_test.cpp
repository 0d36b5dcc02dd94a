// The stand-still rule of the invariant watch on a small scene: a line, a
// stall and one worker without a navigation agent, so that it never gets
// anywhere unless the test moves it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/processing/production_script.h"
#include "game/processing/smoothie_script.h"
#include "game/sales/stall_script.h"
#include "game/workers/worker_script.h"
#include "support/scene_fixture.h"
#include "tooling/watch/invariant_watch.h"

namespace orchard::test {
namespace {

class WorkerStandStillTest : public SceneFixture {
protected:
    static constexpr float kDt = 1.0f / 60.0f;

    SmoothieScript& Product(ItemType _type, const Vec3& _at) {
        GameObject& o = scene->CreateObject("Product");
        o.GetTransform().SetPosition(_at);
        SmoothieScript& s = o.AddComponent<SmoothieScript>();
        s.itemType = _type;
        return s;
    }
    ProductionScript& Line(const Vec3& _at, ItemType _type, int _count) {
        GameObject& o = scene->CreateObject("Line");
        o.GetTransform().SetPosition(_at);
        ProductionScript& line = o.AddComponent<ProductionScript>();
        line.maxAmount = 10;
        for (int i = 0; i < _count; ++i) {
            SmoothieScript& s = Product(_type, _at + Vec3(1.5f, 0.0f, float(i)));
            s.SetParent(&line);
            line.items.push_back(s);
        }
        return line;
    }
    StallScript& Stall(const Vec3& _at, ItemType _sells, bool _full) {
        GameObject& o = scene->CreateObject("Stall");
        o.GetTransform().SetPosition(_at);
        StallScript& s = o.AddComponent<StallScript>();
        s.types = {_sells};
        s.maxAmount = 2;
        Start();
        while (_full && s.HasSpace()) {
            SmoothieScript& p = Product(_sells, _at);
            p.state = ItemState::PRODUCTION;
            s.AddItem(p);
        }
        return s;
    }
    WorkerScript& Worker(const Vec3& _at) {
        GameObject& o = scene->CreateObject("Worker");
        o.GetTransform().SetPosition(_at);
        GameObject& place = scene->CreateObject("ItemPlace", &o);
        WorkerScript& w = o.AddComponent<WorkerScript>();
        w.itemPlace = place;
        return w;
    }
    // Plays _seconds with the watch looking after every frame; _each runs before each frame.
    void Play(InvariantWatch& _watch, double _seconds, const std::function<void(double)>& _each = {}) {
        const double end = scene->GetTime().time + _seconds;
        while (scene->GetTime().time + 1e-6 < end) {
            if (_each) _each(scene->GetTime().time);
            Frames(1, kDt);
            _watch.Observe(*scene);
        }
    }
    static bool Reported(const InvariantWatch& _watch) {
        for (const InvariantFailure& f : _watch.Failures())
            if (f.invariant == InvariantWatch::kNoWorkerStuck) return true;
        return false;
    }
};

// A worker that cannot get to its product or its stall, while there is work
// for it, is reported once it has stood for 30 s, and not before.
TEST_F(WorkerStandStillTest, AWorkerStuckWhileThereIsWorkIsReportedAfterThirtySeconds) {
    const struct {
        const char* name;
        bool carries;   // starts with a smoothie on its back (capacity 1: full)
    } cases[] = {
        {"stuck on its way to a product", false},
        {"stuck on its way to a stall", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scene = std::make_unique<Scene>();
        Line({8, 0, 0}, ItemType::SMOOTHIE, 3);
        Stall({-10, 0, 0}, ItemType::SMOOTHIE, false);
        WorkerScript& w = Worker({0, 0, 0});
        Start();
        if (c.carries) w.AddItem(Product(ItemType::SMOOTHIE, {0, 0, 0}));
        InvariantWatch watch;
        watch.Begin(*scene);
        Play(watch, 29.0);
        EXPECT_EQ(w.state, c.carries ? WorkerStates::GIVING : WorkerStates::TAKING);
        EXPECT_FALSE(Reported(watch)) << watch.Describe();
        EXPECT_NEAR(watch.LongestStandStill().seconds, 29.0, 0.6);
        Play(watch, 2.0);
        ASSERT_TRUE(Reported(watch)) << watch.Describe();
        ASSERT_EQ(watch.Failures().size(), 1u) << watch.Describe();
        const InvariantFailure& f = watch.Failures().front();
        EXPECT_GT(f.time, 30.0);
        EXPECT_LT(f.time, 31.0);
        EXPECT_NE(f.figures.find("Worker #"), std::string::npos) << f.figures;
        EXPECT_NE(f.figures.find(c.carries ? "could deliver" : "could fetch"), std::string::npos) << f.figures;
        EXPECT_EQ(watch.LongestStandStill().worker.rfind("Worker #", 0), 0u) << watch.LongestStandStill().worker;
    }
}

// Standing is no fault when there is nothing the worker could do, or when it
// keeps moving or its stack keeps changing.
TEST_F(WorkerStandStillTest, StandingWithoutWorkOrWhileMovingOnIsNoFault) {
    const struct {
        const char* name;
        ItemType stallSells;
        bool stallFull;
        bool carries;     // a smoothie on its back (capacity 1: full)
        int lineCount;
        float stepEvery;  // seconds between moves of 1.5 units by hand (0: never)
    } cases[] = {
        {"every stall full", ItemType::SMOOTHIE, true, false, 3, 0.0f},
        {"full, and the only stall with room sells another kind", ItemType::ICECREAM, false, true, 3, 0.0f},
        {"nothing on a line, nothing carried", ItemType::SMOOTHIE, false, false, 0, 0.0f},
        {"the line's kind is sold by no stall with room", ItemType::ICECREAM, false, false, 3, 0.0f},
        {"moved on every 20 s", ItemType::SMOOTHIE, false, false, 3, 20.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scene = std::make_unique<Scene>();
        Line({8, 0, 0}, ItemType::SMOOTHIE, c.lineCount);
        Stall({-10, 0, 0}, c.stallSells, c.stallFull);
        WorkerScript& w = Worker({0, 0, 0});
        Start();
        if (c.carries) w.AddItem(Product(ItemType::SMOOTHIE, {0, 0, 0}));
        InvariantWatch watch;
        watch.Begin(*scene);
        double movedAt = 0.0;
        Play(watch, 70.0, [&](double _now) {
            if (c.stepEvery <= 0.0f || _now - movedAt < c.stepEvery) return;
            movedAt = _now;
            w.GetTransform().SetPosition(w.GetTransform().Position() + Vec3(0.0f, 0.0f, 1.5f));
        });
        EXPECT_FALSE(Reported(watch)) << watch.Describe();
        EXPECT_LT(watch.LongestStandStill().seconds, 21.0);
    }
}

// Pushed about by others within a unit of one spot is still standing.
TEST_F(WorkerStandStillTest, JostlingOnTheSpotIsStillStanding) {
    Line({8, 0, 0}, ItemType::SMOOTHIE, 3);
    Stall({-10, 0, 0}, ItemType::SMOOTHIE, false);
    WorkerScript& w = Worker({0, 0, 0});
    Start();
    InvariantWatch watch;
    watch.Begin(*scene);
    int frame = 0;
    Play(watch, 32.0, [&](double) {
        const float side = (++frame / 30) % 2 ? 0.4f : -0.4f;
        w.GetTransform().SetPosition({side, 0.0f, 0.0f});
    });
    EXPECT_TRUE(Reported(watch)) << watch.Describe();
}

}  // namespace
}  // namespace orchard::test
