/*
 * Tests a haptics sink that logs each pulse as a JSON line with the game time and frame, and hands
 * it on to the next device. The clock is given as a pointer and read at each Play, so changing it
 * between calls changes the lines. The log replaces the file at its path only on Finish, after
 * which pulses are ignored. A failed Open or Finish leaves its reason in Error.
 */
#include "platform/services/json_lines_haptics.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/services/recording_haptics.h"
#include "platform/time/time.h"

namespace orchard::test {
namespace {

class JsonLinesHapticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = ::testing::TempDir() + "orchard_haptics_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".jsonl";
    }
    void TearDown() override { std::filesystem::remove(path); }
    // Parsing throws on a malformed line, so reading the file back also checks that each line is
    // whole JSON.
    std::vector<nlohmann::json> Lines() const {
        std::ifstream in(path);
        std::vector<nlohmann::json> out;
        for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
        return out;
    }

    std::string path;
};

TEST_F(JsonLinesHapticsTest, EachPulseIsALineWithItsGameTimeAndGoesOnToTheDevice) {
    { std::ofstream(path) << "{\"old\": true}\n"; }
    auto device = std::make_shared<RecordingHaptics>();
    Time clock;
    {
        JsonLinesHaptics log;
        ASSERT_TRUE(log.Open(path)) << log.Error();
        log.SetClock(&clock);
        log.SetNext(device);
        // 0.5 and 12.25 are exact in binary, so the times can be compared for equality after
        // passing through text.
        clock.time = 0.5;
        clock.frameCount = 30;
        log.Play(HapticKind::SOFT_IMPACT);
        clock.time = 12.25;
        clock.frameCount = 735;
        log.Play(HapticKind::SUCCESS);
        log.Play(HapticKind::SOFT_IMPACT);
        EXPECT_EQ(Lines().size(), 1u) << "the old file stays until the log is finished";
        ASSERT_TRUE(log.Finish()) << log.Error();
        log.Play(HapticKind::SUCCESS);  // after the end of play: neither written nor passed on
        EXPECT_EQ(log.PulseCount(), 3u);
    }
    EXPECT_EQ(device->played, (std::vector<HapticKind>{HapticKind::SOFT_IMPACT, HapticKind::SUCCESS, HapticKind::SOFT_IMPACT}));
    const std::vector<nlohmann::json> lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], nlohmann::json::parse(R"({"time": 0.5, "frame": 30, "kind": "soft_impact"})"));
    EXPECT_EQ(lines[1], nlohmann::json::parse(R"({"time": 12.25, "frame": 735, "kind": "success"})"));
    EXPECT_EQ(lines[2]["kind"], "soft_impact");
}

TEST_F(JsonLinesHapticsTest, AFileThatCannotBeMadeOrWrittenSaysWhichAndWhy) {
    JsonLinesHaptics missing;
    EXPECT_FALSE(missing.Open("/nonexistent-folder/pulses.jsonl"));
    // A result of 0 from rfind starting at 0 means the text is a prefix; the reason after the
    // colon is left open here.
    EXPECT_EQ(missing.Error().rfind("cannot write /nonexistent-folder/pulses.jsonl: ", 0), 0u) << missing.Error();
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this machine";
    JsonLinesHaptics full;
    ASSERT_TRUE(full.Open("/dev/full"));
    for (int i = 0; i < 10; ++i) full.Play(HapticKind::SOFT_IMPACT);
    // Whether the writes fail during Play or only here is left open; Finish has to report it
    // either way.
    EXPECT_FALSE(full.Finish());
    EXPECT_EQ(full.Error(), "cannot write /dev/full: No space left on device");
}

}  // namespace
}  // namespace orchard::test
