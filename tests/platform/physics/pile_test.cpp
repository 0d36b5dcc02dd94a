#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/behaviour.h"
#include "support/scene_fixture.h"

namespace orchard::test {
namespace {

// Drives its object the way the game drives the vehicle: it sets the
// transform every frame, forward at a constant speed, turning smoothly and
// now and then snapping to a new heading at once.
class Driver : public Behaviour {
public:
    void Update(float _dt) override {
        clock += _dt;
        if (clock > stopAt) return;
        heading += turnRate * _dt;
        if (snapEvery > 0.0f && clock >= nextSnap) {
            heading += snapDegrees;
            nextSnap += snapEvery;
        }
        float speed = ramp > 0.0f ? topSpeed * std::min(1.0f, clock / ramp) : topSpeed;
        Transform& t = GetTransform();
        t.SetRotation(Quat::AngleAxis(heading, Vec3::Up()));
        t.SetPosition(t.Position() + t.Forward() * (speed * _dt));
        travelled += speed * _dt;
    }
    float travelled = 0.0f;
    float topSpeed = 10.0f;    // units per second
    float ramp = 0.0f;         // seconds to full speed; 0: at once
    float turnRate = 0.0f;     // degrees per second
    float snapDegrees = 0.0f;  // an instant turn
    float snapEvery = 0.0f;    // seconds; 0: never
    float stopAt = 30.0f;      // seconds
    float heading = 0.0f;
    float clock = 0.0f;
    float nextSnap = 0.0f;
};

struct PileCase {
    const char* name;
    bool carried;  // slices are children of the container, as the game makes them
    // How far a slice's centre may get past a wall's inner face while moving:
    // carried piles move with their container and never press into a wall;
    // loose bodies that the walls push along may press in, never through.
    float tolerance;
    float ramp;
    float turnRate;
    float snapDegrees;
    float snapEvery;
};

class PileTest : public SceneFixture, public ::testing::WithParamInterface<PileCase> {
public:
    static constexpr float kWall = 0.5f;   // wall thickness

protected:
    static constexpr float kInner = 2.0f;  // inner width and length
    static constexpr float kWallHeight = 1.6f;
    static constexpr float kHalf = kInner * 0.5f;

    // An open box: floor and four walls, colliders on children of one kinematic body.
    GameObject& Container() {
        GameObject& c = scene->CreateObject("Container");
        c.GetTransform().SetPosition({0, 1, 0});
        c.AddComponent<Rigidbody>().SetKinematic(true);
        auto part = [&](const char* _name, Vec3 _pos, Vec3 _size) {
            GameObject& w = scene->CreateObject(_name, &c);
            w.GetTransform().SetLocalPosition(_pos);
            w.AddComponent<BoxCollider>().size = _size;
        };
        part("Floor", {0, -kWall * 0.5f, 0}, {kInner + 2 * kWall, kWall, kInner + 2 * kWall});
        // The walls reach down through the floor, so no edge lies at floor level.
        float h = kWallHeight + kWall;
        float y = kWallHeight - h * 0.5f;
        part("Left", {-kHalf - kWall * 0.5f, y, 0}, {kWall, h, kInner + 2 * kWall});
        part("Right", {kHalf + kWall * 0.5f, y, 0}, {kWall, h, kInner + 2 * kWall});
        part("Back", {0, y, -kHalf - kWall * 0.5f}, {kInner, h, kWall});
        part("Front", {0, y, kHalf + kWall * 0.5f}, {kInner, h, kWall});
        return c;
    }

    // 100 slices as the game makes them: flat boxes of mass 1000 in a loose pile.
    std::vector<GameObject*> Slices(GameObject& _container, bool _carried) {
        GameObject& anchor = scene->CreateObject("SliceTarget", &_container);
        anchor.GetTransform().SetLocalPosition({0, 0.2f, 0});
        std::vector<GameObject*> out;
        for (int i = 0; i < 100; ++i) {
            GameObject& s = scene->CreateObject("Slice", _carried ? &anchor : nullptr);
            Vec3 local{-0.75f + 0.3f * float(i % 6) + 0.01f * float(i % 3), 0.35f * float(i / 36),
                       -0.75f + 0.3f * float((i / 6) % 6) + 0.01f * float(i % 5)};
            s.GetTransform().SetPosition(anchor.GetTransform().TransformPoint(local));
            s.GetTransform().SetEuler({float(i * 7 % 30), float(i * 13 % 90), 0});
            s.AddComponent<BoxCollider>().size = {0.3f, 0.12f, 0.3f};
            s.AddComponent<Rigidbody>().SetMass(1000.0f);
            out.push_back(&s);
        }
        return out;
    }

    // Centre in the container's frame; a slice "escaped" once its centre is
    // a half slice outside the inner box (its body then lies in or past a wall).
    static bool Escaped(const GameObject& _container, const GameObject& _slice, float _tolerance) {
        Vec3 p = _container.GetTransform().InverseTransformPoint(_slice.GetTransform().Position());
        if (!std::isfinite(p.x + p.y + p.z)) return true;
        return std::abs(p.x) > kHalf + _tolerance || std::abs(p.z) > kHalf + _tolerance || p.y < -_tolerance;
    }
};

TEST_P(PileTest, HundredSlicesRideInAMovingTurningContainerAndSettle) {
    const PileCase& pc = GetParam();
    GameObject& container = Container();
    std::vector<GameObject*> slices = Slices(container, pc.carried);
    Start();
    Step(2.0f);  // the pile settles at rest
    auto& driver = container.AddComponent<Driver>();
    driver.ramp = pc.ramp;
    driver.turnRate = pc.turnRate;
    driver.snapDegrees = pc.snapDegrees;
    driver.snapEvery = pc.snapEvery;
    driver.nextSnap = pc.snapEvery;

    int escaped = 0;
    std::vector<bool> out(slices.size(), false);
    for (int frame = 0; frame < 30 * 60; ++frame) {
        scene->Frame(1.0f / 60.0f);
        for (size_t i = 0; i < slices.size(); ++i)
            if (!out[i] && Escaped(container, *slices[i], pc.tolerance)) {
                out[i] = true;
                ++escaped;
            }
    }
    EXPECT_EQ(escaped, 0) << "slices that went too far into or through a wall, or over the top";
    // 30 s at 10 units per second, whichever way it turned: it really moved.
    EXPECT_GT(driver.travelled, 290.0f);

    // Stopped at once: the pile slides against the front wall and comes to rest.
    auto fastest = [&] {
        float v = 0.0f;
        for (GameObject* s : slices) v = std::max(v, s->GetComponent<Rigidbody>()->Velocity().Length());
        return v;
    };
    float settledAfter = 0.0f;
    while (fastest() >= 0.5f && settledAfter < 10.0f) {
        Step(0.5f);
        settledAfter += 0.5f;
    }
    int outside = 0;
    for (GameObject* s : slices) outside += Escaped(container, *s, 0.05f) ? 1 : 0;
    EXPECT_EQ(outside, 0);
    EXPECT_LT(fastest(), 0.5f) << "the pile should come to rest once the container stops";
}

INSTANTIATE_TEST_SUITE_P(
    Containers, PileTest,
    ::testing::Values(
        // The game's case: slices are children of the container's anchor.
        PileCase{"CarriedInstantStartTurnsAndRightAngleSnaps", true, 0.15f, 0.0f, 45.0f, 90.0f, 2.0f},
        PileCase{"CarriedUTurnsAtOnce", true, 0.15f, 0.0f, 0.0f, 180.0f, 1.5f},
        // Loose bodies that only the walls push along (not how the game
        // holds slices, but a kinematic pusher must never let them through).
        PileCase{"FreeBodiesPushedByTheWalls", false, PileTest::kWall, 0.5f, 30.0f, 0.0f, 0.0f}),
    [](const auto& _info) { return std::string(_info.param.name); });

}  // namespace
}  // namespace orchard::test
