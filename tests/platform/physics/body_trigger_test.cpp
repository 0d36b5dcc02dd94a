#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "physics_test_support.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/behaviour.h"
#include "support/scene_fixture.h"

namespace orchard::test {
namespace {

constexpr float kStep = 0.02f;  // one frame = one physics step

// The name of the root object above _o: what a per-body notice is about.
std::string RootName(const GameObject& _o) {
    const Transform* t = &_o.GetTransform();
    while (t->Parent()) t = t->Parent();
    return t->Owner().Name();
}

// Hears triggers per body and logs them as "<what> <root of the other>";
// consecutive stays of the same root count once in the log, but every stay
// is counted per step, so a second stay in one step shows.
class BodyLog : public Behaviour {
public:
    bool HearsTriggersPerBody() const override { return true; }
    void OnTriggerEnter(Collider& _other) override { lines->push_back("enter " + RootName(_other.Owner())); }
    void OnTriggerStay(Collider& _other, float /*_step*/) override {
        stepStays->push_back(RootName(_other.Owner()));
        std::string line = "stay " + RootName(_other.Owner());
        if (lines->empty() || lines->back() != line) lines->push_back(line);
    }
    void OnTriggerExit(Collider& _other) override { lines->push_back("exit " + RootName(_other.Owner())); }

    std::shared_ptr<std::vector<std::string>> lines = std::make_shared<std::vector<std::string>>();
    std::shared_ptr<std::vector<std::string>> stepStays = std::make_shared<std::vector<std::string>>();  // this step's
};

// Whether some root heard two stays in one step.
bool Twice(std::vector<std::string> _stays) {
    std::sort(_stays.begin(), _stays.end());
    return std::adjacent_find(_stays.begin(), _stays.end()) != _stays.end();
}

// A static trigger zone (2 x 2 x 2 at the origin) and a vehicle made of one
// kinematic body with three colliders: its own box (0.6 wide along x), a
// trigger bar ahead of it (the "Front", centre 0.7 ahead) and a solid wall
// behind it (centre 0.7 behind). Both the zone and the vehicle's object hear
// per body; the zone also has a listener per collider pair.
class BodyTriggerScene : public SceneFixture {
public:
    void SetUp() override {
        zone = &scene->CreateObject("Zone");
        auto& box = zone->AddComponent<BoxCollider>();
        box.size = {2, 2, 2};
        box.SetTrigger(true);
        BodyLog& zl = zone->AddComponent<BodyLog>();
        zoneLog = zl.lines;
        zoneStays = zl.stepStays;
        zonePairs = zone->AddComponent<NoticeLog>().lines;

        vehicle = &scene->CreateObject("Vehicle");
        vehicle->GetTransform().SetPosition({-4, 0, 0});
        vehicle->AddComponent<Rigidbody>().SetKinematic(true);
        vehicle->AddComponent<BoxCollider>().size = {0.6f, 0.5f, 0.5f};
        GameObject& front = scene->CreateObject("Front", vehicle);
        front.GetTransform().SetLocalPosition({0.7f, 0, 0});
        auto& bar = front.AddComponent<BoxCollider>();
        bar.size = {0.2f, 0.5f, 0.5f};
        bar.SetTrigger(true);
        GameObject& wall = scene->CreateObject("Wall", vehicle);
        wall.GetTransform().SetLocalPosition({-0.7f, 0, 0});
        wall.AddComponent<BoxCollider>().size = {0.2f, 0.5f, 0.5f};
        BodyLog& vl = vehicle->AddComponent<BodyLog>();
        vehicleLog = vl.lines;
        vehicleStays = vl.stepStays;
        Start();
        Steps(3);
    }

    // One physics step per frame; no listener hears two stays in one step.
    void Steps(int _count) {
        for (int i = 0; i < _count; ++i) {
            zoneStays->clear();
            vehicleStays->clear();
            scene->Frame(kStep);
            EXPECT_FALSE(Twice(*zoneStays)) << "the zone heard two stays of one body in one step";
            EXPECT_FALSE(Twice(*vehicleStays)) << "the vehicle heard two stays of the zone in one step";
        }
    }
    // Drives the vehicle's centre to _x at 5 units per second, for as long as it exists.
    void DriveTo(float _x) {
        Ref<GameObject> alive(vehicle);
        Vec3 p = vehicle->GetTransform().Position();
        while (alive && std::abs(p.x - _x) > 1e-4f) {
            p.x += std::clamp(_x - p.x, -0.1f, 0.1f);
            alive->GetTransform().SetPosition(p);
            Steps(1);
        }
        Steps(3);
    }
    // Stands for 20 steps; every step of them gives the zone one stay while
    // _inside, none otherwise.
    void Stand(bool _inside) {
        for (int i = 0; i < 20; ++i) {
            Steps(1);
            EXPECT_EQ(zoneStays->size(), _inside ? 1u : 0u) << "step " << i << " of standing";
            EXPECT_EQ(vehicleStays->size(), _inside ? 1u : 0u) << "step " << i << " of standing";
        }
    }
    Scene& World() { return *scene; }
    GameObject& Part(const char* _part) {
        return std::string(_part) == "Vehicle" ? *vehicle : *vehicle->FindChild(_part);
    }
    void Switch(const char* _part, bool _on) { Part(_part).GetComponent<Collider>()->SetEnabled(_on); }
    // The zone's per-pair listener: the enters it heard.
    long PairEnters() const { return std::count_if(zonePairs->begin(), zonePairs->end(), [](const std::string& _l) { return _l.rfind("enter", 0) == 0; }); }

    GameObject* zone = nullptr;
    GameObject* vehicle = nullptr;
    std::shared_ptr<std::vector<std::string>> zoneLog, vehicleLog, zonePairs;
    std::shared_ptr<std::vector<std::string>> zoneStays, vehicleStays;
};

struct BodyCase {
    const char* name;
    std::function<void(BodyTriggerScene&)> play;
    std::vector<std::string> zone;     // what the zone hears about the vehicle
    std::vector<std::string> vehicle;  // what the vehicle hears about the zone
};

void PrintTo(const BodyCase& _c, std::ostream* _os) { *_os << _c.name; }

class BodyTriggerSequence : public BodyTriggerScene, public ::testing::WithParamInterface<BodyCase> {};

TEST_P(BodyTriggerSequence, OneEnterOneStayAStepOneExit) {
    GetParam().play(*this);
    EXPECT_EQ(*zoneLog, GetParam().zone);
    EXPECT_EQ(*vehicleLog, GetParam().vehicle);
}

const std::vector<std::string> kInOut{"enter Vehicle", "stay Vehicle", "exit Vehicle"};
const std::vector<std::string> kZoneInOut{"enter Zone", "stay Zone", "exit Zone"};

INSTANTIATE_TEST_SUITE_P(
    Vehicle, BodyTriggerSequence,
    ::testing::Values(
        // Three colliders come in one after the other and leave one after the other.
        BodyCase{"DriveInStandDriveOut",
                 [](BodyTriggerScene& _s) {
                     _s.DriveTo(0);
                     _s.Stand(true);
                     _s.DriveTo(4);
                     _s.Stand(false);
                     EXPECT_EQ(_s.PairEnters(), 3);  // the per-pair listener still hears each collider
                 },
                 kInOut, kZoneInOut},
        // Only the front bar reaches in: its body is inside.
        BodyCase{"OnlyTheFrontInside",
                 [](BodyTriggerScene& _s) {
                     _s.DriveTo(-1.5f);
                     _s.Stand(true);
                     _s.DriveTo(-4);
                     _s.Stand(false);
                 },
                 kInOut, kZoneInOut},
        // The front has left at the far side, body and wall are still in.
        BodyCase{"TheFrontLeavesFirst",
                 [](BodyTriggerScene& _s) {
                     _s.DriveTo(0.6f);
                     _s.Stand(true);
                     EXPECT_TRUE(std::find(_s.zonePairs->begin(), _s.zonePairs->end(), "exit Front") != _s.zonePairs->end());
                     _s.DriveTo(4);
                 },
                 kInOut, kZoneInOut},
        // Colliders switched off one by one: the last one out ends the visit.
        BodyCase{"CollidersSwitchedOff",
                 [](BodyTriggerScene& _s) {
                     _s.DriveTo(0);
                     _s.Switch("Vehicle", false);
                     _s.Switch("Front", false);
                     _s.Stand(true);
                     _s.Switch("Wall", false);
                     _s.Stand(false);
                     _s.Switch("Front", true);
                     _s.Steps(1);  // the enter
                     _s.Stand(true);
                 },
                 {"enter Vehicle", "stay Vehicle", "exit Vehicle", "enter Vehicle", "stay Vehicle"},
                 {"enter Zone", "stay Zone", "exit Zone", "enter Zone", "stay Zone"}},
        // A part deactivated, then removed: the rest of the body is still in.
        BodyCase{"PartsDeactivatedAndRemoved",
                 [](BodyTriggerScene& _s) {
                     _s.DriveTo(0);
                     _s.Part("Front").SetActive(false);
                     _s.Stand(true);
                     _s.World().Remove(_s.Part("Wall"));
                     _s.Stand(true);
                     _s.Switch("Vehicle", false);
                     _s.Stand(false);
                 },
                 kInOut, kZoneInOut},
        // The whole vehicle removed mid-stay: the zone hears one exit at once.
        BodyCase{"VehicleRemoved",
                 [](BodyTriggerScene& _s) {
                     _s.DriveTo(0);
                     _s.World().Remove(*_s.vehicle);
                     EXPECT_EQ(_s.zoneLog->back(), "exit Vehicle");
                     _s.Stand(false);
                 },
                 kInOut, {"enter Zone", "stay Zone"}},
        // The body removed mid-stay: its colliders turn static and, static
        // against the static zone, touch it no more.
        BodyCase{"BodyRemovedMidStay",
                 [](BodyTriggerScene& _s) {
                     _s.DriveTo(0);
                     _s.World().RemoveComponent(*_s.vehicle->GetComponent<Rigidbody>());
                     _s.Stand(false);
                 },
                 kInOut, {"enter Zone", "stay Zone", "exit Zone"}}),
    [](const ::testing::TestParamInfo<BodyCase>& _info) { return std::string(_info.param.name); });

// Two vehicles in one zone: each is its own body, heard on its own.
TEST_F(BodyTriggerScene, EachBodyIsHeardOnItsOwn) {
    GameObject& other = scene->CreateObject("Other");
    other.GetTransform().SetPosition({0, 0, 0.3f});
    other.AddComponent<Rigidbody>().SetKinematic(true);
    other.AddComponent<BoxCollider>().size = {0.4f, 0.4f, 0.4f};
    GameObject& part = scene->CreateObject("OtherPart", &other);
    part.AddComponent<BoxCollider>().size = {0.3f, 0.3f, 0.3f};
    scene->RunPendingStartups();
    DriveTo(0);
    Steps(1);  // no body twice in one step
    std::vector<std::string> stays = *zoneStays;
    std::sort(stays.begin(), stays.end());
    EXPECT_EQ(stays, (std::vector<std::string>{"Other", "Vehicle"}));
    EXPECT_EQ(std::count(zoneLog->begin(), zoneLog->end(), "enter Other"), 1);
}

}  // namespace
}  // namespace orchard::test
