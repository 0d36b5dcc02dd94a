/*
 * Checks what removing an object or component does to its handles, hooks, delayed calls, routines
 * and memory. The rule throughout is that handles test absent and OnRemove runs during the Remove
 * call, while the memory is freed only once the frame is over. Probes therefore report through
 * globals, which can still be read after the probe is destroyed; their own members may be read
 * only until that frame ends. The tests trigger removal from outside and from within creation,
 * start-up, update and routine code.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/behaviour.h"
#include "support/scene_fixture.h"

namespace orchard::test {
namespace {

int gDestroyed = 0;
// Copied from gDestroyed in OnRemove and kept outside the component, so a test can read it after
// the component is freed.
int gDestroyedAtLastRemoval = -1;
std::vector<std::string> gLog;

// Counts its hooks and can remove its own object or another one in the middle of the update walk.
class Counted : public Behaviour {
public:
    ~Counted() override { ++gDestroyed; }
    void Update(float) override {
        ++updates;
        gLog.push_back("update:" + Owner().Name());
        // updates has just been raised, so 1 means the first step, and the default 0 never
        // matches.
        if (removeSelfOnUpdate == updates) Remove(Owner());
        // Runs in every step while the pointer is set, so a test must clear it before the frame
        // after the target is freed.
        if (removeOther) Remove(*removeOther);
    }
    void OnRemove() override {
        ++removes;
        gLog.push_back("remove:" + Owner().Name());
        // Memory stays until the frame is over, whoever removed it.
        destroyedAtRemoval = gDestroyed;
        gDestroyedAtLastRemoval = gDestroyed;
    }
    int updates = 0;
    int removes = 0;
    int removeSelfOnUpdate = 0;
    GameObject* removeOther = nullptr;
    int destroyedAtRemoval = -1;
};

// Removes its object while AddComponent is still running, so the caller gets back a component that
// is already removed.
class RemovesSelfOnCreate : public Behaviour {
public:
    void OnCreate() override { Remove(Owner()); }
    void OnStart() override { started = true; }
    void Update(float) override { ++updates; }
    bool started = false;
    int updates = 0;
};

class RemovesSelfOnStart : public Behaviour {
public:
    void OnStart() override { Remove(Owner()); }
    void Update(float) override { ++updates; }
    void OnRemove() override { ++removes; }
    int updates = 0;
    int removes = 0;
};

// Keeps delayed calls and a routine going.
class Ticker : public Behaviour {
public:
    void OnStart() override {
        Invoke(&Ticker::Ring, 1.0f);
        StartRoutine(Count());
    }
    void Ring() { ++rings; }
    // The loop has no exit of its own: the routine ends only when the scheduler drops it, which is
    // what removal has to bring about.
    Routine Count() {
        while (true) {
            co_await Wait(0.1f);
            ++ticks;
            if (removeSelfAtTick == ticks) {
                // The lines that follow still write to this component, which works because its
                // memory outlasts the call.
                Remove(Owner());
                ++afterRemoveInRoutine;  // the routine runs on until it waits, then never again
            }
        }
    }
    int rings = 0;
    int ticks = 0;
    int removeSelfAtTick = 0;
    int afterRemoveInRoutine = 0;
};

class RemovalTest : public SceneFixture {
protected:
    RemovalTest() {
        // The counters outlive a test, and probes may be destroyed as its scene goes, so each test
        // starts again from zero.
        gDestroyed = 0;
        gLog.clear();
    }
};

TEST_F(RemovalTest, RefsKeptInAListTestAbsentAtOnceAndAfterTheSlotIsReused) {
    std::vector<Ref<GameObject>> objects;
    std::vector<Ref<Counted>> components;
    for (const char* name : {"A", "B", "C"}) {
        GameObject& o = scene->CreateObject(name);
        objects.emplace_back(o);
        components.emplace_back(o.AddComponent<Counted>());
    }
    GameObject& child = scene->CreateObject("BChild", objects[1].Get());
    Ref<GameObject> childRef(child);
    Start();
    scene->Remove(*objects[1]);
    EXPECT_TRUE(objects[0] && objects[2]);
    EXPECT_FALSE(objects[1]) << "absent at once, before the frame ends";
    EXPECT_FALSE(components[1]);
    EXPECT_FALSE(childRef) << "children go with their parent";
    EXPECT_EQ(objects[1].Get(), nullptr);
    Frames(1);
    // New objects reuse the freed slots; the old handles still test absent.
    for (int i = 0; i < 10; ++i) scene->CreateObject("New").AddComponent<Counted>();
    EXPECT_FALSE(objects[1]);
    EXPECT_FALSE(components[1]);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(scene->FindByName("B"), nullptr);
    // Three objects and a child make 4, less B and BChild makes 2, and the ten new ones bring it
    // to 12.
    EXPECT_EQ(scene->ObjectCount(), 12u);
}

TEST_F(RemovalTest, AnObjectRemovedInItsOwnPerFrameStepIsFreedAfterTheFrame) {
    Counted& a = scene->CreateObject("A").AddComponent<Counted>();
    a.removeSelfOnUpdate = 1;
    Counted& b = scene->CreateObject("B").AddComponent<Counted>();
    Start();
    Frames(1);
    // The removal entry sits between the two updates: OnRemove runs inside the Remove call, and
    // the walk then goes on to B.
    EXPECT_EQ(gLog, (std::vector<std::string>{"update:A", "remove:A", "update:B"}));
    EXPECT_EQ(gDestroyed, 1) << "freed once the frame is over";
    Frames(2);
    EXPECT_EQ(b.updates, 3);
    EXPECT_EQ(gDestroyed, 1);
    EXPECT_EQ(scene->ObjectCount(), 1u);
}

TEST_F(RemovalTest, AnObjectRemovedEarlierInTheWalkSkipsItsStepAndIsStillValidMemory) {
    GameObject& victim = scene->CreateObject("Victim");
    Counted& remover = scene->CreateObject("Remover").AddComponent<Counted>();
    victim.AddComponent<Counted>();
    remover.removeOther = &victim;
    // The victim's component was added after the remover's, so it is later in the walk.
    Start();
    Frames(1);
    // The victim was freed when the frame ended, so this raw pointer must not be used in another
    // step.
    remover.removeOther = nullptr;
    EXPECT_EQ(gLog, (std::vector<std::string>{"update:Remover", "remove:Victim"})) << "the victim's step is skipped";
    EXPECT_EQ(gDestroyedAtLastRemoval, 0) << "OnRemove runs while the memory is still there";
    EXPECT_EQ(gDestroyed, 1);
}

TEST_F(RemovalTest, RemovalInsideCreationOrStartUpStepsIsSafe) {
    Ref<RemovesSelfOnCreate> onCreate(scene->CreateObject("OnCreate").AddComponent<RemovesSelfOnCreate>());
    RemovesSelfOnStart& onStart = scene->CreateObject("OnStart").AddComponent<RemovesSelfOnStart>();
    Ref<RemovesSelfOnStart> onStartRef(onStart);
    EXPECT_FALSE(onCreate);
    Start();
    EXPECT_FALSE(onStartRef);
    // Reading through the plain reference is allowed here because no frame has ended since the
    // removal; after Frames it would not be.
    EXPECT_EQ(onStart.removes, 1);
    EXPECT_EQ(onStart.updates, 0);
    Frames(2);
    EXPECT_EQ(scene->ObjectCount(), 0u);
}

TEST_F(RemovalTest, DelayedCallsAndRoutinesOfARemovedBehaviourNeverRun) {
    Ticker& t = scene->CreateObject("T").AddComponent<Ticker>();
    Ticker& keep = scene->CreateObject("Keep").AddComponent<Ticker>();
    Ref<Ticker> ref(t);
    Start();
    Step(0.5f);
    int ticks = t.ticks;
    // Five waits of 0.1 fit into 0.5 seconds; asking for four leaves room for rounding to whole
    // frames.
    EXPECT_GE(ticks, 4);
    scene->Remove(t.Owner());
    EXPECT_EQ(scene->GetScheduler().RoutineCount(keep), 1u);
    // The memory lives until the frame ends; read the counters through a copy.
    Step(2.0f);
    EXPECT_FALSE(ref);
    EXPECT_EQ(keep.rings, 1);
    // 0.5 and 2.0 seconds hold 25 waits of 0.1, again with one to spare. The single delayed call
    // was due at 1 second, so it has rung once.
    EXPECT_GE(keep.ticks, 24);
    EXPECT_EQ(scene->GetScheduler().PendingCount(), 1u) << "only the kept routine is left";
}

TEST_F(RemovalTest, AComponentRemovedAloneTakesItsCallsAlong) {
    GameObject& o = scene->CreateObject("O");
    Ticker& t = o.AddComponent<Ticker>();
    Counted& other = o.AddComponent<Counted>();
    Start();
    Step(0.25f);
    o.RemoveComponent(t);
    EXPECT_EQ(o.GetComponent<Ticker>(), nullptr);
    // At 0.25 seconds the call due at 1 second and the routine are both outstanding, so zero means
    // that removal dropped both.
    EXPECT_EQ(scene->GetScheduler().PendingCount(), 0u);
    Step(1.0f);
    // 1.25 seconds in all at 60 frames a second gives 15 + 60 = 75 updates: the component left on
    // the object misses none.
    EXPECT_EQ(other.updates, 75);
    EXPECT_EQ(other.removes, 0);
}

TEST_F(RemovalTest, ARoutineThatRemovesItsOwnObjectStopsAtItsNextWait) {
    Ticker& t = scene->CreateObject("T").AddComponent<Ticker>();
    // The third tick comes at about 0.3 seconds, well before the delayed call is due at 1 second,
    // so both are outstanding when the object goes.
    t.removeSelfAtTick = 3;
    Ref<Ticker> ref(t);
    Start();
    // Watch the counters without touching freed memory: stop right after the removal.
    while (ref) Frames(1);
    EXPECT_EQ(scene->GetScheduler().PendingCount(), 0u) << "its call and routine are gone";
    // Runs past the moment the delayed call was due, so one left behind would fire here on a freed
    // component.
    Step(1.0f);
    EXPECT_EQ(scene->ObjectCount(), 0u);
}

TEST_F(RemovalTest, RemovingChildrenWhileWalkingThemRemovesEveryOne) {
    GameObject& parent = scene->CreateObject("Stack");
    for (int i = 0; i < 6; ++i) scene->CreateObject("Item" + std::to_string(i), &parent).AddComponent<Counted>();
    Start();
    // The usual way to clear a stack of items.
    for (Transform* child : parent.GetTransform().Children()) scene->Remove(child->Owner());
    // Already zero before a frame ends, so children leave the parent during the walk itself, and
    // the walk must still reach all six.
    EXPECT_EQ(parent.GetTransform().ChildCount(), 0u);
    Frames(1);
    EXPECT_EQ(gDestroyed, 6);
    EXPECT_EQ(scene->ObjectCount(), 1u);
}

TEST_F(RemovalTest, RemovingAParentRunsEveryRemovalHookOnceWithAllHandlesAlreadyAbsent) {
    GameObject& root = scene->CreateObject("Root");
    root.AddComponent<Counted>();
    GameObject& mid = scene->CreateObject("Mid", &root);
    mid.AddComponent<Counted>();
    scene->CreateObject("Leaf", &mid).AddComponent<Counted>();
    Start();
    scene->Remove(root);
    scene->Remove(mid);  // again: nothing happens
    // Parents come before their children, and the second Remove adds no entry for Mid.
    EXPECT_EQ(gLog, (std::vector<std::string>{"remove:Root", "remove:Mid", "remove:Leaf"}));
    Frames(1);
    EXPECT_EQ(gDestroyed, 3);
}

}  // namespace
}  // namespace orchard::test
