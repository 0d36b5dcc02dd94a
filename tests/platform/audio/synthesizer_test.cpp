/*
 * Checks the sound code from its parts up to whole rendered buffers. Oscillators, envelopes and
 * the filter are sampled call by call, then sound descriptions and a short piece of music are
 * rendered and their samples inspected. Oscillators and filters carry state from one Next to the
 * next, so a measurement starts with fresh objects and steps them in sample order. Described feeds
 * the renderer through the JSON parser, while the music test fills its description by hand.
 */
#include "platform/audio/synthesizer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "audio_test_support.h"
#include "platform/audio/audio_filter.h"
#include "platform/audio/oscillator.h"

namespace orchard::test {
namespace {

// Every waveform runs at the frequency asked for, between -1 and 1, and a
// frequency that changes every sample (a glide) keeps the phase going.
TEST(Oscillator, EachWaveformCyclesAtItsFrequency) {
    for (Waveform w : {Waveform::SINE, Waveform::SQUARE, Waveform::SAW, Waveform::TRIANGLE}) {
        Oscillator osc(w);
        // One second of samples is run, so the count of upward zero crossings is the frequency in
        // hertz. The tolerance of one covers a cycle cut off at either end.
        int rising = 0;
        float last = osc.Next(440.0f), low = last, high = last;
        for (int i = 1; i < kAudioRate; ++i) {
            float s = osc.Next(440.0f);
            rising += last < 0.0f && s >= 0.0f;
            low = std::min(low, s);
            high = std::max(high, s);
            last = s;
        }
        EXPECT_NEAR(rising, 440, 1) << int(w);
        EXPECT_GE(low, -1.0f);
        EXPECT_LE(high, 1.0f);
        // The bounds above would also hold for silence; these two make the wave come close to both
        // peaks.
        EXPECT_LT(low, -0.9f) << int(w);
        EXPECT_GT(high, 0.9f) << int(w);
    }
}

TEST(Oscillator, NoiseIsCentredAndRepeatsForItsSeed) {
    // All three are stepped once per pass, so samples at the same position are compared: a and b
    // share a seed and must agree throughout, c has another.
    Oscillator a(Waveform::NOISE, 7), b(Waveform::NOISE, 7), c(Waveform::NOISE, 8);
    double sum = 0.0;
    int same = 0, differ = 0;
    for (int i = 0; i < kAudioRate; ++i) {
        float x = a.Next(0.0f);
        sum += x;
        same += x == b.Next(0.0f);
        differ += x != c.Next(0.0f);
    }
    EXPECT_NEAR(sum / kAudioRate, 0.0, 0.02);
    EXPECT_EQ(same, kAudioRate);
    // Two seeds may hit the same value by chance, so fewer than ten matches are tolerated.
    EXPECT_GT(differ, kAudioRate - 10);
}

TEST(AmplitudeEnvelope, RisesFallsToSustainAndReleasesByTheEnd) {
    // Attack 0.1, decay 0.1, sustain 0.5, release 0.2, duration 1. The release lies inside the
    // duration, from 0.8 to 1.0, so at 0.9 half of the sustain level is left: 0.25. At 0.15 the
    // decay is halfway from 1 to 0.5: 0.75.
    AmplitudeEnvelope e{0.1f, 0.1f, 0.5f, 0.2f, 1.0f};
    struct Case {
        float t, level;
    };
    for (Case c : {Case{-0.01f, 0.0f}, Case{0.0f, 0.0f}, Case{0.05f, 0.5f}, Case{0.1f, 1.0f}, Case{0.15f, 0.75f},
                   Case{0.5f, 0.5f}, Case{0.9f, 0.25f}, Case{1.0f, 0.0f}, Case{2.0f, 0.0f}})
        EXPECT_NEAR(e.At(c.t), c.level, 1e-4f) << "t " << c.t;
}

TEST(PitchEnvelope, GlidesExponentiallyThenHolds) {
    // 200 to 800 is two octaves, so the middle is one octave up, 400; a linear glide would give
    // 500 there.
    PitchEnvelope p{200.0f, 800.0f, 0.1f};
    EXPECT_NEAR(p.At(0.0f), 200.0f, 0.01f);
    EXPECT_NEAR(p.At(0.05f), 400.0f, 0.5f);  // halfway in time is halfway in octaves
    EXPECT_NEAR(p.At(0.1f), 800.0f, 0.01f);
    EXPECT_NEAR(p.At(0.5f), 800.0f, 0.01f);
}

// Loudness of a sine of _hz after the filter, as the root of the mean square over the settled part
// of a quarter second.
double RmsThrough(FilterKind _kind, float _cutoff, float _hz) {
    AudioFilter f(_kind, 0.707f);
    Oscillator osc(Waveform::SINE);
    double sum = 0.0;
    for (int i = 0; i < kAudioRate / 4; ++i) {
        float y = f.Next(osc.Next(_hz), _cutoff);
        if (i > kAudioRate / 20) sum += double(y) * y;  // past the start's transient
    }
    return std::sqrt(sum / (kAudioRate / 4 - kAudioRate / 20));
}

TEST(AudioFilter, PassesItsBandAndDampsTheRest) {
    const double full = std::sqrt(0.5);  // RMS of a unit sine
    EXPECT_NEAR(RmsThrough(FilterKind::LOWPASS, 1000.0f, 100.0f), full, 0.02);
    // Ten times the cutoff: a second-order slope leaves about 1 percent, under the limit of 2,
    // while a first-order one would leave about 10.
    EXPECT_LT(RmsThrough(FilterKind::LOWPASS, 1000.0f, 10000.0f), full * 0.02);
    EXPECT_NEAR(RmsThrough(FilterKind::HIGHPASS, 1000.0f, 10000.0f), full, 0.02);
    EXPECT_LT(RmsThrough(FilterKind::HIGHPASS, 1000.0f, 100.0f), full * 0.02);
    EXPECT_NEAR(RmsThrough(FilterKind::LOWPASS, 1000.0f, 1000.0f), full * std::sqrt(0.5), 0.03);  // -3 dB at the cutoff
}

// _json is one "name": {...} member. A text that fails to parse is recorded as a failure and gives
// a default description, so the caller goes on rather than reading an empty optional.
SoundDescription Described(const std::string& _json) {
    std::vector<SceneFault> faults;
    std::optional<SoundLibrary> lib = SoundLibrary::Parse("{\"effects\": {" + _json + "}}", "t.json", faults);
    EXPECT_TRUE(lib.has_value()) << (faults.empty() ? "" : faults[0].Text());
    return lib ? lib->effects.at(0) : SoundDescription{};
}

// A layer sounds from its start for its duration, and the same description gives the same samples.
TEST(Synthesizer, LayersStartOnTheirFrameAndRenderAlike) {
    // The first layer ends at 0.1 s and the second starts at 0.25 s, which leaves a silent gap to
    // check. Zero attack and release keep fades from blurring the edges.
    SoundDescription d = Described(
        "\"two\": {\"layers\": [{\"wave\": \"square\", \"pitch\": 300, \"duration\": 0.1, \"attack\": 0, \"release\": 0},"
        "{\"wave\": \"noise\", \"start\": 0.25, \"duration\": 0.05, \"attack\": 0, \"release\": 0}]}");
    SoundBuffer a = Synthesizer::Render(d), b = Synthesizer::Render(d);
    EXPECT_EQ(a.samples, b.samples);
    // The buffer ends with its last layer: 0.25 + 0.05 = 0.3 s.
    ASSERT_EQ(a.samples.size(), size_t(0.3 * kAudioRate));
    EXPECT_NE(a.samples[0], 0);
    for (size_t i = size_t(0.1 * kAudioRate); i < size_t(0.25 * kAudioRate); ++i) ASSERT_EQ(a.samples[i], 0) << i;
    EXPECT_NE(a.samples[size_t(0.25 * kAudioRate) + 1], 0);
}

// A hum's end runs into its start without a step larger than its own sample-to-sample steps.
TEST(Synthesizer, LoopJoinsWithoutAClick) {
    // 123.4 Hz for 0.5 s is 61.7 cycles, so the wave would not meet its own start if it were
    // simply cut there.
    SoundDescription d = Described(
        "\"hum\": {\"loop\": true, \"layers\": [{\"wave\": \"sine\", \"pitch\": 123.4, \"duration\": 0.5, \"attack\": 0, "
        "\"decay\": 0, \"sustain\": 1, \"release\": 0, \"volume\": 0.8}]}");
    SoundBuffer b = Synthesizer::Render(d);
    ASSERT_TRUE(b.loop);
    int largest = 0;
    for (size_t i = 1; i < b.samples.size(); ++i) largest = std::max(largest, std::abs(b.samples[i] - b.samples[i - 1]));
    // The extra 1 allows for rounding to whole sample values.
    EXPECT_LE(std::abs(b.samples.front() - b.samples.back()), largest + 1);
}

TEST(Synthesizer, MusicLoopLastsItsBarsAtItsTempo) {
    MusicDescription m;
    m.bpm = 96.0f;
    m.bars = 2;
    m.melody = {0, MusicDescription::kRest, 2, 4};
    m.bass = {0};
    m.drums = "k.h.";
    m.lead.amplitude.duration = 0.2f;
    m.bassTone.amplitude.duration = 0.7f;  // rings past the loop's end: folded onto its start
    m.kick.amplitude.duration = 0.1f;
    m.hat.amplitude.duration = 0.03f;
    m.hat.wave = Waveform::NOISE;
    SoundBuffer b = Synthesizer::RenderMusic(m);
    EXPECT_TRUE(b.loop);
    // 2 bars of 4 beats at 60 / 96 = 0.625 s each make 5 s, although the bass tone rings longer
    // than its place in the loop.
    EXPECT_EQ(b.samples.size(), size_t(std::lround(2 * 4 * 60.0 / 96.0 * kAudioRate)));
    int16_t loudest = 0;
    for (int16_t s : b.samples) loudest = std::max<int16_t>(loudest, int16_t(std::abs(s)));
    EXPECT_GT(loudest, 1000);
}

}  // namespace
}  // namespace orchard::test
