/*
 * Checks in what order and how often creation, start-up and per-frame hooks run. Probes on the
 * scene's objects append to one shared log, which the fixture empties before each test. A test
 * builds objects, moves the scene on with Start and Frames, then compares the log, whole or
 * filtered by prefix. Since all objects write to the same list, the order between objects is
 * checked as well as the order within one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/behaviour.h"
#include "support/scene_fixture.h"

namespace orchard::test {
namespace {

std::vector<std::string> gLog;

// Logs each hook as "hook:object".
class LifeProbe : public Behaviour {
public:
    void OnCreate() override {
        gLog.push_back("create:" + Owner().Name());
        // A loaded object sees every other loaded object in its creation step.
        if (!lookFor.empty()) sawOther = GetScene().FindByName(lookFor) != nullptr;
    }
    void OnStart() override { gLog.push_back("start:" + Owner().Name()); }
    void Update(float) override { gLog.push_back("update:" + Owner().Name()); }
    void OnRemove() override { gLog.push_back("remove:" + Owner().Name()); }
    std::string lookFor;
    bool sawOther = false;
};

// Creates an object with a probe in its per-frame step of frame 2.
class Spawner : public Behaviour {
public:
    void Update(float) override {
        // The test for frame 2 makes this happen once. The log entry goes in before the object is
        // made, so a creation step run at once lands directly after it.
        if (GetTime().frameCount == 2) {
            gLog.push_back("spawning");
            GetScene().CreateObject("Spawned").AddComponent<LifeProbe>();
        }
    }
};

class LifecycleTest : public SceneFixture {
protected:
    LifecycleTest() { gLog.clear(); }
    std::vector<std::string> Only(const std::string& _prefix) const {
        std::vector<std::string> out;
        for (const std::string& s : gLog)
            if (s.rfind(_prefix, 0) == 0) out.push_back(s);
        return out;
    }
    // A missing entry gives gLog.size(), one past the last valid index, so it compares as later
    // than every entry present.
    size_t IndexOf(const std::string& _entry) const {
        for (size_t i = 0; i < gLog.size(); ++i)
            if (gLog[i] == _entry) return i;
        return gLog.size();
    }
};

TEST_F(LifecycleTest, EveryCreationStepOfALoadedSceneRunsBeforeAnyStartUp) {
    // Deferral has to be on before the first AddComponent. Otherwise each creation step would run
    // right there, and A would look for C before C exists.
    scene->DeferCreation(true);
    GameObject& a = scene->CreateObject("A");
    // The name is set after AddComponent returns, which is early enough only because OnCreate is
    // being held back.
    a.AddComponent<LifeProbe>().lookFor.assign(1, 'C');  // an object created after A
    scene->CreateObject("B", &a).AddComponent<LifeProbe>();
    scene->CreateObject("C").AddComponent<LifeProbe>();
    EXPECT_TRUE(gLog.empty()) << "no hook runs while the scene is being built";
    scene->DeferCreation(false);
    Start();
    EXPECT_EQ(gLog, (std::vector<std::string>{"create:A", "create:B", "create:C", "start:A", "start:B", "start:C"}));
    EXPECT_TRUE(a.GetComponent<LifeProbe>()->sawOther);
    Frames(1);
    EXPECT_EQ(Only("update:"), (std::vector<std::string>{"update:A", "update:B", "update:C"}));
}

TEST_F(LifecycleTest, StartUpRunsBeforeTheFirstFrameEvenWithoutRunPendingStartups) {
    scene->CreateObject("A").AddComponent<LifeProbe>();
    EXPECT_EQ(gLog, (std::vector<std::string>{"create:A"})) << "a creation step runs when the object is made";
    Frames(2);
    EXPECT_EQ(gLog, (std::vector<std::string>{"create:A", "start:A", "update:A", "update:A"}));
}

TEST_F(LifecycleTest, ObjectsCreatedDuringPlayStartBeforeTheirFirstFrame) {
    scene->CreateObject("Spawner").AddComponent<Spawner>();
    scene->CreateObject("Old").AddComponent<LifeProbe>();
    Start();
    Frames(3);
    // Frame 2 creates it at once; its start-up and first per-frame step come in frame 3.
    size_t spawning = IndexOf("spawning");
    size_t created = IndexOf("create:Spawned");
    size_t started = IndexOf("start:Spawned");
    size_t firstUpdate = IndexOf("update:Spawned");
    // Rules out a missing update first. A missing start-up would then have the larger index
    // gLog.size() and fail the comparison with firstUpdate below.
    ASSERT_LT(firstUpdate, gLog.size());
    EXPECT_EQ(created, spawning + 1);
    EXPECT_LT(created, started);
    EXPECT_LT(started, firstUpdate);
    // Of the three frames only frame 3 counts: the object is made during frame 2 and gets no step
    // there.
    EXPECT_EQ(Only("update:Spawned").size(), 1u) << "no per-frame step in the frame that made it";
    EXPECT_EQ(Only("update:Old").size(), 3u);
}

TEST_F(LifecycleTest, AnInactiveObjectIsCreatedAndStartedWhenItBecomesActive) {
    GameObject& parent = scene->CreateObject("Parent");
    // Only the parent is switched off, and before the child exists, so it is the parent's state
    // that holds back the child's hooks.
    parent.SetActive(false);
    GameObject& child = scene->CreateObject("Child", &parent);
    child.AddComponent<LifeProbe>();
    Start();
    Frames(2);
    EXPECT_TRUE(gLog.empty());
    parent.SetActive(true);
    // The creation step runs inside SetActive, before any frame; start-up waits for the next
    // frame.
    EXPECT_EQ(gLog, (std::vector<std::string>{"create:Child"}));
    Frames(1);
    EXPECT_EQ(gLog, (std::vector<std::string>{"create:Child", "start:Child", "update:Child"}));
    // A second round of off and on would log another create or start if either were tied to
    // activation instead of to the component's first time.
    parent.SetActive(false);
    Frames(1);
    parent.SetActive(true);
    Frames(1);
    EXPECT_EQ(Only("create:").size(), 1u) << "creation and start-up run once per component";
    EXPECT_EQ(Only("start:").size(), 1u);
}

TEST_F(LifecycleTest, ADisabledComponentStartsOnlyOnceEnabled) {
    LifeProbe& probe = scene->CreateObject("A").AddComponent<LifeProbe>();
    // The creation step has already run inside AddComponent, so disabling now holds back start-up
    // and updates only.
    probe.SetEnabled(false);
    Start();
    Frames(2);
    EXPECT_EQ(gLog, (std::vector<std::string>{"create:A"}));
    probe.SetEnabled(true);
    Frames(1);
    EXPECT_EQ(gLog, (std::vector<std::string>{"create:A", "start:A", "update:A"}));
}

}  // namespace
}  // namespace orchard::test
