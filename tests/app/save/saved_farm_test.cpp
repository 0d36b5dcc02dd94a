// The saved farm through the binary: a game saved and resumed again and again
// plays on as if never stopped; a save that cannot be trusted is moved aside,
// never deleted; a process killed at any moment leaves a save that loads.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/binary_test.h"
#include "support/sanitizers.h"

// Runs the game binary as a separate process against save files and judges it from outside, by
// exit status, error stream, files left on disk and state dumps. FarmOf boils one dumped snapshot
// down to a Farm, so that the end of one run can be compared with the start of the next. The other
// tests write a save by hand, or kill the process while it plays, and then check what the next run
// makes of the file.
extern char** environ;

namespace orchard::test {
namespace {

using nlohmann::json;

class SavedFarmTest : public BinaryTest {};

// What a resumed farm must equal: the figures of one state-dump snapshot.
struct Farm {
    // Coins owned, plus those arriving, plus 5 for each active coin object: 40 owned, 10 arriving
    // and 3 coins lying give 40 + 10 + 15 = 65.
    int64_t wallet = 0;  // with the cash lying and arriving, as a save counts it
    // Filled in the order the dump lists components, so comparing two farms needs both dumps to
    // list them in the same order. The same holds for machineLevels.
    std::vector<int64_t> levels;
    std::set<std::string> built;
    std::vector<int64_t> machineLevels;
    int64_t workers = 0;
    int64_t lineProducts = 0, shelfProducts = 0, carried = 0, workerCarried = 0, slices = 0;
    json tally;
};

// Counts filled slots: a null entry is an empty one, so [null, "strawberry", null] gives 1.
int64_t Present(const json& _list) {
    int64_t n = 0;
    for (const json& e : _list) n += !e.is_null();
    return n;
}

// One pass over all components, picking fields by type name and passing over types it doesn't
// know. Workers, production lines and stalls are summed over the scene, while carried, arriving
// and slices are plainly assigned, so a second component of those types would replace the first.
// The fields read must be in the dump, since looking up a missing key in a const json is
// undefined.
Farm FarmOf(const json& _snapshot) {
    Farm f;
    int64_t cash = 0, arriving = 0;
    for (const json& o : _snapshot["objects"]) {
        for (const json& c : o["components"]) {
            const std::string type = c["type"];
            const json& v = c["fields"];
            if (type == "StickmanController") {
                f.wallet += v["coins"].get<int64_t>();
                arriving = v["coinsArriving"];
                f.levels.insert(f.levels.end(), {v["speedLevel"], v["manipLevel"], v["containerLevel"]});
                f.carried = Present(v["items"]);
            } else if (type == "UpgradeHandler") {
                f.levels.insert(f.levels.end(), {v["workerLevel"], v["capacityLevel"], v["farmLevel"]});
            } else if (type == "BuildScript" && v["built"].get<bool>()) {
                // Kept as a set of paths, so the order of zones in the dump doesn't matter.
                f.built.insert(o["path"].get<std::string>());
            } else if (type == "UpgradeScript") {
                f.machineLevels.push_back(v["level"]);
            } else if (type == "WorkerScript") {
                ++f.workers;
                f.workerCarried += Present(v["items"]);
            } else if (type == "ProductionScript") {
                f.lineProducts += Present(v["items"]);
            } else if (type == "StallScript") {
                f.shelfProducts += Present(v["items"]);
            } else if (type == "ContainerScript") {
                f.slices = Present(v["slices"]);
            } else if (type == "CoinScript" && o["activeInHierarchy"].get<bool>()) {
                ++cash;
            } else if (type == "FarmTally") {
                f.tally = v;
            }
        }
    }
    f.wallet += arriving + 5 * cash;
    return f;
}

// _index follows the order of the times given to --dump-at. An index past the end throws, which
// fails the test instead of comparing against nothing.
json Snapshot(const std::string& _dump, size_t _index) {
    json d = json::parse(ReadFile(_dump));
    return d["snapshots"].at(_index);
}

TEST_F(SavedFarmTest, AGameSavedAndResumedAgainAndAgainPlaysOnWhereItStopped) {
    // Saves taken at 0 s, 30 s, 5 min, 20 min and 60 min of one autopilot game,
    // each segment resumed from the save the one before it left. Under the
    // sanitizers the first two minutes: an hour would take most of one there.
#if defined(ORCHARD_UNDER_ASAN)
    const std::vector<double> saveTimes{0, 30, 120};
#else
    const std::vector<double> saveTimes{0, 30, 300, 1200, 3600};
#endif
    const std::string save = dir + "farm.json";
    Farm before;
    double previous = 0;
    for (size_t k = 0; k < saveTimes.size(); ++k) {
        SCOPED_TRACE("the save at " + std::to_string(int(saveTimes[k])) + " s");
        // The binary is told the length of this segment, not the total: the save at 1200 s comes
        // from a run of 1200 - 300 = 900 s.
        const double length = saveTimes[k] - previous;
        previous = saveTimes[k];
        const std::string dump = dir + "dump" + std::to_string(k) + ".json";
        char args[512];
        // Two dump times, the start and the end of the segment. In the first round both are 0, and
        // two snapshots are still needed, because index 1 is read below.
        std::snprintf(args, sizeof args, "--headless --autopilot --seconds %g --save %s --dump-state %s --dump-at 0,%g",
                      length, save.c_str(), dump.c_str(), length);
        Outcome run = Run(args);
        // An autopilot run that broke a rule of the economy exits with 1.
        ASSERT_EQ(run.status, 0) << run.err;
        // Exit status alone doesn't show that the save was taken up: a run that rejects its save
        // also exits with 0.
        EXPECT_EQ(run.err.find("not used"), std::string::npos) << run.err;
        const Farm resumed = FarmOf(Snapshot(dump, 0));
        if (k > 0) {
            EXPECT_EQ(resumed.wallet, before.wallet);
            EXPECT_EQ(resumed.levels, before.levels);
            EXPECT_EQ(resumed.built, before.built);
            EXPECT_EQ(resumed.machineLevels, before.machineLevels);
            EXPECT_EQ(resumed.workers, before.workers);
            EXPECT_EQ(resumed.lineProducts, before.lineProducts);
            EXPECT_EQ(resumed.shelfProducts, before.shelfProducts);
            EXPECT_EQ(resumed.carried, before.carried);
            EXPECT_EQ(resumed.workerCarried, before.workerCarried);
            EXPECT_EQ(resumed.slices, before.slices);
            // Compared figure by figure, so other fields of the tally are free to differ after a
            // resume.
            for (const char* figure : {"coinsEarned", "visitorsServed", "productsMade", "purchases", "endingShown"})
                EXPECT_EQ(resumed.tally[figure], before.tally[figure]) << figure;
            // Exact equality, so the save has to keep the play time without rounding it.
            EXPECT_EQ(resumed.tally["playSeconds"], before.tally["playSeconds"]);
        }
        before = FarmOf(Snapshot(dump, 1));
    }
    // The farm went on growing; by the hour most of it is built.
    EXPECT_GE(before.tally["purchases"].get<int>(), 1);
    // The shorter list of times ends at 120 s, too early to expect this much built.
    if (saveTimes.back() >= 3600) {
        EXPECT_GE(before.built.size(), 5u);
    }
    // Play time has to add up across resumes: a counter restarted by each run would end near 2400,
    // the last segment, and not near 3600.
    EXPECT_GE(before.tally["playSeconds"].get<double>(), saveTimes.back() - 1);
}

// A save whose container holds _count strawberry slices.
std::string ManySlices(int _count) {
    // The separator goes before every entry but the first, and a count of 0 gives an empty array.
    std::string list;
    for (int i = 0; i < _count; ++i) list += std::string(i ? ", " : "") + "\"strawberry\"";
    return "{\"version\": 1, \"scene\": \"Farm\", \"slices\": [" + list + "]}";
}

// A save whose blender holds _slices strawberry slices and owes _owed products.
std::string BlenderHolding(int _slices, int _owed, const char* _path = "Blender") {
    std::string list;
    for (int i = 0; i < _slices; ++i) list += std::string(i ? ", " : "") + "\"strawberry\"";
    return std::string("{\"version\": 1, \"scene\": \"Farm\", \"machines\": [{\"path\": \"") + _path +
           "\", \"at\": [13, 0, 5], \"slices\": [" + list + "], \"owed\": " + std::to_string(_owed) + "}]}";
}

TEST_F(SavedFarmTest, ASaveThatCannotBeTrustedIsMovedAsideAndAFreshFarmStarts) {
    struct Case {
        const char* name;
        std::string text;
        const char* told;  // on the error stream
    };
    const std::vector<Case> cases{
        {"cut short", R"({"version": 1, "scene": "Farm", "wallet": 12)", "farm.json:1:"},
        {"a wrong type", "{\"version\": 1,\n\"scene\": \"Farm\",\n\"wallet\": \"lots\"}", "farm.json:3: the FarmSave.wallet is a string"},
        {"out of range", "{\"version\": 1, \"scene\": \"Farm\", \"speedLevel\": 9}", "speedLevel 9 is out of range"},
        {"an unknown field", "{\"version\": 1, \"scene\": \"Farm\", \"gold\": 5}", "unknown field \"gold\""},
        {"a newer version", "{\"version\": 7, \"scene\": \"Farm\", \"castles\": 3}", "made by a newer version"},
        {"another scene", "{\"version\": 1, \"scene\": \"Meadow\", \"wallet\": 100}", "not of \"Farm\""},
        {"a zone the scene lacks", R"({"version": 1, "scene": "Farm", "zones": [{"path": "MoonZone", "built": true}]})",
         "no build zone \"MoonZone\""},
        {"a price paid but nothing built",
         R"({"version": 1, "scene": "Farm", "zones": [{"path": "CherryZone", "at": [7.5, 0, 19], "paid": 100000}]})",
         "has its price paid but is not built"},
        {"more slices than the container holds", ManySlices(500), "more slices than the container holds"},
        {"a machine the scene lacks", BlenderHolding(1, 0, "MoonBlender"), "no machine \"MoonBlender\""},
        {"more slices than the blender takes", BlenderHolding(51, 0), "holds more slices than it takes"},
        {"slices held in a batch under way", BlenderHolding(2, 3), "holds slices while a batch is under way"},
        {"more smoothies owed than a jar holds", BlenderHolding(0, 21), "owes more products than a full jar makes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left, or its set-aside file would be counted below as
        // well.
        std::filesystem::remove_all(dir + "saves");
        std::filesystem::create_directories(dir + "saves");
        const std::string save = dir + "saves/farm.json";
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the binary starts.
        std::ofstream(save) << c.text;
        Outcome run = Run("--headless --seconds 1 --save " + save + " --dump-state " + dir + "d.json --dump-at 0");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.err.find(c.told), std::string::npos) << run.err;
        // Kept aside, word for word; the fresh farm's save in its place.
        std::vector<std::string> aside;
        // rfind from position 0 tests for a prefix; the rest of the name is left open.
        for (const auto& e : std::filesystem::directory_iterator(dir + "saves"))
            if (e.path().filename().string().rfind("farm.json.bad-", 0) == 0) aside.push_back(e.path().string());
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(ReadFile(aside[0]), c.text);
        // Nothing of a rejected save may leak into the fresh farm, such as the 100 coins of the
        // Meadow save.
        const Farm fresh = FarmOf(Snapshot(dir + "d.json", 0));
        EXPECT_EQ(fresh.wallet, 0);
        EXPECT_TRUE(fresh.built.empty());
        EXPECT_NE(ReadFile(save).find("\"version\": 1"), std::string::npos);
    }
}

// The saved position is far from the one used for CherryZone in the cases above, so the path alone
// has to identify the zone. The wallet must stay at 40: restoring a built zone costs nothing.
TEST_F(SavedFarmTest, AZoneTheSceneHasMovedSinceTheSaveIsStillFound) {
    const std::string save = dir + "farm.json";
    std::ofstream(save) << R"({"version": 1, "scene": "Farm", "wallet": 40,
        "zones": [{"path": "CherryZone", "at": [70, 0, 190], "built": true}]})";
    Outcome run = Run("--headless --seconds 1 --save " + save + " --dump-state " + dir + "d.json --dump-at 0");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("not used"), std::string::npos) << run.err;
    const Farm farm = FarmOf(Snapshot(dir + "d.json", 0));
    EXPECT_EQ(farm.built, std::set<std::string>{"CherryZone"});
    EXPECT_EQ(farm.wallet, 40);
}

// Starts the binary with _args (split at spaces); its pid.
pid_t Start(const std::string& _binary, const std::string& _args) {
    std::vector<std::string> words{_binary};
    for (size_t at = 0; at < _args.size();) {
        size_t end = _args.find(' ', at);
        if (end == std::string::npos) end = _args.size();
        // Skips the empty word between two adjacent spaces.
        if (end > at) words.push_back(_args.substr(at, end - at));
        at = end + 1;
    }
    // These pointers lead into words, so they are taken only once words is complete; growing it
    // later could leave them dangling. The list must end with a null pointer.
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    return pid;
}

TEST_F(SavedFarmTest, AProcessKilledAtAnyMomentLeavesASaveThatLoads) {
    const std::string save = dir + "farm.json";
    // A fixed seed, so the delays are the same on each run of the test, though the point the game
    // has reached by then may vary.
    std::mt19937 random(20261226);
    // ms after the first save: the farm is saved several times a second of wall time, at each purchase and every 30 s of play.
    std::uniform_int_distribution<int> moment(0, 3000);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE("kill " + std::to_string(i));
        // Read anew each round, because the save stays from one round to the next and its mere
        // existence doesn't show that the new process has written it.
        const auto before = std::filesystem::exists(save) ? std::filesystem::last_write_time(save)
                                                          : std::filesystem::file_time_type::min();
        // Long enough that the game should still be playing when the kill comes; one that had
        // ended by itself would fail the WIFSIGNALED check.
        pid_t pid = Start(binary, "--headless --autopilot --seconds 20000 --save " + save);
        ASSERT_GT(pid, 0);
        // From the run's first save on.
        for (int waited = 0; waited < 1200 && (!std::filesystem::exists(save) || std::filesystem::last_write_time(save) == before); ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::this_thread::sleep_for(std::chrono::milliseconds(moment(random)));
        kill(pid, SIGKILL);
        int status = 0;
        // Reaps the process and makes sure it is gone before the next run opens the same save.
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        ASSERT_TRUE(std::filesystem::exists(save));
        // Loads whole: nothing moved aside, and the farm goes on from it.
        Outcome run = Run("--headless --seconds 0 --save " + save);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err.find("not used"), std::string::npos) << run.err;
    }
    // Covers the killed runs too: their error stream was discarded, so a save they moved aside
    // would show only here.
    for (const auto& e : std::filesystem::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find(".bad-"), std::string::npos) << e.path();
}

}  // namespace
}  // namespace orchard::test
