/*
 * Tests an analytics sink that writes each event as one JSON object per line. With an ordinary
 * file, events stay away from the target path until Finish puts the complete file there, so a run
 * that ends without it leaves whatever was at the path before. A failure to open or write is
 * reported as one line on the error stream, and the sink then counts as unhealthy. MakeAnalytics
 * chooses between this sink and a silent one by whether a path is given.
 */
#include "platform/services/json_lines_analytics.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace orchard::test {
namespace {

class JsonLinesAnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name make the path distinct, so test processes running side by side
        // do not share a file.
        path = (std::filesystem::temp_directory_path() /
                ("orchard_analytics_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".jsonl"))
                   .string();
    }
    void TearDown() override { std::filesystem::remove(path); }
    // A file that does not exist reads as no lines, which lets a test check that nothing has been
    // published yet.
    std::vector<std::string> Lines() const {
        std::ifstream in(path);
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }
    static long Count(const std::string& _text, char _c) { return std::count(_text.begin(), _text.end(), _c); }

    std::string path;
    std::ostringstream errors;
};

TEST_F(JsonLinesAnalyticsTest, EachEventIsOneParseableLineWithItsValues) {
    {
        JsonLinesAnalytics sink(path, errors);
        sink.LevelStart("0", true, "", "idle");
        sink.LevelFinished("0", LevelResult::WIN, "", "", "");
        sink.LevelStart("1", false, "red", "idle");
        sink.LevelFinished("1", LevelResult::LOSE, "time", "bot", "duel");
        sink.LevelFinished("2", LevelResult::MANUAL_RESTART, "", "", "");
        EXPECT_TRUE(sink.Healthy());
        // The file takes its name whole, once play is over.
        EXPECT_TRUE(Lines().empty());
        EXPECT_TRUE(sink.Finish());
    }
    std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 5u);
    std::vector<nlohmann::json> e;
    for (const std::string& l : lines) {
        ASSERT_TRUE(nlohmann::json::accept(l)) << l;
        e.push_back(nlohmann::json::parse(l));
    }
    // Whole objects are compared here, so an extra or missing key fails too; the key order does
    // not matter.
    EXPECT_EQ(e[0], nlohmann::json::parse(
                        R"({"event":"level_start","level":"0","fps":true,"skin":"","game_type":"idle"})"));
    EXPECT_EQ(e[1], nlohmann::json::parse(
                        R"({"event":"level_finished","level":"0","result":"win","reason":"","opponent":"","game_type":""})"));
    EXPECT_EQ(e[2]["fps"], false);
    EXPECT_EQ(e[2]["skin"], "red");
    EXPECT_EQ(e[3]["result"], "lose");
    EXPECT_EQ(e[3]["reason"], "time");
    EXPECT_EQ(e[3]["opponent"], "bot");
    EXPECT_EQ(e[3]["game_type"], "duel");
    EXPECT_EQ(e[4]["result"], "manual_restart");
    EXPECT_TRUE(errors.str().empty());
}

TEST_F(JsonLinesAnalyticsTest, TextsThatNeedEscapingStayOnOneLine) {
    // A raw line break in the output would split the event in two, so the single line found below
    // shows that it was escaped.
    const std::string odd = "a \"quoted\"\nline\\with\ttabs";
    {
        JsonLinesAnalytics sink(path, errors);
        sink.LevelStart(odd, true, odd, odd);
        ASSERT_TRUE(sink.Finish());
    }
    std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    nlohmann::json e = nlohmann::json::parse(lines[0]);
    EXPECT_EQ(e["level"], odd);
    EXPECT_EQ(e["skin"], odd);
}

TEST_F(JsonLinesAnalyticsTest, AnExistingFileIsReplacedWholeAtTheEndOnly) {
    { std::ofstream(path) << "old line\nanother\n"; }
    {
        // A run that never finishes (its scene failed to load, say) leaves the old file as it was.
        JsonLinesAnalytics sink(path, errors);
        sink.LevelStart("6", true, "", "idle");
    }
    EXPECT_EQ(Lines(), (std::vector<std::string>{"old line", "another"}));
    {
        JsonLinesAnalytics sink(path, errors);
        sink.LevelStart("7", true, "", "idle");
        // The two old lines are still in place although an event has been taken, since Finish has
        // not run.
        EXPECT_EQ(Lines().size(), 2u);
        ASSERT_TRUE(sink.Finish());
    }
    std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(lines[0])["level"], "7");
}

TEST_F(JsonLinesAnalyticsTest, AFileThatCannotBeOpenedIsReportedOnceAndEventsAreDropped) {
    const std::string bad = "/nonexistent-folder/sub/events.jsonl";
    JsonLinesAnalytics sink(bad, errors);
    EXPECT_FALSE(sink.Healthy());
    for (int i = 0; i < 5; ++i) {
        sink.LevelStart(std::to_string(i), true, "", "idle");
        sink.LevelFinished(std::to_string(i), LevelResult::WIN, "", "", "");
    }
    // The failed opening and the ten dropped events together may give one line of text.
    std::string text = errors.str();
    EXPECT_EQ(Count(text, '\n'), 1) << text;
    EXPECT_NE(text.find(bad), std::string::npos) << text;
    EXPECT_NE(text.find("analytics"), std::string::npos) << text;
}

TEST_F(JsonLinesAnalyticsTest, AWriteThatFailsLaterIsReportedOnce) {
    // On Linux this device can be opened, but writing to it fails with the error for a full disk.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this machine";
    JsonLinesAnalytics sink("/dev/full", errors);
    EXPECT_TRUE(sink.Healthy());  // opening works; the disk is full
    // Clears anything written so far, so the count below covers the write failure alone.
    errors.str("");
    for (int i = 0; i < 4; ++i) sink.LevelStart(std::to_string(i), true, "", "idle");
    // Checked before Finish: a failed write has to show while play goes on, not only at the end.
    EXPECT_FALSE(sink.Healthy());
    EXPECT_FALSE(sink.Finish()) << "the run ends as failed";
    std::string text = errors.str();
    EXPECT_EQ(Count(text, '\n'), 1) << text;
    EXPECT_NE(text.find("cannot write /dev/full: No space left on device"), std::string::npos) << text;
}

TEST_F(JsonLinesAnalyticsTest, TheFactoryGivesTheSilentSinkWithoutAPath) {
    std::shared_ptr<Analytics> none = MakeAnalytics("", errors);
    EXPECT_NE(dynamic_cast<NullAnalytics*>(none.get()), nullptr);
    std::shared_ptr<Analytics> file = MakeAnalytics(path, errors);
    // Has to be fatal, as the reference cast below would throw if the sink were of another type.
    ASSERT_NE(dynamic_cast<JsonLinesAnalytics*>(file.get()), nullptr);
    file->LevelStart("3", true, "", "idle");
    ASSERT_TRUE(dynamic_cast<JsonLinesAnalytics&>(*file).Finish());
    EXPECT_EQ(Lines().size(), 1u);
    EXPECT_TRUE(errors.str().empty());
}

}  // namespace
}  // namespace orchard::test
