#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/behaviour.h"
#include "platform/tween/tween.h"
#include "support/scene_fixture.h"

namespace orchard::test {
namespace {

// Sets its object's transform every frame: forward at 10 units per second,
// turning 45 degrees per second, snapping a right angle every 2 s.
class Vehicle : public Behaviour {
public:
    void Update(float _dt) override {
        if (stopped) return;
        clock += _dt;
        heading += 45.0f * _dt;
        if (clock >= nextSnap) {
            heading += 90.0f;
            nextSnap += 2.0f;
        }
        Transform& t = GetTransform();
        t.SetRotation(Quat::AngleAxis(heading, Vec3::Up()));
        t.SetPosition(t.Position() + t.Forward() * (10.0f * _dt));
    }
    bool stopped = false;
    float clock = 0.0f;
    float heading = 0.0f;
    float nextSnap = 2.0f;
};

// The life of the game's slices in a driving vehicle: each arrives with its
// shape off, becomes a child of the container's anchor, glides to a point
// above the pile and only then turns physical (velocity zero, mass 1000,
// shape on) and drops onto the pile. Later the most recent ones leave again
// (kinematic, shape off, glide out) and are consumed. Throughout, the
// vehicle drives and turns; no slice may end up in or through a wall.
class SliceFlowTest : public SceneFixture {
protected:
    static constexpr float kHalf = 1.0f;  // inner half size of the container
    static constexpr float kWall = 0.5f;

    void SetUp() override {
        vehicle = &scene->CreateObject("Vehicle");
        vehicle->GetTransform().SetPosition({0, 1, 0});
        vehicle->AddComponent<Rigidbody>().SetKinematic(true);
        auto part = [&](Vec3 _pos, Vec3 _size) {
            GameObject& w = scene->CreateObject("Wall", vehicle);
            w.GetTransform().SetLocalPosition(_pos);
            w.AddComponent<BoxCollider>().size = _size;
        };
        float side = 2 * kHalf + 2 * kWall;
        part({0, -kWall * 0.5f, 0}, {side, kWall, side});
        part({-kHalf - kWall * 0.5f, 0.5f, 0}, {kWall, 2.0f, side});
        part({kHalf + kWall * 0.5f, 0.5f, 0}, {kWall, 2.0f, side});
        part({0, 0.5f, -kHalf - kWall * 0.5f}, {2 * kHalf, 2.0f, kWall});
        part({0, 0.5f, kHalf + kWall * 0.5f}, {2 * kHalf, 2.0f, kWall});
        anchor = &scene->CreateObject("SliceTarget", vehicle);
        anchor->GetTransform().SetLocalPosition({0, 0.2f, 0});
        driver = &vehicle->AddComponent<Vehicle>();
        Start();
    }

    void Arrive() {
        Random& rand = scene->Rand();
        Vec3 above = anchor->GetTransform().TransformPoint({rand.Range(-0.5f, 0.5f), 3.0f, rand.Range(-0.5f, 0.5f)});
        GameObject& s = scene->CreateObject("Slice");
        s.GetTransform().SetPosition(above);
        auto& box = s.AddComponent<BoxCollider>();
        box.size = {0.3f, 0.12f, 0.3f};
        box.SetEnabled(false);
        s.AddComponent<Rigidbody>();
        s.SetParent(anchor, true);
        float n = float(held.size());
        Vec3 target{rand.Range(-0.5f, 0.5f), rand.Range(0.0f, 1.0f) + 0.1f * std::floor(n / 10.0f),
                    rand.Range(-0.5f, 0.5f)};
        Ref<GameObject> slice(s);
        auto* landed = &justLanded;
        scene->Tweens().MoveLocal(s.GetTransform(), target, 0.25f).OnComplete([slice, target, landed] {
            if (!slice) return;
            Rigidbody& rb = *slice->GetComponent<Rigidbody>();
            rb.SetVelocity({0, 0, 0});
            rb.SetMass(1000.0f);
            slice->GetComponent<BoxCollider>()->SetEnabled(true);
            landed->push_back({slice, target, 0});
        });
        held.push_back(&s);
    }

    // A slice that has just turned physical drops from where its glide ended
    // (relative to the container): it may fall, it must not jump sideways.
    float SidewaysJump() {
        float worst = 0.0f;
        for (Landing& l : justLanded) {
            if (!l.slice || ++l.frames != 2) continue;
            Vec3 p = l.slice->GetTransform().LocalPosition();
            worst = std::max(worst, std::hypot(p.x - l.target.x, p.z - l.target.z));
        }
        std::erase_if(justLanded, [](const Landing& _l) { return _l.frames >= 2; });
        return worst;
    }

    void Leave() {
        GameObject* s = held.back();
        held.pop_back();
        s->GetComponent<Rigidbody>()->SetKinematic(true);
        s->GetComponent<BoxCollider>()->SetEnabled(false);
        Vec3 machine = vehicle->GetTransform().Position() + Vec3{6, 2, 0};
        Ref<GameObject> slice(*s);
        Scene* sc = scene.get();
        scene->Tweens().Move(s->GetTransform(), machine, 0.25f).OnComplete([slice, sc] {
            if (slice) sc->Remove(*slice);
        });
    }

    // Centre more than half a slice outside the inner box, or below the floor.
    int Escaped() const {
        int n = 0;
        for (GameObject* s : held) {
            if (!s->GetComponent<BoxCollider>()->Enabled()) continue;  // still gliding in
            Vec3 p = vehicle->GetTransform().InverseTransformPoint(s->GetTransform().Position());
            bool out = !std::isfinite(p.x + p.y + p.z) || std::abs(p.x) > kHalf + 0.15f ||
                       std::abs(p.z) > kHalf + 0.15f || p.y < -0.1f;
            n += out ? 1 : 0;
        }
        return n;
    }

    struct Landing {
        Ref<GameObject> slice;
        Vec3 target;
        int frames;
    };
    std::vector<Landing> justLanded;
    GameObject* vehicle = nullptr;
    GameObject* anchor = nullptr;
    Vehicle* driver = nullptr;
    std::vector<GameObject*> held;
};

TEST_F(SliceFlowTest, SlicesArriveSettleAndLeaveWhileTheVehicleDrives) {
    int worst = 0;
    float jump = 0.0f;
    for (int frame = 0; frame < 60 * 14; ++frame) {
        if (frame < 60 * 8 && frame % 6 == 0) Arrive();                      // 80 slices in 8 s
        if (frame >= 60 * 11 && frame % 3 == 0 && held.size() > 40) Leave();  // 40 leave in 2 s
        scene->Frame(1.0f / 60.0f);
        worst = std::max(worst, Escaped());
        jump = std::max(jump, SidewaysJump());
    }
    EXPECT_EQ(worst, 0);
    EXPECT_LT(jump, 0.05f) << "a slice turning physical in a moving container must not jump";
    EXPECT_EQ(held.size(), 40u);
    driver->stopped = true;
    Step(4.0f);
    float fastest = 0.0f;
    for (GameObject* s : held) fastest = std::max(fastest, s->GetComponent<Rigidbody>()->Velocity().Length());
    EXPECT_LT(fastest, 0.5f);
    EXPECT_EQ(Escaped(), 0);
    // The pile lies on the floor, not hanging where the slices that left were.
    for (GameObject* s : held) {
        Vec3 p = vehicle->GetTransform().InverseTransformPoint(s->GetTransform().Position());
        EXPECT_LT(p.y, 1.0f);
    }
}

}  // namespace
}  // namespace orchard::test
