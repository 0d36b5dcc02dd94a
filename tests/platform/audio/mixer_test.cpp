#include "platform/audio/mixer.h"

#include <gtest/gtest.h>

#include "audio_test_support.h"
#include "platform/audio/limiter.h"
#include "platform/audio/mixer_sound.h"

namespace orchard::test {
namespace {

constexpr size_t kMs = kAudioRate / 1000;

class MixerTest : public ::testing::Test {
protected:
    void Use(const std::string& _effects, const std::string& _music = "") {
        bank = BankOf("{\"effects\": {" + _effects + "}" + (_music.empty() ? "" : ", \"music\": " + _music) + "}");
        ASSERT_NE(bank, nullptr);
        mixer = std::make_unique<Mixer>(*bank);
    }
    std::unique_ptr<SoundBank> bank;
    std::unique_ptr<Mixer> mixer;
};

// A play lands on its frame exactly, however the output is cut into pieces.
TEST_F(MixerTest, PlayStartsOnItsFrame) {
    Use(ToneEffect("beep", 1000, 0.05f));
    for (uint64_t at : {0ull, 1ull, 777ull, 4801ull}) {
        mixer = std::make_unique<Mixer>(*bank);
        ASSERT_TRUE(mixer->Play(0, at));
        std::vector<float> out = RenderFrames(*mixer, 10000);
        EXPECT_EQ(FirstSound(out, 0, 1e-6f), long(at) + 1) << at;  // a sine's first sample is 0
        EXPECT_EQ(mixer->VoiceCount(), 0u);
    }
}

// A mixer that starts late (a game played ahead) renders from there on, plays on the same clock.
TEST_F(MixerTest, SkipToMovesTheClockWithoutRendering) {
    Use(ToneEffect("beep", 1000, 0.05f));
    mixer->SkipTo(uint64_t(60 * kAudioRate));
    EXPECT_EQ(mixer->Position(), uint64_t(60 * kAudioRate));
    mixer->Play(0, uint64_t(60 * kAudioRate) + 100);
    std::vector<float> out = RenderFrames(*mixer, 1000);
    EXPECT_EQ(FirstSound(out, 0, 1e-6f), 101);
    mixer->SkipTo(5);  // never back
    EXPECT_EQ(mixer->Position(), uint64_t(60 * kAudioRate) + 1000);
}

// A hundred plays at once become a trickle: one every minInterval, as many
// as may wait, the rest dropped.
TEST_F(MixerTest, RateLimitSpreadsABurst) {
    Use(ToneEffect("coin", 2000, 0.01f, "\"minInterval\": 0.04, \"maxQueued\": 5"));
    int accepted = 0;
    for (int i = 0; i < 100; ++i) accepted += mixer->Play(0, 0);
    EXPECT_EQ(accepted, 6);
    std::vector<float> out = RenderFrames(*mixer, kAudioRate);
    long from = 0;
    for (int i = 0; i < 6; ++i) {
        long start = FirstSound(out, size_t(from), 1e-6f);
        EXPECT_NEAR(double(start), double(i * 40 * kMs), 2.0) << "play " << i;
        from = start + long(20 * kMs);
    }
    EXPECT_EQ(FirstSound(out, size_t(from), 1e-6f), -1);  // nothing after the sixth
}

// Plays close together rise step by step, and a pause starts the run again at the bottom.
TEST_F(MixerTest, RunRisesAndFallsBackAfterAPause) {
    Use(ToneEffect("tick", 1000, 0.08f, "\"rise\": {\"step\": 2, \"max\": 4, \"reset\": 0.2}"));
    const uint64_t gap = 100 * kMs, pause = 500 * kMs;
    const uint64_t starts[] = {0, gap, 2 * gap, 3 * gap, 3 * gap + pause};
    for (uint64_t s : starts) mixer->Play(0, s);
    std::vector<float> out = RenderFrames(*mixer, size_t(starts[4] + gap));
    const double expected[] = {1000.0, 1000.0 * std::exp2(2.0 / 12), 1000.0 * std::exp2(4.0 / 12), 1000.0 * std::exp2(4.0 / 12),
                               1000.0};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_NEAR(Frequency(out, size_t(starts[i]), size_t(starts[i] + 50 * kMs)), expected[i], 25.0) << "play " << i;
}

// A full mixer gives way to an equal or higher priority (the oldest of the
// lowest goes), never to a lower one, and the music is never stolen.
TEST_F(MixerTest, FullMixerKeepsTheHigherPriorities) {
    Use(ToneEffect("low", 500, 1.0f, "\"priority\": 1") + "," + ToneEffect("high", 900, 1.0f, "\"priority\": 5"),
        R"({"melody": [0], "lead": {"duration": 0.2}})");
    mixer = std::make_unique<Mixer>(*bank, 3);
    mixer->StartMusic(0);
    EXPECT_TRUE(mixer->Play(0, 0));
    EXPECT_TRUE(mixer->Play(1, 0));
    EXPECT_TRUE(mixer->Play(0, 0));  // the newer low one takes the older one's place
    EXPECT_TRUE(mixer->Play(1, 0));  // a high one takes the low one's
    EXPECT_EQ(mixer->VoiceCount(), 3u);
    EXPECT_FALSE(mixer->Play(0, 0));  // full of higher ones
    mixer->SetMusicVolume(0.0f);
    std::vector<float> out = RenderFrames(*mixer, 200 * kMs);
    EXPECT_NEAR(Frequency(out, 0, out.size() / 2), 900.0, 10.0);  // only the high tone is left
}

// However many loud effects play at once, nothing passes the ceiling.
TEST_F(MixerTest, ThirtyLoudPlaysStayUnderTheCeiling) {
    Use(ToneEffect("loud", 220, 0.3f, "\"volume\": 1") + "," + ToneEffect("alone", 220, 0.3f, "\"volume\": 1"));
    for (int i = 0; i < 30; ++i) mixer->Play(0, uint64_t(i) * 7);
    std::vector<float> out = RenderFrames(*mixer, kAudioRate / 2);
    EXPECT_LE(Peak(out), 0.84f);
    EXPECT_GT(Peak(out), 0.8f);
    // One quiet play is left as it is.
    Mixer quiet(*bank);
    quiet.Play(1, 0);
    EXPECT_NEAR(Peak(RenderFrames(quiet, kAudioRate / 4)), 0.5f, 0.01f);
}

TEST(Limiter, HoldsTheCeilingAndRecovers) {
    Limiter limiter(0.5f, 0.01f);
    std::vector<float> x(2 * kAudioRate);
    for (size_t i = 0; i < x.size() / 2; ++i) {
        float loud = i < size_t(kAudioRate / 2) ? 4.0f : 0.25f;
        x[2 * i] = x[2 * i + 1] = loud * std::sin(float(i) * 0.05f);
    }
    limiter.Process(x.data(), x.size() / 2);
    EXPECT_LE(Peak(x, 0, kAudioRate / 2), 0.5f);
    EXPECT_NEAR(Peak(x, kAudioRate * 3 / 4, kAudioRate), 0.25f, 0.01f);  // back to full gain
    EXPECT_NEAR(limiter.Gain(), 1.0f, 1e-3f);
}

// Muted, the output is silence after a short ramp; the sound goes on underneath and comes back.
TEST_F(MixerTest, MuteSilencesAndUnmuteComesBack) {
    Use(ToneEffect("long", 440, 2.0f));
    mixer->Play(0, 0);
    RenderFrames(*mixer, 100 * kMs);
    mixer->SetMuted(true);
    std::vector<float> muted = RenderFrames(*mixer, 200 * kMs);
    EXPECT_EQ(Peak(muted, 10 * kMs), 0.0f);
    mixer->SetMuted(false);
    std::vector<float> back = RenderFrames(*mixer, 100 * kMs);
    EXPECT_NEAR(Peak(back, 10 * kMs), 0.5f, 0.01f);
}

TEST_F(MixerTest, BusVolumesScaleEffectsAndMusicApart) {
    Use(ToneEffect("fx", 440, 1.0f), R"({"melody": [0], "lead": {"wave": "sine", "duration": 0.3, "attack": 0,
        "decay": 0, "sustain": 1, "release": 0, "volume": 1}, "volume": 0.5})");
    mixer->SetMusicVolume(0.0f);
    mixer->SetEffectsVolume(0.5f);
    mixer->StartMusic(0);
    mixer->Play(0, 0);
    EXPECT_NEAR(Peak(RenderFrames(*mixer, 100 * kMs)), 0.25f, 0.01f);
    Mixer music(*bank);
    music.SetMusicVolume(1.0f);
    music.StartMusic(0);
    EXPECT_NEAR(Peak(RenderFrames(music, 100 * kMs)), 0.5f, 0.01f);
}

// A hum plays past its buffer's length until stopped, then fades out within its fadeOut.
TEST_F(MixerTest, HumLoopsUntilStoppedThenFades) {
    Use("\"hum\": {\"loop\": true, \"fadeOut\": 0.05, \"layers\": [{\"wave\": \"sine\", \"pitch\": 200, \"duration\": 0.2,"
        " \"attack\": 0, \"decay\": 0, \"sustain\": 1, \"release\": 0, \"volume\": 0.5}]}");
    int owner = 0;
    mixer->StartHum(0, reinterpret_cast<uintptr_t>(&owner), 0);
    mixer->StartHum(0, reinterpret_cast<uintptr_t>(&owner), 0);  // one hum per owner
    EXPECT_EQ(mixer->VoiceCount(), 1u);
    std::vector<float> on = RenderFrames(*mixer, kAudioRate);
    EXPECT_GT(Peak(on, 900 * kMs), 0.3f);
    mixer->StopHum(0, reinterpret_cast<uintptr_t>(&owner), mixer->Position());
    std::vector<float> off = RenderFrames(*mixer, 200 * kMs);
    EXPECT_GT(Peak(off, 0, 10 * kMs), 0.2f);
    EXPECT_EQ(Peak(off, 50 * kMs), 0.0f);
    EXPECT_EQ(mixer->VoiceCount(), 0u);
}

// The service varies each play a little, the same way for the same seed.
TEST_F(MixerTest, VariationRepeatsForTheSeed) {
    Use(ToneEffect("v", 1000, 0.05f, "\"pitchJitter\": 1, \"volumeJitter\": 0.3"));
    auto run = [&](uint64_t _seed) {
        Mixer m(*bank);
        double now = 0.0;
        MixerSound sound(m, [&now] { return now; }, _seed);
        std::vector<float> all;
        for (int i = 0; i < 4; ++i) {
            sound.Play("v");
            std::vector<float> out = RenderFrames(m, 100 * kMs);
            all.insert(all.end(), out.begin(), out.end());
            now += 0.1;
        }
        return all;
    };
    std::vector<float> a = run(3), b = run(3), c = run(4);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // Each play differs from the next in pitch or loudness, within the effect's spread.
    for (size_t i = 0; i < 4; ++i) {
        double f = Frequency(a, i * 100 * kMs, i * 100 * kMs + 50 * kMs);
        EXPECT_GT(f, 1000.0 * std::exp2(-1.0 / 12) - 25) << i;
        EXPECT_LT(f, 1000.0 * std::exp2(1.0 / 12) + 25) << i;
    }
    EXPECT_NE(Peak(a, 0, 50 * kMs), Peak(a, 100 * kMs, 150 * kMs));
}

}  // namespace
}  // namespace orchard::test
