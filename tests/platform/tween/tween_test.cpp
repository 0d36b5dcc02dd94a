/*
 * Tests the scene's tween service: moves, scales, free values read and written through callbacks,
 * shakes and turns. Completions run after the end value is set and may start further tweens, kill
 * others or remove the object; killed tweens and those whose target is gone end without one.
 * Easing comes from the scene's settings. The lambdas capture locals by reference, which holds
 * because the frames are stepped inside the same test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/scene/behaviour.h"
#include "platform/tween/tween_service.h"
#include "support/scene_fixture.h"

namespace orchard::test {
namespace {

class TweenTest : public SceneFixture {
protected:
    GameObject& Make(const char* _name) { return scene->CreateObject(_name); }
    TweenService& Tweens() { return scene->Tweens(); }
};

TEST_F(TweenTest, AChainStartsEachTweenFromTheCompletionOfThePrevious) {
    GameObject& o = Make("Box");
    Transform& t = o.GetTransform();
    std::vector<double> done;
    Tweens().Move(t, {10, 0, 0}, 1.0f).OnComplete([&] {
        done.push_back(scene->GetTime().time);
        EXPECT_TRUE(ApproxEqual(t.Position(), {10, 0, 0})) << "the end value is set before the completion runs";
        // Started from inside a completion. The expected ends are 1, 1 + 1 and 2 + 0.5 s, so a
        // chain that lost part of a frame at each link would miss the 1e-3 tolerance.
        Tweens().Move(t, {10, 0, 10}, 1.0f).OnComplete([&] {
            done.push_back(scene->GetTime().time);
            Tweens().Scale(t, 2.0f, 0.5f).OnComplete([&] { done.push_back(scene->GetTime().time); });
        });
    });
    Step(4.0f);
    ASSERT_EQ(done.size(), 3u);
    EXPECT_NEAR(done[0], 1.0, 1e-3);
    // Each next tween starts where the previous one ended, so a chain never drifts.
    EXPECT_NEAR(done[1], 2.0, 1e-3);
    EXPECT_NEAR(done[2], 2.5, 1e-3);
    EXPECT_TRUE(ApproxEqual(t.Position(), {10, 0, 10}));
    EXPECT_TRUE(ApproxEqual(t.LocalScale(), {2, 2, 2}));
    EXPECT_EQ(Tweens().ActiveCount(), 0u);
}

TEST_F(TweenTest, KillStopsEveryTweenOfAnObjectWithoutCompletions) {
    GameObject& a = Make("A");
    GameObject& b = Make("B");
    int completions = 0;
    Tweens().Move(a.GetTransform(), {10, 0, 0}, 1.0f).OnComplete([&] { ++completions; });
    Tweens().Scale(a.GetTransform(), 3.0f, 1.0f).OnComplete([&] { ++completions; });
    float value = 0.0f;
    // A free value owned by a component of A counts as A's.
    Component& c = a.AddComponent<Behaviour>();
    Tweens().To(c, [&] { return value; }, [&](float _v) { value = _v; }, 1.0f, 1.0f).OnComplete([&] { ++completions; });
    // Counts 100 instead of 1, so the total tells B's completion from the three of A.
    Tweens().Move(b.GetTransform(), {0, 0, 10}, 1.0f).OnComplete([&] { completions += 100; });
    Step(0.5f);
    Vec3 killedAt = a.GetTransform().Position();
    float valueAt = value;
    Tweens().Kill(a);
    Step(1.0f);
    EXPECT_TRUE(ApproxEqual(a.GetTransform().Position(), killedAt));
    EXPECT_EQ(value, valueAt);
    EXPECT_EQ(completions, 100) << "only B's tween completed";
    EXPECT_TRUE(ApproxEqual(b.GetTransform().Position(), {0, 0, 10}));
}

TEST_F(TweenTest, ATweenWhoseTargetIsRemovedIsDroppedWithoutACall) {
    GameObject& a = Make("A");
    int completions = 0;
    Tweens().Move(a.GetTransform(), {1, 0, 0}, 1.0f).OnComplete([&] { ++completions; });
    Step(0.5f);
    scene->Remove(a);
    Step(1.0f);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(Tweens().ActiveCount(), 0u);
}

TEST_F(TweenTest, ACompletionMayRemoveItsObjectOrKillItsOtherTweens) {
    GameObject& a = Make("A");
    Ref<GameObject> ref(a);
    int later = 0;
    Tweens().Move(a.GetTransform(), {1, 0, 0}, 0.5f).OnComplete([&] {
        // Ends the scaling of A while the service is still running this completion, so its set of
        // tweens changes in the middle of its own work.
        Tweens().Kill(a);
        scene->Remove(a);
    });
    Tweens().Scale(a.GetTransform(), 2.0f, 1.0f).OnComplete([&] { ++later; });
    Step(2.0f);
    // The Ref turns false once its object is gone.
    EXPECT_FALSE(ref);
    EXPECT_EQ(later, 0);
    EXPECT_EQ(Tweens().ActiveCount(), 0u);
}

TEST_F(TweenTest, EveryTweenUsesTheSceneDefaultEasing) {
    struct Case {
        Ease ease;
        float halfWay;  // progress at half the duration
    };
    // Out-quad gives 1 - (1 - 0.5)^2 = 0.75 and in-out-quad 2 * 0.5^2 = 0.5, so a move to 8 stands
    // at 6 or 4 halfway.
    for (Case c : {Case{Ease::OUT_QUAD, 0.75f}, Case{Ease::LINEAR, 0.5f}, Case{Ease::IN_OUT_QUAD, 0.5f}}) {
        // The easing is handed over when a scene is built, so each case gets its own scene in
        // place of the fixture's.
        SceneSettings settings;
        settings.defaultEase = c.ease;
        Scene s(settings);
        GameObject& o = s.CreateObject("O");
        s.Tweens().Move(o.GetTransform(), {8, 0, 0}, 1.0f);
        float value = 0;
        s.Tweens().To(o, [&] { return value; }, [&](float _v) { value = _v; }, 8.0f, 1.0f);
        // 30 frames of 1/60 s stop at half of the 1 s duration.
        for (int i = 0; i < 30; ++i) s.Frame(1.0f / 60.0f);
        EXPECT_NEAR(o.GetTransform().Position().x, 8 * c.halfWay, 1e-3) << static_cast<int>(c.ease);
        EXPECT_NEAR(value, 8 * c.halfWay, 1e-3);
    }
}

TEST_F(TweenTest, HeightShakeAndLookAtReachTheirEnds) {
    GameObject& o = Make("O");
    Transform& t = o.GetTransform();
    t.SetPosition({2, 1, 3});
    Tweens().MoveY(t, 5.0f, 0.5f);
    Step(1.0f);
    EXPECT_TRUE(ApproxEqual(t.Position(), {2, 5, 3})) << "only the height moves";
    Tweens().ShakePosition(t, 0.5f, 1.0f, 10, 90.0f);
    Step(0.25f);
    EXPECT_FALSE(ApproxEqual(t.Position(), {2, 5, 3})) << "it shakes";
    // By now 0.75 s have passed since the shake began, and it has to be over.
    Step(0.5f);
    EXPECT_TRUE(ApproxEqual(t.Position(), {2, 5, 3})) << "and comes back to where it was";
    // The target lies 10 units along x from (2, 5, 3), which makes the expected forward (1, 0, 0).
    Tweens().LookAt(t, {12, 5, 3}, 0.5f);
    Step(1.0f);
    EXPECT_TRUE(ApproxEqual(t.Forward(), {1, 0, 0}));
}

}  // namespace
}  // namespace orchard::test
