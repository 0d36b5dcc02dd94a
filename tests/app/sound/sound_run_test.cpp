// The sound of whole runs through the orchard binary (--audio-out, --mute,
// --sounds) and in process (a burst of cash at once).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "../replays/scenarios.h"
#include "app/game_audio.h"
#include "game/ui/game_settings.h"
#include "game/harvest/item_script.h"
#include "game/player/stickman_controller.h"
#include "game/sales/coin_script.h"
#include "game/sales/visitor_script.h"
#include "platform/audio/audio_format.h"
#include "platform/audio/mixer.h"
#include "support/autopilot_session.h"
#include "support/binary_test.h"

namespace orchard::test {
namespace {


uint32_t U32(const std::string& _b, size_t _at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | uint8_t(_b[_at + size_t(i)]);
    return v;
}

// The samples of a 16-bit stereo WAV at kAudioRate as -1..1 floats (checks the header on the way).
std::vector<float> Samples(const std::string& _bytes) {
    EXPECT_GE(_bytes.size(), 44u);
    if (_bytes.size() < 44) return {};
    EXPECT_EQ(_bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(_bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(U32(_bytes, 24), uint32_t(kAudioRate));
    EXPECT_EQ(uint8_t(_bytes[22]), 2);   // channels
    EXPECT_EQ(uint8_t(_bytes[34]), 16);  // bits
    EXPECT_EQ(U32(_bytes, 40), _bytes.size() - 44);
    EXPECT_EQ(U32(_bytes, 4), _bytes.size() - 8);
    std::vector<float> s((_bytes.size() - 44) / 2);
    for (size_t i = 0; i < s.size(); ++i) {
        int16_t v;
        std::memcpy(&v, _bytes.data() + 44 + 2 * i, 2);
        s[i] = float(v) / 32768.0f;
    }
    return s;
}

float Peak(const std::vector<float>& _s) {
    float p = 0.0f;
    for (float x : _s) p = std::max(p, std::fabs(x));
    return p;
}

// Onsets (seconds) by energy: the first loud millisecond after 15 silent ones.
std::vector<double> Onsets(const std::vector<float>& _stereo) {
    std::vector<double> out;
    const size_t window = kAudioRate / 1000;
    int quiet = 15;
    for (size_t w = 0; (w + 1) * window * 2 <= _stereo.size(); ++w) {
        float p = 0.0f;
        for (size_t i = w * window * 2; i < (w + 1) * window * 2; ++i) p = std::max(p, std::fabs(_stereo[i]));
        if (p >= 1e-3f) {
            if (quiet >= 15) out.push_back(double(w * window) / kAudioRate);
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return out;
}

class SoundRunTest : public BinaryTest {
protected:
    std::string Scripted(const std::string& _more) {
        return "--headless --seconds 3 --input '" + ScenarioPath(kToCoins) + "' " + _more;
    }
};

// The WAV holds exactly the run's game time, and the same seed and input give the same bytes.
TEST_F(SoundRunTest, AudioOutIsExactAndRepeats) {
    ASSERT_EQ(Run(Scripted("--audio-out '" + dir + "a.wav'")).status, 0);
    ASSERT_EQ(Run(Scripted("--audio-out '" + dir + "b.wav'")).status, 0);
    ASSERT_EQ(Run(Scripted("--seed 2 --audio-out '" + dir + "c.wav'")).status, 0);
    std::string a = ReadFile(dir + "a.wav"), b = ReadFile(dir + "b.wav"), c = ReadFile(dir + "c.wav");
    EXPECT_EQ(a.size(), 44u + 3u * kAudioRate * 4u);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == c);  // the seed varies the effects
    std::vector<float> s = Samples(a);
    EXPECT_GT(Peak(s), 0.05f);
    EXPECT_LT(Peak(s), 0.891f);  // -1 dBFS
}

// An effect played alone starts in the file at the frame of its event: the
// first fruit of the scripted run is cut at 0.05 s (the third frame).
TEST_F(SoundRunTest, OnsetInTheFileIsAtTheEventsGameTime) {
    AppOptions o = AutopilotSession::Options(1, false);
    o.inputPath = ScenarioPath(kToCoins);
    AutopilotSession run(o);
    ASSERT_TRUE(run.Ok()) << run.Errors();
    double cut = -1.0;
    size_t fruit = run.GetScene().FindObjectsOfType<ItemScript>().size();
    run.RunUntil(1.0, [&] {
        size_t now = run.GetScene().FindObjectsOfType<ItemScript>().size();
        if (cut < 0.0 && now < fruit) cut = run.GetScene().GetTime().time;
        fruit = now;
    });
    ASSERT_GT(cut, 0.0);
    ASSERT_EQ(Run(Scripted("--sound-solo fruit_cut --audio-out '" + dir + "cut.wav'")).status, 0);
    std::vector<double> onsets = Onsets(Samples(ReadFile(dir + "cut.wav")));
    ASSERT_FALSE(onsets.empty());
    EXPECT_NEAR(onsets.front(), cut, 1.0 / 60.0);
}

TEST_F(SoundRunTest, MutedRunIsSilent) {
    ASSERT_EQ(Run(Scripted("--mute --audio-out '" + dir + "m.wav'")).status, 0);
    std::vector<float> muted = Samples(ReadFile(dir + "m.wav"));
    ASSERT_EQ(muted.size(), 3u * kAudioRate * 2u);
    EXPECT_EQ(Peak(muted), 0.0f);
}

TEST_F(SoundRunTest, BrokenSoundFileIsReportedWithItsLine) {
    std::ofstream(dir + "bad.json") << "{\"effects\": {\n  \"coin\": {\"layers\": [\n    {\"wave\": \"sqaure\", \"duration\": 0.1}]}}}\n";
    Outcome r = Run("--headless --seconds 1 --sounds '" + dir + "bad.json'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(dir + "bad.json:3: \"wave\" is \"sqaure\""), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("\"square\""), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

// Thirty cash objects reach the player in the same frame: the mix stays under
// -1 dBFS and the coin ticks come one after another, not all at once.
TEST(SoundBurst, ThirtyCashAtOnceTrickleUnderTheCeiling) {
    auto play = [](const std::string& _solo, const std::string& _wav) {
        AppOptions o = AutopilotSession::Options(1, false);
        o.audioOutPath = _wav;
        o.soloEffect = _solo;
        AutopilotSession run(o);
        EXPECT_TRUE(run.Ok()) << run.Errors();
        Scene& scene = run.GetScene();
        GameAudio audio;
        std::vector<std::string> errors;
        std::string error;
        EXPECT_TRUE(audio.Load(o, errors) && audio.Start(scene, false, error)) << error;
        auto step = [&] { audio.AfterFrame(scene); };
        // A visitor brings the cash template.
        run.RunUntil(1.0, step);
        std::vector<VisitorScript*> visitors = scene.FindObjectsOfType<VisitorScript>();
        EXPECT_FALSE(visitors.empty());
        GameObject* cash = visitors.empty() ? nullptr : visitors[0]->money.Get();
        EXPECT_NE(cash, nullptr);
        if (!cash) return 0.0;
        const double at = scene.GetTime().time;
        Vec3 player = StickmanController::Instance(scene).GetTransform().Position();
        for (int i = 0; i < 30; ++i) {
            GameObject& c = scene.Instantiate(*cash, player + Vec3(0.5f, 0.0f, 0.0f), Quat::Identity());
            CoinScript* coin = c.GetComponent<CoinScript>();
            coin->picked = true;
            coin->moveSpeed = 1000.0f;
        }
        run.RunUntil(at + 2.0, step);
        EXPECT_TRUE(audio.Finish(error)) << error;
        return at;
    };
    const std::string dir = ::testing::TempDir();
    play("", dir + "orchard_burst_mix.wav");
    double at = play("coin", dir + "orchard_burst_coin.wav");
    std::vector<float> mix = Samples(ReadFile(dir + "orchard_burst_mix.wav"));
    std::vector<float> coins = Samples(ReadFile(dir + "orchard_burst_coin.wav"));
    std::remove((dir + "orchard_burst_mix.wav").c_str());
    std::remove((dir + "orchard_burst_coin.wav").c_str());
    EXPECT_LT(Peak(mix), 0.891f);  // -1 dBFS
    // Each tick's start: where the coin channel rises after a dip.
    std::vector<double> ticks;
    const size_t window = kAudioRate / 1000;
    float previous = 0.0f;
    for (size_t w = size_t(at * 1000); (w + 1) * window * 2 <= coins.size(); ++w) {
        float p = 0.0f;
        for (size_t i = w * window * 2; i < (w + 1) * window * 2; ++i) p = std::max(p, std::fabs(coins[i]));
        if (p > 0.02f && p > 2.0f * previous && (ticks.empty() || double(w) / 1000 - ticks.back() > 0.02))
            ticks.push_back(double(w) / 1000);
        previous = p;
    }
    ASSERT_GE(ticks.size(), 6u);
    EXPECT_LE(ticks.front(), at + 0.05);
    for (size_t i = 1; i < ticks.size(); ++i) EXPECT_GE(ticks[i] - ticks[i - 1], 0.03) << "tick " << i;
    EXPECT_GE(ticks.back() - ticks.front(), 0.25);  // a trickle of a third of a second or so
}

// The pause panel's settings reach the mixer: Sound is the mute, Music off
// silences the music, and the volumes are shares of the full levels.
TEST(SoundSettings, ThePanelsSettingsReachTheMixer) {
    struct Case {
        const char* what;
        GameSettings settings;
        bool muted;
        float effects, music;  // of the full levels
    };
    const Case cases[] = {
        {"defaults", {}, false, 1.0f, 1.0f},
        {"sound off", {.sound = false}, true, 1.0f, 1.0f},
        {"music off", {.music = false, .musicVolume = 0.6f}, false, 1.0f, 0.0f},
        {"volumes", {.effectsVolume = 0.3f, .musicVolume = 0.7f}, false, 0.3f, 0.7f},
        {"out of range", {.effectsVolume = 2.0f, .musicVolume = -1.0f}, false, 1.0f, 0.0f},
    };
    Scene scene;
    AppOptions o;
    o.audioOutPath = ::testing::TempDir() + "orchard_settings_mix.wav";
    GameAudio audio;
    std::vector<std::string> errors;
    std::string error;
    ASSERT_TRUE(audio.Load(o, errors)) << (errors.empty() ? "" : errors[0]);
    // Settings given before the mixer exists hold from its start.
    audio.Apply(cases[3].settings);
    ASSERT_TRUE(audio.Start(scene, false, error)) << error;
    ASSERT_NE(audio.GetMixer(), nullptr);
    EXPECT_FLOAT_EQ(audio.GetMixer()->EffectsVolume(), GameAudio::kEffectsVolume * 0.3f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        audio.Apply(c.settings);
        EXPECT_EQ(audio.Muted(), c.muted);
        EXPECT_FLOAT_EQ(audio.GetMixer()->EffectsVolume(), GameAudio::kEffectsVolume * c.effects);
        EXPECT_FLOAT_EQ(audio.GetMixer()->MusicVolume(), GameAudio::kMusicVolume * c.music);
    }
    EXPECT_TRUE(audio.Finish(error)) << error;
    std::remove(o.audioOutPath.c_str());
}

}  // namespace
}  // namespace orchard::test
