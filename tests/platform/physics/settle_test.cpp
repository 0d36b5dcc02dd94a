#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/physics/body_state.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "support/scene_fixture.h"

namespace orchard::test {
namespace {

// A kinematic open box with a pile of 60 flat slices: children of an anchor
// inside it (carried, as the game holds them) or loose.
class SettleTest : public SceneFixture {
protected:
    void Build(bool _carried) {
        container = &scene->CreateObject("Container");
        container->GetTransform().SetPosition({0, 1, 0});
        container->AddComponent<Rigidbody>().SetKinematic(true);
        auto part = [&](Vec3 _pos, Vec3 _size) {
            GameObject& w = scene->CreateObject("Wall", container);
            w.GetTransform().SetLocalPosition(_pos);
            w.AddComponent<BoxCollider>().size = _size;
        };
        part({0, -0.25f, 0}, {3, 0.5f, 3});
        part({-1.25f, 0.5f, 0}, {0.5f, 2, 3});
        part({1.25f, 0.5f, 0}, {0.5f, 2, 3});
        part({0, 0.5f, -1.25f}, {2, 2, 0.5f});
        part({0, 0.5f, 1.25f}, {2, 2, 0.5f});
        GameObject& anchor = scene->CreateObject("Anchor", container);
        for (int i = 0; i < 60; ++i) {
            GameObject& s = scene->CreateObject("Slice", _carried ? &anchor : nullptr);
            s.GetTransform().SetPosition(
                {-0.75f + 0.3f * float(i % 6), 1.1f + 0.2f * float(i / 36), -0.75f + 0.3f * float((i / 6) % 6)});
            s.GetTransform().SetEuler({float(i * 7 % 20), float(i * 13 % 90), 0});
            s.AddComponent<BoxCollider>().size = {0.28f, 0.1f, 0.28f};
            s.AddComponent<Rigidbody>().SetMass(1000.0f);
            slices.push_back(&s);
        }
        Start();
    }
    int Settled() const {
        int n = 0;
        for (GameObject* s : slices) n += s->GetComponent<Rigidbody>()->GetBody()->settled ? 1 : 0;
        return n;
    }
    int Sleeping() const {
        int n = 0;
        for (GameObject* s : slices) n += s->GetComponent<Rigidbody>()->IsSleeping() ? 1 : 0;
        return n;
    }
    Vec3 Local(const GameObject& _s) const {
        return container->GetTransform().InverseTransformPoint(_s.GetTransform().Position());
    }
    void Drive(float _seconds) {
        for (int f = 0; f < int(_seconds * 60.0f); ++f) {
            Transform& t = container->GetTransform();
            t.SetRotation(t.Rotation() * Quat::AngleAxis(40.0f / 60.0f, Vec3::Up()));
            t.SetPosition(t.Position() + t.Forward() * (6.0f / 60.0f));
            Frames(1);
        }
    }

    GameObject* container = nullptr;
    std::vector<GameObject*> slices;
};

// At rest, a carried pile settles: every slice sleeps, and the container's
// drive carries them exactly, without a contact being solved.
TEST_F(SettleTest, CarriedPileSettlesAndRidesExactly) {
    Build(true);
    Frames(180);
    EXPECT_EQ(Settled(), 60);
    EXPECT_EQ(Sleeping(), 60);
    std::vector<Vec3> before;
    for (GameObject* s : slices) before.push_back(Local(*s));
    Drive(2.0f);
    EXPECT_EQ(Settled(), 60);
    for (size_t i = 0; i < slices.size(); ++i) EXPECT_LT(Distance(Local(*slices[i]), before[i]), 1e-3f) << i;
    for (GameObject* s : slices) EXPECT_EQ(s->GetComponent<Rigidbody>()->Velocity().Length(), 0.0f);
}

// Taking one slice away (it turns kinematic, as when the game hands it to a
// machine) wakes the whole pile; it falls into the gap and settles again.
TEST_F(SettleTest, TakingOneAwayWakesThePile) {
    Build(true);
    Frames(180);
    ASSERT_EQ(Settled(), 60);
    GameObject& taken = *slices[10];
    taken.GetComponent<Rigidbody>()->SetKinematic(true);
    taken.GetComponent<BoxCollider>()->SetEnabled(false);
    Frames(1);
    EXPECT_EQ(Settled(), 0);
    EXPECT_LT(Sleeping(), 30);
    Frames(240);
    EXPECT_EQ(Settled(), 59);
    for (GameObject* s : slices) {
        if (s == &taken) continue;
        EXPECT_GT(Local(*s).y, -0.05f);
    }
}

// Loose bodies are not carried: they sleep the ordinary way, never settle.
TEST_F(SettleTest, LooseBodiesNeverSettle) {
    Build(false);
    Frames(240);
    EXPECT_EQ(Settled(), 0);
}

// A slice dropped onto a settled pile knocks awake what it hits and comes to
// rest inside the container; one set moving by the game wakes and moves.
TEST_F(SettleTest, ImpactsAndTheGameWakeSettledSlices) {
    Build(true);
    Frames(180);
    ASSERT_EQ(Settled(), 60);
    GameObject& dropped = scene->CreateObject("Dropped", &container->GetTransform().Child(5)->Owner());
    dropped.GetTransform().SetPosition({0.05f, 3.0f, 0.1f});
    dropped.AddComponent<BoxCollider>().size = {0.28f, 0.1f, 0.28f};
    dropped.AddComponent<Rigidbody>().SetMass(1000.0f);
    int fewest = 60;
    for (int f = 0; f < 60; ++f) {
        Frames(1);
        fewest = std::min(fewest, Settled());
    }
    EXPECT_LT(fewest, 60) << "the impact woke none";
    Frames(180);
    EXPECT_LT(std::abs(Local(dropped).x), 1.0f);
    EXPECT_LT(std::abs(Local(dropped).z), 1.0f);

    ASSERT_EQ(Settled(), 60);
    Rigidbody& body = *slices[50]->GetComponent<Rigidbody>();
    const float y = slices[50]->GetTransform().Position().y;
    body.SetVelocity({0, 4, 0});
    EXPECT_FALSE(body.IsSleeping());
    Frames(6);
    EXPECT_GT(slices[50]->GetTransform().Position().y, y + 0.1f);
}

}  // namespace
}  // namespace orchard::test
