/*
 * Checks which trigger notices a zone and a moving box hear, and in what order, as the box enters,
 * stands, leaves, is switched off or is removed. SetUp builds the pair and keeps a shared handle
 * on each side's log; a test then moves the walker through its transform, lets frames run and
 * compares the logs. The parameterised cases tell whole sequences as lambdas with the lines
 * expected on both sides, while the TriggerRules tests check one rule each. All of them rely on
 * physics stepping at a fixed 0.02 s, apart from the 1/60 s frames.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "physics_test_support.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "support/scene_fixture.h"

namespace orchard::test {
namespace {

using Lines = NoticeLog::Lines;

// A static trigger zone (2 x 2 x 2 at the origin) and a walker: a kinematic
// body with a small box, moved by setting its position every frame.
class TriggerScene : public SceneFixture {
public:
    void SetUp() override {
        // The zone must be made before the walker: the cases that remove an object inside an enter
        // notice expect the zone to hear it first.
        zone = &scene->CreateObject("Zone");
        auto& box = zone->AddComponent<BoxCollider>();
        box.size = {2, 2, 2};
        box.SetTrigger(true);
        // The log is held by shared pointer, so its lines can still be compared after the
        // component that wrote them has been removed.
        zoneLog = zone->AddComponent<NoticeLog>().lines;

        walker = &scene->CreateObject("Walker");
        walker->GetTransform().SetPosition({-3, 0, 0});
        // The body is what lets the pair trigger at all; without it the walker's box would be
        // static, like the zone.
        walker->AddComponent<Rigidbody>().SetKinematic(true);
        walker->AddComponent<BoxCollider>().size = {0.5f, 0.5f, 0.5f};
        walkerNotices = &walker->AddComponent<NoticeLog>();
        walkerLog = walkerNotices->lines;
        Start();
        Frames(3);
    }

    // Moves the walker to _x along x at 6 units per second, a frame at a
    // time, for as long as it exists.
    void WalkTo(float _x) {
        // A notice handler may remove the walker during a frame, so the loop checks this reference
        // before touching the object again. The walker must still exist when the walk begins,
        // because its position is read through the plain pointer.
        Ref<GameObject> alive(walker);
        Vec3 p = walker->GetTransform().Position();
        while (alive && std::abs(p.x - _x) > 1e-4f) {
            // The last move is cut to the distance left, so the walk ends on _x without
            // overshooting: from -3 to -1.35 it takes 16 moves of 0.1 and one of 0.05.
            p.x += std::clamp(_x - p.x, -0.1f, 0.1f);
            alive->GetTransform().SetPosition(p);
            scene->Frame(1.0f / 60.0f);
        }
        // Three frames are 0.05 s, at least two physics steps, so the final position has been
        // stepped before the caller looks at the logs.
        Frames(3);
    }
    void Stand() { Frames(20); }
    // The qualified name matters: a plain Frames call here would call itself.
    void Frames(int _count) { SceneFixture::Frames(_count); }
    // The case lambdas are not members of the fixture, so they reach the scene through this.
    Scene& World() { return *scene; }

    GameObject* zone = nullptr;
    GameObject* walker = nullptr;
    NoticeLog* walkerNotices = nullptr;
    std::shared_ptr<Lines> zoneLog;
    std::shared_ptr<Lines> walkerLog;
};

struct TriggerCase {
    const char* name;
    std::function<void(TriggerScene&)> play;
    Lines zone;    // what the zone hears
    Lines walker;  // what the walker hears
};

class TriggerSequence : public TriggerScene, public ::testing::WithParamInterface<TriggerCase> {};

// Both logs are compared whole, so an extra, missing or misplaced notice on either side fails the
// case.
TEST_P(TriggerSequence, NoticesArriveInOrder) {
    GetParam().play(*this);
    EXPECT_EQ(*zoneLog, GetParam().zone);
    EXPECT_EQ(*walkerLog, GetParam().walker);
}

// Every case starts with the walker at x -3. The zone spans -1 to 1 and the walker's box reaches
// 0.25 from its centre, so they overlap between x -1.25 and 1.25. One stay line stands for a whole
// run of stays: Stand alone lasts about 16 steps, yet the lists hold a single entry.
INSTANTIATE_TEST_SUITE_P(
    Walks, TriggerSequence,
    ::testing::Values(
        TriggerCase{"WalkInStandWalkOut",
                    [](TriggerScene& _s) {
                        _s.WalkTo(0);
                        _s.Stand();
                        _s.WalkTo(3);
                        _s.Stand();
                    },
                    {"enter Walker", "stay Walker", "exit Walker"},
                    {"enter Zone", "stay Zone", "exit Zone"}},
        TriggerCase{"WalkThroughWithoutStopping",
                    [](TriggerScene& _s) {
                        // The overlap is 2.5 units long, 25 frames at 0.1 each, so many steps fall
                        // inside it and a stay is due even without a stop.
                        _s.WalkTo(3);
                        _s.Stand();
                    },
                    {"enter Walker", "stay Walker", "exit Walker"},
                    {"enter Zone", "stay Zone", "exit Zone"}},
        TriggerCase{"StopShortOfTheZone",
                    [](TriggerScene& _s) {
                        // The box's edge ends at -1.1, leaving a gap of 0.1 to the zone's face at
                        // -1.
                        _s.WalkTo(-1.35f);
                        _s.Stand();
                    },
                    {},
                    {}},
        TriggerCase{"SwitchTheWalkersColliderOffInside",
                    [](TriggerScene& _s) {
                        _s.WalkTo(0);
                        _s.Stand();
                        // Only the collider goes off; both objects stay active, so both hear the
                        // exit. Switching it on again without moving counts as a fresh enter.
                        _s.walker->GetComponent<BoxCollider>()->SetEnabled(false);
                        _s.Stand();
                        _s.walker->GetComponent<BoxCollider>()->SetEnabled(true);
                        _s.Stand();
                    },
                    {"enter Walker", "stay Walker", "exit Walker", "enter Walker", "stay Walker"},
                    {"enter Zone", "stay Zone", "exit Zone", "enter Zone", "stay Zone"}},
        TriggerCase{"SwitchTheZoneOffInside",
                    [](TriggerScene& _s) {
                        _s.WalkTo(0);
                        _s.Stand();
                        _s.zone->GetComponent<BoxCollider>()->SetEnabled(false);
                        _s.Stand();
                    },
                    {"enter Walker", "stay Walker", "exit Walker"},
                    {"enter Zone", "stay Zone", "exit Zone"}},
        // An inactive object hears nothing, but the zone hears it leave.
        TriggerCase{"DeactivateTheWalkerInside",
                    [](TriggerScene& _s) {
                        _s.WalkTo(0);
                        _s.Stand();
                        _s.walker->SetActive(false);
                        _s.Stand();
                    },
                    {"enter Walker", "stay Walker", "exit Walker"},
                    {"enter Zone", "stay Zone"}},
        TriggerCase{"RemoveTheWalkerBetweenSteps",
                    [](TriggerScene& _s) {
                        _s.WalkTo(0);
                        _s.Stand();
                        // The walker pointer must not be used after this; the check reads only the
                        // shared log.
                        _s.World().Remove(*_s.walker);
                        _s.Stand();
                    },
                    {"enter Walker", "stay Walker", "exit Walker"},
                    {"enter Zone", "stay Zone"}},
        // The zone hears the enter first (it was made first); the walker then
        // removes itself: no stay follows, the zone hears it go.
        TriggerCase{"WalkerRemovesItselfInItsOwnEnter",
                    [](TriggerScene& _s) {
                        // The flag has to be set before the walk, since the enter comes on the way
                        // to x 0. WalkTo then stops early, and its closing frames let the zone's
                        // exit arrive.
                        _s.walkerNotices->removeSelfOnEnter = true;
                        _s.WalkTo(0);
                        _s.Stand();
                    },
                    {"enter Walker", "exit Walker"},
                    {"enter Zone"}},
        // The zone removes the walker in the zone's enter: the walker, gone,
        // hears nothing more, not even its own enter.
        TriggerCase{"ZoneRemovesTheWalkerInItsEnter",
                    [](TriggerScene& _s) {
                        _s.zone->GetComponent<NoticeLog>()->removeOtherOnEnter = true;
                        _s.WalkTo(0);
                        _s.Stand();
                    },
                    {"enter Walker", "exit Walker"},
                    {}},
        TriggerCase{"ZoneRemovesItselfInItsEnter",
                    [](TriggerScene& _s) {
                        // The zone is told first and is gone before the walker's turn, so the
                        // walker hears neither an enter nor an exit.
                        _s.zone->GetComponent<NoticeLog>()->removeSelfOnEnter = true;
                        _s.WalkTo(0);
                        _s.Stand();
                    },
                    {"enter Walker"},
                    {}},
        // A listener switched off hears nothing; its object still counts.
        TriggerCase{"DisabledListenerHearsNothing",
                    [](TriggerScene& _s) {
                        _s.walkerNotices->SetEnabled(false);
                        _s.WalkTo(0);
                        _s.Stand();
                        // The enter passed while the listener was off and is not repeated, so the
                        // first line it logs is a stay.
                        _s.walkerNotices->SetEnabled(true);
                        _s.WalkTo(3);
                    },
                    {"enter Walker", "stay Walker", "exit Walker"},
                    {"stay Zone", "exit Zone"}},
        // Once the body is gone the walker's box is static: static against
        // static never triggers, so the pair ends.
        TriggerCase{"RemoveTheWalkersBodyInside",
                    [](TriggerScene& _s) {
                        _s.WalkTo(0);
                        _s.Stand();
                        _s.walker->RemoveComponent(*_s.walker->GetComponent<Rigidbody>());
                        _s.Stand();
                    },
                    {"enter Walker", "stay Walker", "exit Walker"},
                    {"enter Zone", "stay Zone", "exit Zone"}}),
    [](const auto& _info) { return std::string(_info.param.name); });

using TriggerRules = TriggerScene;

TEST_F(TriggerRules, StayCarriesTheStepLength) {
    WalkTo(0);
    Stand();
    // The value is the fixed physics step, not the frame time of about 0.0167 s.
    EXPECT_FLOAT_EQ(walkerNotices->lastStep, 0.02f);
    EXPECT_FLOAT_EQ(zone->GetComponent<NoticeLog>()->lastStep, 0.02f);
}

TEST_F(TriggerRules, OneStayPerStep) {
    WalkTo(0);
    // Counts the calls themselves, because the log shows a run of stays as one line.
    struct Counter : Component {
        void OnTriggerStay(Collider&, float) override { ++stays; }
        int stays = 0;
    };
    // Added once the walker is already inside, so the stays of the walk in are not counted.
    auto& counter = zone->AddComponent<Counter>();
    Frames(60);  // one second: 50 steps of 0.02 s
    EXPECT_EQ(counter.stays, 50);
}

TEST_F(TriggerRules, StaticAgainstStaticNeverTriggers) {
    // The post is left at the origin, inside the zone, so the boxes do overlap and only the lack
    // of a body keeps them silent.
    GameObject& post = scene->CreateObject("Post");
    post.AddComponent<BoxCollider>();
    auto postLog = post.AddComponent<NoticeLog>().lines;
    Stand();
    EXPECT_TRUE(zoneLog->empty());
    EXPECT_TRUE(postLog->empty());
}

TEST_F(TriggerRules, TwoTriggersTouchWhenOneHasABody) {
    walker->GetComponent<BoxCollider>()->SetTrigger(true);
    WalkTo(0);
    EXPECT_EQ(*walkerLog, (Lines{"enter Zone", "stay Zone"}));
}

// Notices go to the collider's own object and to the object of its body.
TEST_F(TriggerRules, ChildColliderAndItsBodyBothHear) {
    // With its own box gone, the walker can only hear through the child's collider.
    walker->RemoveComponent(*walker->GetComponent<BoxCollider>());
    GameObject& feet = scene->CreateObject("Feet", walker);
    feet.AddComponent<BoxCollider>().size = {0.5f, 0.5f, 0.5f};
    auto feetLog = feet.AddComponent<NoticeLog>().lines;
    WalkTo(0);
    EXPECT_EQ(*feetLog, (Lines{"enter Zone", "stay Zone"}));
    EXPECT_EQ(*walkerLog, (Lines{"enter Zone", "stay Zone"}));
    // The zone gets one enter, not two, and it names the collider's object rather than the body's.
    EXPECT_EQ(*zoneLog, (Lines{"enter Feet", "stay Feet"}));
    EXPECT_EQ(feet.GetComponent<BoxCollider>()->AttachedRigidbody(), walker->GetComponent<Rigidbody>());
}

TEST_F(TriggerRules, IgnoredLayerPairNeverTriggers) {
    scene->MutableSettings().layers = {"Default", "Ghost"};
    scene->MutableSettings().ignoredLayerPairs = {{"Ghost", "Default"}};
    // Index 1 is "Ghost" in the list just set, while the zone stays on "Default", so the ignored
    // pair applies although the boxes overlap.
    walker->SetLayer(1);
    WalkTo(0);
    Stand();
    EXPECT_TRUE(zoneLog->empty());
    walker->SetLayer(0);  // a layer change counts at the next step
    Stand();
    EXPECT_EQ(*zoneLog, (Lines{"enter Walker", "stay Walker"}));
}

// A moving trigger zone on a kinematic body finds a static box.
TEST_F(TriggerRules, MovingZoneFindsStaticBox) {
    GameObject& sensor = scene->CreateObject("Sensor");
    sensor.GetTransform().SetPosition({0, 0, -4});
    sensor.AddComponent<Rigidbody>().SetKinematic(true);
    auto& box = sensor.AddComponent<SphereCollider>();
    box.radius = 0.3f;
    box.SetTrigger(true);
    auto sensorLog = sensor.AddComponent<NoticeLog>().lines;
    GameObject& rock = scene->CreateObject("Rock");
    rock.GetTransform().SetPosition({0, 0, -8});
    rock.AddComponent<BoxCollider>();
    Stand();
    // Forty moves of 0.1 take the sensor from z -4 to -8, the rock's centre. It ends inside the
    // rock, so no exit is expected, and it starts well clear of the zone at the origin, which must
    // not show up in its log.
    for (int i = 0; i < 40; ++i) {
        sensor.GetTransform().Translate({0, 0, -0.1f});
        scene->Frame(1.0f / 60.0f);
    }
    Stand();
    EXPECT_EQ(*sensorLog, (Lines{"enter Rock", "stay Rock"}));
}

}  // namespace
}  // namespace orchard::test
