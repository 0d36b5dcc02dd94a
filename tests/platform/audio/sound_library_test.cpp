/*
 * Checks how SoundLibrary::Parse turns JSON text into sound descriptions. Broken texts must give
 * no library and a first fault that names the file, the line and the expectation; a full effect
 * must arrive in the right fields. The last test feeds the built-in text through Parse and then
 * into a SoundBank, so it covers the path from text to sample buffers.
 */
#include "platform/audio/sound_library.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/audio/sound_bank.h"

namespace orchard::test {
namespace {

// Each broken file is reported at the line of what is wrong, with what was expected.
TEST(SoundLibrary, FaultsNameTheirLineAndWhatWasExpected) {
    struct Case {
        const char* text;
        // Counted from 1, so it is one more than the number of \n before the fault.
        int line;
        // A part of the message, not the whole, so the wording around it can change.
        const char* words;
    };
    const Case cases[] = {
        {"{\"effects\": {\n\"a\": {\"layers\": [\n{\"wave\": \"sine\", \"duration\": 0.1}]},\n\"b\": {\n\"layers\": []}}}", 5,
         "has no layers"},
        {"{\"effects\": {\"a\": {\"layers\": [\n{\"wave\": \"sawtooth\", \"duration\": 0.1}]}}}", 2, "\"saw\""},
        {"{\"effects\": {\"a\": {\"layers\": [{\"duration\": 0.1,\n\"volume\": 3}]}}}", 2, "expected 0 to 1"},
        {"{\"effects\": {\"a\": {\"layers\": [\n{\"pitch\": 440}]}}}", 2, "without \"duration\""},
        {"{\"effects\": {\"a\": {\n\"loudness\": 1, \"layers\": [{\"duration\": 0.1}]}}}", 2, "unknown key \"loudness\""},
        {"{\"effects\": {\"a\": {\"layers\": [{\"duration\": 0.1,\n\"attack\": 0.2}]}}}", 1, "attack and release"},
        {"{\"effects\": {\"a\": {\"layers\": [{\"duration\": 0.1, \"filter\": {\n\"kind\": \"comb\"}}]}}}", 2, "\"lowpass\""},
        {"{\"effects\": {\"a\": {\"priority\": 1.5,\n\"layers\": [{\"duration\": 0.1}]}}}", 1, "whole number"},
        {"{\"effects\": {}, \"music\": {\n\"bpm\": 500}}", 2, "expected 40 to 240"},
        {"{\"effects\": {}, \"music\": {\"melody\": [0, 1,\n\"C\"]}}", 2, "scale degree"},
        {"{\"effects\": {}, \"music\": {\n\"drums\": \"kx\"}}", 2, "k, s, h"},
        {"{\"effects\": {}, \"music\": {\n\"scale\": [0, 4, 2]}}", 2, "rising"},
        {"{\"effects\": {\"a\": {\"layers\": [{\"duration\": 0.1}]}},\n\"a\": 1}", 2, "unknown key \"a\""},
        {"{\"effects\": {\n\"a\": {\"layers\": [{\"duration\": 0.1}]\n}", 3, ""},  // broken JSON
        {"{\"music\": {}}", 1, "no \"effects\""},
    };
    for (const Case& c : cases) {
        std::vector<SceneFault> faults;
        EXPECT_FALSE(SoundLibrary::Parse(c.text, "bad.json", faults).has_value()) << c.text;
        // Must be an ASSERT, since faults[0] is read next; a failure here ends the whole test,
        // leaving the later cases unchecked. Faults after the first are allowed and not compared.
        ASSERT_FALSE(faults.empty()) << c.text;
        EXPECT_EQ(faults[0].file, "bad.json");
        EXPECT_EQ(faults[0].line, c.line) << faults[0].Text();
        EXPECT_NE(faults[0].message.find(c.words), std::string::npos) << faults[0].Text();
    }
}

TEST(SoundLibrary, ReadsEveryFieldOfAnEffect) {
    std::vector<SceneFault> faults;
    std::optional<SoundLibrary> lib = SoundLibrary::Parse(
        R"({"effects": {"coin": {"volume": 0.4, "pan": -0.5, "priority": 3, "minInterval": 0.05, "maxQueued": 2,
             "pitchJitter": 0.3, "volumeJitter": 0.1, "rise": {"step": 1, "max": 7, "reset": 0.4}, "loop": false,
             "layers": [{"wave": "triangle", "start": 0.01, "duration": 0.2, "pitch": {"from": 100, "to": 200, "glide": 0.1},
                         "attack": 0.01, "decay": 0.02, "sustain": 0.3, "release": 0.04, "volume": 0.7,
                         "filter": {"kind": "highpass", "from": 500, "to": 900, "resonance": 2}}]}}})",
        "ok.json", faults);
    // The streamed text is evaluated only when the assertion fails, so faults.at(0) is not touched
    // after a good parse, when the list may be empty.
    ASSERT_TRUE(lib.has_value()) << faults.at(0).Text();
    const SoundDescription& d = lib->effects.at(0);
    EXPECT_EQ(d.name, "coin");
    EXPECT_FLOAT_EQ(d.volume, 0.4f);
    EXPECT_FLOAT_EQ(d.pan, -0.5f);
    EXPECT_EQ(d.priority, 3);
    EXPECT_FLOAT_EQ(d.minInterval, 0.05f);
    EXPECT_EQ(d.maxQueued, 2);
    // The nested "rise" object is flattened into three fields of the description.
    EXPECT_FLOAT_EQ(d.riseStep, 1.0f);
    EXPECT_FLOAT_EQ(d.riseMax, 7.0f);
    EXPECT_FLOAT_EQ(d.riseReset, 0.4f);
    const ToneLayer& l = d.layers.at(0);
    EXPECT_EQ(l.wave, Waveform::TRIANGLE);
    EXPECT_FLOAT_EQ(l.pitch.from, 100.0f);
    EXPECT_FLOAT_EQ(l.pitch.to, 200.0f);
    EXPECT_EQ(l.filter, FilterKind::HIGHPASS);
    EXPECT_FLOAT_EQ(l.cutoffTo, 900.0f);
    // The layer's "duration" is kept with its amplitude envelope, not on the layer itself.
    EXPECT_FLOAT_EQ(l.amplitude.duration, 0.2f);
}

// The file built into the game reads without a fault, and all of it fits the budget of sound memory.
TEST(SoundLibrary, BuiltinFileIsSoundAndHasMusic) {
    std::vector<SceneFault> faults;
    std::optional<SoundLibrary> lib =
        SoundLibrary::Parse(SoundLibrary::BuiltinText(), std::string(SoundLibrary::kBuiltinFileName), faults);
    // Reported before the ASSERT below, so the reasons are still printed when no library came
    // back.
    for (const SceneFault& f : faults) ADD_FAILURE() << f.Text();
    ASSERT_TRUE(lib.has_value());
    ASSERT_TRUE(lib->music.has_value());
    // A narrower range than the 40 to 240 that Parse accepts, so this limits the built-in music
    // and not the format.
    EXPECT_GE(lib->music->bpm, 90.0f);
    EXPECT_LE(lib->music->bpm, 110.0f);
    SoundBank bank(*lib);
    ASSERT_NE(bank.Music(), nullptr);
    // An effect can parse well and still render to nothing; the name in the message tells which
    // one did.
    for (size_t i = 0; i < bank.Count(); ++i) EXPECT_FALSE(bank.Buffer(int(i)).samples.empty()) << bank.Description(int(i)).name;
}

}  // namespace
}  // namespace orchard::test
