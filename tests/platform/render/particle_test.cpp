#include <gtest/gtest.h>

#include "platform/render/camera.h"
#include "platform/render/frame_builder.h"
#include "platform/render/particle_system.h"
#include "support/scene_fixture.h"

namespace orchard::test {
namespace {

class ParticleTest : public SceneFixture {
protected:
    ParticleSystem& Make(const std::string& _preset, bool _playOnStart = true) {
        GameObject& o = scene->CreateObject(_preset);
        o.GetTransform().SetPosition({0, 1, 0});
        ParticleSystem& p = o.AddComponent<ParticleSystem>();
        p.preset = _preset;
        p.count = 40;
        p.duration = 0.2f;
        p.lifetime = 1.5f;
        p.speed = 5.0f;
        p.playOnStart = _playOnStart;
        return p;
    }
    static float MeanY(const ParticleSystem& _p) {
        float y = 0;
        for (const auto& q : _p.Particles()) y += q.position.y;
        return _p.Particles().empty() ? 0.0f : y / float(_p.Particles().size());
    }
};

TEST_F(ParticleTest, EachPresetEmitsItsCountAndEveryParticleDies) {
    for (const char* preset : {"confetti", "juice", "sparkles", "pillar"}) {
        scene = std::make_unique<Scene>();
        ParticleSystem& p = Make(preset);
        Start();
        Step(0.25f);
        EXPECT_EQ(p.Particles().size(), 40u) << preset;
        EXPECT_FALSE(p.IsPlaying()) << preset;
        Step(1.6f);
        EXPECT_TRUE(p.Particles().empty()) << preset;
        EXPECT_FALSE(p.IsVisible()) << preset;
    }
}

TEST_F(ParticleTest, PresetsMoveTheirOwnWay) {
    ParticleSystem& juice = Make("juice");
    ParticleSystem& confetti = Make("confetti");
    ParticleSystem& sparkles = Make("sparkles");
    ParticleSystem& pillar = Make("pillar");
    juice.duration = confetti.duration = sparkles.duration = pillar.duration = 0.0f;  // all at once
    Start();
    Step(1.2f);
    // Droplets fall back below where they splashed from; paper hangs in the
    // air far longer; sparkles and motes rise.
    EXPECT_LT(MeanY(juice), 1.0f);
    EXPECT_GT(MeanY(confetti), MeanY(juice) + 1.0f);
    EXPECT_GT(MeanY(sparkles), 1.0f);
    EXPECT_GT(MeanY(pillar), 3.0f);
    for (const auto& q : pillar.Particles()) EXPECT_NEAR(q.velocity.x, 0.0f, 1e-6f);
}

TEST_F(ParticleTest, LoopingKeepsEmittingUntilStopped) {
    ParticleSystem& p = Make("sparkles");
    p.loop = true;
    p.duration = 0.5f;
    p.lifetime = 0.4f;
    Start();
    Step(2.0f);
    EXPECT_TRUE(p.IsPlaying());
    EXPECT_FALSE(p.Particles().empty());
    p.Stop();
    Step(0.5f);
    EXPECT_TRUE(p.Particles().empty());
}

TEST_F(ParticleTest, PlayWithChildrenStartsTheWholeEffect) {
    ParticleSystem& parent = Make("confetti", false);
    GameObject& child = scene->CreateObject("Sparks", &parent.Owner());
    ParticleSystem& sparks = child.AddComponent<ParticleSystem>();
    sparks.playOnStart = false;
    Start();
    Step(0.1f);
    EXPECT_FALSE(sparks.IsPlaying());
    parent.Play();
    EXPECT_TRUE(parent.IsPlaying());
    EXPECT_TRUE(sparks.IsPlaying());
}

TEST_F(ParticleTest, EffectsNeverShiftTheGamesRandomSequence) {
    Scene quiet;
    Make("confetti");
    Start();
    Step(0.5f);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(scene->Rand().NextU32(), quiet.Rand().NextU32());
}

TEST_F(ParticleTest, QuadsPerPreset) {
    GameObject& cam = scene->CreateObject("Camera");
    cam.GetTransform().SetPosition({0, 2, -10});
    cam.AddComponent<Camera>();
    ParticleSystem& pillar = Make("pillar");
    pillar.colors = {{1, 0.9f, 0.5f, 1}};
    Start();
    Step(0.3f);
    RenderFrame frame;
    FrameBuilder::Build(*scene, {540, 960}, frame);
    // The beam plus one glowing mote per particle, all adding light.
    ASSERT_EQ(frame.quads.size(), pillar.Particles().size() + 1);
    for (const WorldQuad& q : frame.quads) {
        EXPECT_EQ(q.blend, QuadBlend::ADDITIVE);
        EXPECT_NE(q.image, nullptr);
    }
    // The beam stands upright.
    bool upright = false;
    for (const WorldQuad& q : frame.quads)
        upright = upright || (q.corners[3].y - q.corners[0].y > 3.0f && std::abs(q.corners[0].y - 1.0f) < 1e-4f);
    EXPECT_TRUE(upright);
    EXPECT_EQ(frame.particleCount, pillar.Particles().size());
}

}  // namespace
}  // namespace orchard::test
