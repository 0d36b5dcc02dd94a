/*
 * Checks that an IntegrationHandler reports an unbroken chain of levels to the scene's analytics
 * service. The first start is sent when the scene starts, each finish follows after 40 to 59 s of
 * game time, and the next start goes out in the same frame with the number raised by one. Most
 * tests read the events from a recorder that stamps them with game time; the last two use the file
 * sink instead. The service has to be set before Start, or the first event would miss it.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/reporting/integration_handler.h"
#include "platform/services/analytics.h"
#include "platform/services/json_lines_analytics.h"
#include "platform/services/service_set.h"
#include "support/scene_fixture.h"

namespace orchard::test {
namespace {

// Keeps every event with the game time at which it arrived.
class RecordingAnalytics final : public Analytics {
public:
    // Holds both kinds of event, so look at start first: a start carries LOSE and an empty reason
    // and opponent only as fillers, and a finish has an empty skin.
    struct Event {
        bool start;
        std::string level;
        bool measureFrameRate = false;
        LevelResult result = LevelResult::LOSE;
        std::string skin, reason, opponent, gameType;
        double time;
    };
    explicit RecordingAnalytics(const Scene& _scene) : scene(&_scene) {}
    void LevelStart(std::string_view _level, bool _fps, std::string_view _skin, std::string_view _type) override {
        // The values are matched to the fields of Event by position, so a change in the order of
        // the fields has to be repeated here and in LevelFinished.
        events.push_back({true, std::string(_level), _fps, LevelResult::LOSE, std::string(_skin), "", "",
                          std::string(_type), scene->GetTime().time});
    }
    void LevelFinished(std::string_view _level, LevelResult _result, std::string_view _reason,
                       std::string_view _opponent, std::string_view _type) override {
        events.push_back({false, std::string(_level), false, _result, "", std::string(_reason),
                          std::string(_opponent), std::string(_type), scene->GetTime().time});
    }
    std::vector<Event> events;

private:
    // Not owned; the scene must still exist whenever an event arrives.
    const Scene* scene;
};

class IntegrationHandlerTest : public SceneFixture {
protected:
    // Puts a fresh recorder into the current scene before it adds the handler. The caller still
    // has to call Start, and the ID given here becomes the number of the first level.
    IntegrationHandler& MakeHandler(int32_t _id = 0) {
        recorder = std::make_shared<RecordingAnalytics>(*scene);
        scene->Services().SetAnalytics(recorder);
        IntegrationHandler& h = scene->CreateObject("IntegrationHandler").AddComponent<IntegrationHandler>();
        h.ID = _id;
        return h;
    }
    // Frames of 0.25 s: every whole second is reached exactly by a frame.
    void Seconds(float _s) { Step(_s, 0.25f); }

    // Shared with the scene's services, so a test can read the events while the scene goes on
    // reporting.
    std::shared_ptr<RecordingAnalytics> recorder;
};

TEST_F(IntegrationHandlerTest, FirstEventsAreStartZeroFinishZeroAndAtOnceStartOne) {
    IntegrationHandler& h = MakeHandler(0);
    Start();
    ASSERT_EQ(recorder->events.size(), 1u);  // the first start goes out at start-up
    // The longest level lasts 59 s, so the first finish and the second start have both happened by
    // now.
    Seconds(61.0f);
    ASSERT_GE(recorder->events.size(), 3u);
    const auto& e = recorder->events;

    EXPECT_TRUE(e[0].start);
    EXPECT_EQ(e[0].level, "0");
    EXPECT_TRUE(e[0].measureFrameRate);
    EXPECT_EQ(e[0].skin, "");
    EXPECT_EQ(e[0].gameType, "idle");
    EXPECT_EQ(e[0].time, 0.0);

    EXPECT_FALSE(e[1].start);
    EXPECT_EQ(e[1].level, "0");
    EXPECT_EQ(e[1].result, LevelResult::WIN);
    EXPECT_EQ(e[1].reason, "");
    EXPECT_EQ(e[1].opponent, "");
    EXPECT_EQ(e[1].gameType, "");
    EXPECT_GE(e[1].time, 40.0);
    EXPECT_LE(e[1].time, 59.0);

    EXPECT_TRUE(e[2].start);
    EXPECT_EQ(e[2].level, "1");
    EXPECT_EQ(e[2].gameType, "idle");
    EXPECT_EQ(e[2].time, e[1].time);  // no gap between levels
    EXPECT_EQ(h.ID, 1);
}

TEST_F(IntegrationHandlerTest, LevelsFollowEachOtherNumberedFromTheSceneValue) {
    IntegrationHandler& h = MakeHandler(41);
    Start();
    Seconds(60.0f * 6);
    const auto& e = recorder->events;
    // Six levels of 59 s end at 354 s, before the 360 s are over; they give twelve events, and the
    // start of the seventh makes thirteen.
    ASSERT_GE(e.size(), 13u);  // at least six levels of at most 59 s
    for (size_t i = 0; i < e.size(); ++i) {
        EXPECT_EQ(e[i].start, i % 2 == 0) << i;
        // The two events of a level share i / 2: events 4 and 5 both belong to level 41 + 2 = 43.
        EXPECT_EQ(e[i].level, std::to_string(41 + i / 2)) << i;
        if (i > 0 && e[i].start) {
            EXPECT_EQ(e[i].time, e[i - 1].time) << i;
        }
        if (!e[i].start) {
            EXPECT_EQ(e[i].result, LevelResult::WIN) << i;
        }
    }
    // Half the events, rounded down, is the number of finished levels: 13 events mean 6 finishes
    // and an ID of 47.
    EXPECT_EQ(h.ID, 41 + static_cast<int32_t>(e.size() / 2));
}

TEST_F(IntegrationHandlerTest, LevelLengthsAreWholeSecondsFrom40To59OverManySeeds) {
    std::set<int> lengths;
    for (uint64_t seed = 1; seed <= 300; ++seed) {
        // Replaces the scene of the previous seed. The old recorder points to that scene, so
        // MakeHandler must run again before any event is sent.
        scene = std::make_unique<Scene>();
        // Seeded before Start, so the level length is drawn from this seed and the test gives the
        // same result on every run.
        scene->Rand().Seed(seed);
        MakeHandler(0);
        Start();
        Seconds(60.0f);
        ASSERT_GE(recorder->events.size(), 2u) << seed;
        double length = recorder->events[1].time - recorder->events[0].time;
        // An exact comparison works because multiples of 0.25 have no rounding error in binary
        // floating point.
        ASSERT_EQ(length, std::round(length)) << seed;
        lengths.insert(static_cast<int>(length));
    }
    EXPECT_EQ(*lengths.begin(), 40);
    EXPECT_EQ(*lengths.rbegin(), 59);
    // Twenty different whole numbers with 40 and 59 as the extremes leave no gap between them.
    EXPECT_EQ(lengths.size(), 20u);  // every length from 40 to 59, never 60
}

TEST_F(IntegrationHandlerTest, ReportingEndsWhenTheHandlerLeavesTheScene) {
    IntegrationHandler& h = MakeHandler(0);
    Start();
    Seconds(10.0f);
    // Removed at 10 s, before the earliest possible finish at 40 s, so the open level must stay
    // without a finish.
    scene->Remove(h.Owner());
    Seconds(120.0f);
    ASSERT_EQ(recorder->events.size(), 1u);
    EXPECT_TRUE(recorder->events[0].start);
}

// The file sink on the scene's clock: each line carries the game time and frame of its event.
TEST_F(IntegrationHandlerTest, EachAnalyticsLineCarriesTheGameTimeAtWhichItWasSent) {
    // The process number keeps test processes that run side by side from writing to the same file.
    const std::string path = ::testing::TempDir() + "orchard_levels_" + std::to_string(::getpid()) + ".jsonl";
    std::ostringstream errors;
    auto sink = std::make_shared<JsonLinesAnalytics>(path, errors);
    // The clock has to be in place before Start, because the first event is sent there and needs
    // its time and frame.
    sink->SetClock(&scene->GetTime());
    scene->Services().SetAnalytics(sink);
    scene->CreateObject("IntegrationHandler").AddComponent<IntegrationHandler>();
    Start();
    Seconds(61.0f);
    // Finish comes before the file is opened for reading, so its lines are complete by then.
    ASSERT_TRUE(sink->Finish()) << errors.str();
    std::ifstream in(path);
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    // Deleted before the lines are checked, so a failed check does not leave the file behind.
    std::remove(path.c_str());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["event"], "level_start");
    EXPECT_EQ(lines[0]["time"], 0.0) << "the first start goes out at start-up";
    EXPECT_EQ(lines[0]["frame"], 0);
    EXPECT_EQ(lines[1]["event"], "level_finished");
    const double finished = lines[1]["time"].get<double>();
    EXPECT_GE(finished, 40.0);
    EXPECT_LE(finished, 59.0);
    EXPECT_EQ(finished, std::round(finished)) << "a level lasts whole seconds, reached exactly by the 0.25 s frames";
    // Four frames make a second, so a level that ends at 40 s ends in frame 160.
    EXPECT_EQ(lines[1]["frame"], std::lround(finished * 4.0));
    EXPECT_EQ(lines[2]["time"], lines[1]["time"]) << "the next level starts in the same frame";
    EXPECT_EQ(lines[2]["frame"], lines[1]["frame"]);
}

TEST_F(IntegrationHandlerTest, AnUnwritableSinkIsReportedOnceAndTheGameGoesOn) {
    std::ostringstream errors;
    scene->Services().SetAnalytics(MakeAnalytics("/nonexistent-folder/analytics.jsonl", errors));
    IntegrationHandler& h = scene->CreateObject("IntegrationHandler").AddComponent<IntegrationHandler>();
    Start();
    // Three levels of at most 59 s end by 177 s, so at least seven events have met the sink that
    // cannot write.
    Seconds(180.0f);
    EXPECT_GE(h.ID, 3);  // levels went on being counted
    std::string text = errors.str();
    EXPECT_NE(text.find("/nonexistent-folder/analytics.jsonl"), std::string::npos) << text;
    // One line break means one message, however many events were lost.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
}

}  // namespace
}  // namespace orchard::test
