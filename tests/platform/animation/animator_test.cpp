/*
 * Checks keyframe animation at two levels. The first three tests call ClipSampler::Sample directly
 * on hand-built tracks and compare the interpolated values. The others run an Animator inside a
 * scene, advance it with Frames(count, seconds) and read the transforms it leaves behind, so an
 * expected pose follows from the summed frame times and the clip's keys.
 */
#include <gtest/gtest.h>

#include "platform/animation/animation_library.h"
#include "platform/animation/animator.h"
#include "platform/animation/clip_sampler.h"
#include "support/scene_fixture.h"

namespace orchard::test {
namespace {

// Sets the time and rotation only; position and scale stay unset, so a track made of such keys
// must sample to a pose without them.
Keyframe Rot(float _t, Vec3 _r) {
    Keyframe k;
    k.t = _t;
    k.rotation = _r;
    return k;
}
Keyframe Pos(float _t, Vec3 _p) {
    Keyframe k;
    k.t = _t;
    k.position = _p;
    return k;
}

// The duration is given apart from the keys: Run lasts 0.5 s though its last key is at 0.25 s, and
// _loop decides what the remainder shows.
AnimationClip Clip(std::string _name, float _duration, bool _loop, std::vector<AnimationTrack> _tracks) {
    AnimationClip c;
    c.name = std::move(_name);
    c.duration = _duration;
    c.loop = _loop;
    c.tracks = std::move(_tracks);
    return c;
}

TEST(ClipSampler, InterpolatesWrapsAndHolds) {
    // A leg swinging from 30 to -30 degrees in half a cycle, and back.
    AnimationTrack leg{"LegL", {Rot(0, {30, 0, 0}), Rot(0.25f, {-30, 0, 0})}};
    // In a loop the time after the last key blends back to the first: 0.375 is halfway from 0.25
    // to 0.5, so the angle is halfway from -30 to 30, which is 0. Later times wrap by the
    // duration, so 10.25 samples like 0.25.
    AnimationClip run = Clip("Run", 0.5f, true, {leg});
    AnimationClip once = Clip("Once", 0.5f, false, {leg});
    struct Case {
        const AnimationClip* clip;
        float time, angle;
    } cases[] = {
        {&run, 0.0f, 30},    {&run, 0.125f, 0},  {&run, 0.25f, -30}, {&run, 0.375f, 0},
        {&run, 0.5f, 30},    {&run, 0.625f, 0},  {&run, 10.25f, -30},
        {&once, 0.125f, 0},  {&once, 0.375f, -30}, {&once, 5.0f, -30},
    };
    for (const Case& c : cases) {
        TrackPose p = ClipSampler::Sample(leg, *c.clip, c.time);
        ASSERT_TRUE(p.rotation.has_value());
        EXPECT_NEAR(p.rotation->x, c.angle, 1e-3f) << c.clip->name << " at " << c.time;
        EXPECT_FALSE(p.position.has_value());
        EXPECT_FALSE(p.scale.has_value());
    }
}

TEST(ClipSampler, KeysLeavingAValueOutAreSkippedForIt) {
    // The first key sets only the position, the middle one only the rotation.
    Keyframe a = Pos(0, {0, 0, 0});
    Keyframe b = Rot(0.5f, {0, 90, 0});
    Keyframe c = Pos(1, {0, 2, 0});
    // With both values here, position has keys at 0 and 1 and rotation at 0.5 and 1, so each must
    // be blended over its own span.
    c.rotation = Vec3{0, 180, 0};
    AnimationTrack t{"Body", {a, b, c}};
    AnimationClip clip = Clip("Bob", 1.0f, false, {t});
    TrackPose p = ClipSampler::Sample(t, clip, 0.5f);
    EXPECT_NEAR(p.position->y, 1.0f, 1e-4f);   // halfway between the two position keys
    EXPECT_NEAR(p.rotation->y, 90.0f, 1e-4f);
    p = ClipSampler::Sample(t, clip, 0.25f);
    EXPECT_NEAR(p.rotation->y, 90.0f, 1e-4f);  // before its first rotation key: held
    EXPECT_NEAR(p.position->y, 0.5f, 1e-4f);
}

TEST(ClipSampler, EulerKeysTurnAFullCircle) {
    // A wheel: 0 to 360 degrees turns once round, not zero.
    AnimationTrack wheel{"Wheel", {Rot(0, {0, 0, 0}), Rot(1, {360, 0, 0})}};
    AnimationClip spin = Clip("Spin", 1.0f, true, {wheel});
    EXPECT_NEAR(ClipSampler::Sample(wheel, spin, 0.5f).rotation->x, 180.0f, 1e-3f);
    EXPECT_NEAR(ClipSampler::Sample(wheel, spin, 0.75f).rotation->x, 270.0f, 1e-3f);
}

// Builds Visitor > Body > LegL and Arm, with the Animator on Visitor. Run moves leg and body but
// Idle only the body, a difference the rest pose test relies on.
class AnimatorTest : public SceneFixture {
protected:
    void SetUp() override {
        AnimationController c;
        c.clips.push_back(Clip("Run", 0.5f, true,
                               {{"Body/LegL", {Rot(0, {30, 0, 0}), Rot(0.25f, {-30, 0, 0})}},
                                {"Body", {Pos(0, {0, 1, 0}), Pos(0.25f, {0, 1.2f, 0})}}}));
        c.clips.push_back(Clip("Idle", 1.0f, true, {{"Body", {Pos(0, {0, 1.0f, 0}), Pos(0.5f, {0, 0.9f, 0})}}}));
        scene->System<AnimationLibrary>().Add("Visitor", c);
        GameObject& root = scene->CreateObject("Visitor");
        body = &scene->CreateObject("Body", &root);
        body->GetTransform().SetLocalPosition({0, 1, 0});
        leg = &scene->CreateObject("LegL", body);
        leg->GetTransform().SetLocalEuler({5, 0, 0});  // the rest pose
        arm = &scene->CreateObject("Arm", body);
        animator = &root.AddComponent<Animator>();
        animator->controller = "Visitor";
        animator->defaultState = "Run";
        // Paths are below the animator's object: "Body/LegL" is the leg.
        scene->System<AnimationLibrary>().Add("Nested", [] {
            AnimationController n;
            n.clips.push_back(Clip("Wave", 1.0f, true, {{"Body/Arm", {Rot(0, {0, 0, 0}), Rot(0.5f, {0, 0, 90})}}}));
            return n;
        }());
        Start();
    }
    float LegAngle() const { return leg->GetTransform().LocalEuler().x; }

    GameObject* body = nullptr;
    GameObject* leg = nullptr;
    GameObject* arm = nullptr;
    Animator* animator = nullptr;
};

TEST_F(AnimatorTest, DefaultStatePosesThePartsEachFrame) {
    // Halfway to the key at 0.25, so the leg is midway between 30 and -30 and the body midway
    // between 1 and 1.2.
    Frames(1, 0.125f);
    EXPECT_EQ(animator->CurrentState(), "Run");
    EXPECT_NEAR(LegAngle(), 0.0f, 1e-3f);
    EXPECT_NEAR(body->GetTransform().LocalPosition().y, 1.1f, 1e-4f);
    Frames(1, 0.125f);
    EXPECT_NEAR(LegAngle(), -30.0f, 1e-3f);
}

TEST_F(AnimatorTest, AnotherStateReturnsWhatItLeavesOutToRest) {
    Frames(1, 0.125f);
    animator->Play("Idle");
    EXPECT_EQ(animator->StateTime(), 0.0f);
    Frames(1, 0.25f);
    EXPECT_NEAR(LegAngle(), 5.0f, 1e-3f);  // Idle does not move the leg: back at rest
    EXPECT_NEAR(body->GetTransform().LocalPosition().y, 0.95f, 1e-4f);
}

TEST_F(AnimatorTest, PlayingTheSameStateDoesNotRestartIt) {
    Frames(3, 0.1f);
    float t = animator->StateTime();
    animator->Play("Run");
    EXPECT_FLOAT_EQ(animator->StateTime(), t);
}

TEST_F(AnimatorTest, SwitchedOffItHoldsThePose) {
    Frames(1, 0.125f);
    animator->SetEnabled(false);
    float angle = LegAngle();
    float t = animator->StateTime();
    Frames(10, 0.05f);
    EXPECT_FLOAT_EQ(LegAngle(), angle);
    EXPECT_FLOAT_EQ(animator->StateTime(), t);
    animator->SetEnabled(true);
    // The state time stopped at 0.125, so one more frame of 0.125 lands on the key at 0.25.
    Frames(1, 0.125f);
    EXPECT_NEAR(LegAngle(), -30.0f, 1e-3f);  // goes on from where it stopped
}

TEST_F(AnimatorTest, UnknownStatesAndPartsLeaveThePoseAlone) {
    Frames(1, 0.125f);
    // No clip has this name, and the pose must freeze: had Run gone on, two frames of 0.1 would
    // bring it to 0.325 and the leg to -12.
    animator->Play("Dance");
    Frames(2, 0.1f);
    EXPECT_NEAR(LegAngle(), 0.0f, 1e-3f);
    // Wave exists only in Nested, so the controller is switched before Play asks for it.
    animator->controller = "Nested";
    animator->Play("Wave");
    Frames(1, 0.25f);
    EXPECT_NEAR(arm->GetTransform().LocalEuler().z, 45.0f, 1e-3f);
}

}  // namespace
}  // namespace orchard::test
