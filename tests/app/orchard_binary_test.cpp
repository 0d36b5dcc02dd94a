/*
 * Runs the orchard program as a child process through the shell and checks what comes out: the
 * exit status, both output streams and the files it leaves. The fixture takes the program's path
 * from the environment and clears a directory named after the running test, where inputs, captured
 * streams and outputs live. A test writes its input there, starts the program, then looks for
 * fragments of its messages or parses the JSON it wrote. Every run overwrites the captured streams
 * of the run before, so each result keeps its own copy of their text.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <optional>
#include <set>
#include <vector>
#include <string>

#include "platform/render/png_file.h"

namespace orchard::test {
namespace {

using nlohmann::json;

struct Outcome {
    // No exit status is negative, so -1 cannot be mistaken for one.
    int status = -1;
    std::string out;
    std::string err;
};

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string Read(const std::string& _path) {
    std::ifstream in(_path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class OrchardBinaryTest : public ::testing::Test {
protected:
    // A skip here also keeps the test body from running, so the bodies can rely on binary and dir
    // being set.
    void SetUp() override {
        const char* bin = std::getenv("ORCHARD_BIN");
        if (!bin) GTEST_SKIP() << "ORCHARD_BIN is not set (run through ctest)";
        binary = bin;
        dir = ::testing::TempDir() + "orchard_binary_test_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        // Leftovers of an earlier run go first, so a file found later was made by this test.
        std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
    }

    std::string Write(const std::string& _name, const std::string& _text) {
        std::ofstream(dir + _name, std::ios::binary) << _text;
        return dir + _name;
    }

    // Both arguments reach the shell as they are: a test quotes its own paths, and _env may be a
    // whole prefix command such as "env -u DISPLAY" as well as plain assignments.
    Outcome Orchard(const std::string& _args, const std::string& _env = "") {
        std::string command = _env + " '" + binary + "' " + _args + " >'" + dir + "out.txt' 2>'" + dir + "err.txt' </dev/null";
        int raw = std::system(command.c_str());
        Outcome r;
        // system() returns a wait status, not the exit code, so the code has to be unpacked. A
        // failure to start the shell at all also ends as -1.
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = Read(dir + "out.txt");
        r.err = Read(dir + "err.txt");
        return r;
    }

    std::string binary;
    // Ends in a slash, so file names are appended directly.
    std::string dir;
};

TEST_F(OrchardBinaryTest, AHeadlessRunOfTheBuiltInScenePrintsOneSummaryLine) {
    Outcome r = Orchard("--headless --seconds 10 --seed 1");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. 600 frames in 10 s means a default step of 1/60 s.
    EXPECT_EQ(r.out.rfind("orchard: farm.json (built-in): 600 frames, 10.000 s of game time, ", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("seed 1"), std::string::npos);
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1);
    // 1 s in steps of 0.1 s is 10 frames, so the count follows --dt and not a fixed 60 per second.
    Outcome slow = Orchard("--headless --seconds 1 --dt 0.1");
    EXPECT_EQ(slow.status, 0) << slow.err;
    EXPECT_NE(slow.out.find(": 10 frames, 1.000 s"), std::string::npos) << slow.out;
}

TEST_F(OrchardBinaryTest, WithoutADisplayThePlainCommandSaysHowToRunHeadless) {
    // The variables are removed for the child alone, so the result is the same on a desktop.
    // SDL_VIDEODRIVER goes too, because it could select a driver that needs no screen.
    Outcome r = Orchard("", "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("orchard --headless --seconds 10"), std::string::npos);
}

TEST_F(OrchardBinaryTest, TheAppIconIsWrittenWithoutADisplay) {
    // The web build paints its icons at build time, on machines with no screen and no GL.
    std::string path = dir + "icon-192.png";
    Outcome r = Orchard("--write-icon '" + path + "' --icon-size 192", "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("192x192 written to " + path), std::string::npos) << r.out;
    std::string error;
    std::optional<Image> icon = PngFile::Read(path, &error);
    ASSERT_TRUE(icon.has_value()) << error;
    EXPECT_EQ(icon->width, 192);
    EXPECT_EQ(icon->height, 192);
    // Pixels take four bytes each, so index 3 is the alpha of the first pixel, in a corner of the
    // icon.
    EXPECT_EQ(icon->rgba[3], 255) << "opaque to the corner";

    std::string unwanted = dir + "huge.png";
    Outcome huge = Orchard("--write-icon '" + unwanted + "' --icon-size 5000");
    EXPECT_NE(huge.status, 0);
    EXPECT_NE(huge.err.find("--icon-size \"5000\" is not valid"), std::string::npos) << huge.err;
    EXPECT_FALSE(std::ifstream(unwanted).good()) << "nothing is written after a bad size";

    // /proc exists but takes no new files, not even from root.
    Outcome refused = Orchard("--write-icon /proc/orchard-icon.png");
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("orchard: --write-icon: cannot write /proc/orchard-icon.png: No such file or directory"),
              std::string::npos)
        << refused.err;
}

TEST_F(OrchardBinaryTest, ValidateReportsEveryFaultWithItsLine) {
    std::string bad = Write("bad.json", "{\n  \"objects\": [\n    { \"name\": \"A\", \"layer\": \"Sky\" },\n"
                                        "    { \"name\": \"B\", \"components\": [ { \"type\": \"Cmaera\" } ] }\n  ]\n}\n");
    Outcome r = Orchard("--validate-scene '" + bad + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(bad + ":3: unknown layer \"Sky\" (expected one of settings.layers: \"Default\")"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(bad + ":4: unknown component type \"Cmaera\""), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(": 2 faults"), std::string::npos) << r.err;

    std::string broken = Write("broken.json", "{\n  \"objects\": [\n    { \"name\": \"A\" \n  ]\n}\n");
    r = Orchard("--validate-scene '" + broken + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(broken + ":4: broken JSON"), std::string::npos) << r.err;

    const char* source = std::getenv("ORCHARD_SOURCE_DIR");
    // Without the variable the path is relative, which works when the test is started from the
    // source root.
    r = Orchard(std::string("--validate-scene '") + (source ? source : ".") + "/assets/scenes/farm.json'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("is sound"), std::string::npos);
}

TEST_F(OrchardBinaryTest, ABrokenSceneStopsAHeadlessRunBeforeTheFirstFrame) {
    std::string bad = Write("bad.json", "{ \"objects\": [ { \"name\": \"A\", \"scale\": -2 } ] }");
    Outcome r = Orchard("--headless --seconds 1 --scene '" + bad + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(bad + ":1: the scale of \"A\" -2 is out of range"), std::string::npos) << r.err;
    // An empty output means that not even the summary line was printed.
    EXPECT_EQ(r.out, "");
}

TEST_F(OrchardBinaryTest, ScriptedInputShowsInTheStateDumpAndRunsRepeatExactly) {
    std::string input = Write("walk.json", R"({"events": [
  {"t": 0.0, "joystick": [0, 1]},
  {"t": 1.5, "joystick": [0.6, 0]}
]})");
    std::string dumpA = dir + "a.json";
    std::string dumpB = dir + "b.json";
    // Ends with the option that takes the dump path, so the two runs differ in nothing but the
    // file they write.
    std::string args = "--headless --seconds 2 --seed 7 --input '" + input + "' --dump-at 0,1,2 --dump-state ";
    Outcome a = Orchard(args + "'" + dumpA + "'");
    ASSERT_EQ(a.status, 0) << a.err;
    Outcome b = Orchard(args + "'" + dumpB + "'");
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(Read(dumpA), Read(dumpB)) << "the same seed and input give the same game";

    json doc = json::parse(Read(dumpA));
    EXPECT_EQ(doc["seed"], 7);
    ASSERT_EQ(doc["snapshots"].size(), 3u);
    // Gives the direction of the first joystick in a snapshot. With no joystick it gives a null,
    // which equals no array, so the comparison fails instead of passing by accident.
    auto joystick = [&](size_t _snapshot) {
        for (const json& o : doc["snapshots"][_snapshot]["objects"])
            for (const json& c : o["components"])
                if (c["type"] == "VirtualJoystick") return c["fields"]["direction"];
        return json();
    };
    EXPECT_EQ(joystick(0), json::parse("[0, 0]")) << "the snapshot at 0 is taken before any input";
    // The stick holds its last scripted value: at 1 s the event of 0.0 still counts, at 2 s the
    // one of 1.5 has replaced it.
    EXPECT_EQ(joystick(1), json::parse("[0, 1]"));
    EXPECT_EQ(joystick(2), json::parse("[0.6, 0]"));
    EXPECT_EQ(doc["snapshots"][1]["frame"], 60);
    EXPECT_EQ(doc["snapshots"][2]["frame"], 120);
    // Objects of one name are told apart by their ids, which the two runs share.
    std::set<uint64_t> ids;
    // insert() reports false for an id already in the set, so a duplicate fails with the path of
    // its object.
    for (const json& o : doc["snapshots"][2]["objects"]) EXPECT_TRUE(ids.insert(o["id"].get<uint64_t>()).second) << o["path"];
}

// A saved farm that does not fit the scene is set aside and the scene loaded
// again: the logs hold the lines of the scene that was played, not of the one dropped.
TEST_F(OrchardBinaryTest, TheLogsOfARunWhoseSaveDidNotFitHoldOnlyThePlayedScene) {
    const std::string save = Write("farm.json", R"({"version": 1, "scene": "Farm", "zones": [{"path": "MoonZone", "built": true}]})");
    Outcome r = Orchard("--headless --seconds 1 --save '" + save + "' --analytics '" + dir + "a.jsonl' --haptics-log '" + dir +
                        "h.jsonl'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("the saved farm is not used"), std::string::npos) << r.err;
    std::istringstream lines(Read(dir + "a.jsonl"));
    std::vector<json> events;
    for (std::string line; std::getline(lines, line);) events.push_back(json::parse(line));
    // A second event here could be the level_start of the scene that was dropped.
    ASSERT_EQ(events.size(), 1u) << Read(dir + "a.jsonl");
    EXPECT_EQ(events[0]["event"], "level_start");
    EXPECT_EQ(events[0]["time"], 0.0);
    EXPECT_EQ(Read(dir + "h.jsonl"), "") << "no pulse in a second of standing still";
    // The pipeline's status is that of grep, which is 0 only on a match, so non-zero means that no
    // such name was listed.
    EXPECT_NE(std::system(("ls -A '" + dir + "' | grep -q '[.]tmp[.]'").c_str()), 0) << "no temporary file is left";
}

TEST_F(OrchardBinaryTest, ABadInputFileOrPressPathStopsTheRun) {
    std::string bad = Write("bad.json", "{\"events\": [\n  {\"t\": -1, \"joystick\": [0, 1]}\n]}");
    Outcome r = Orchard("--headless --seconds 1 --input '" + bad + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(bad + ":2: event 0 time -1 is not valid"), std::string::npos) << r.err;

    // This file is well formed and its time is valid; the fault shows only when the path is looked
    // up among the scene's objects.
    std::string press = Write("press.json", "{\"events\": [\n  {\"t\": 0.5, \"press\": \"MainUI/Nothing\"}\n]}");
    r = Orchard("--headless --seconds 1 --input '" + press + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(press + ":2: press \"MainUI/Nothing\" names no object of the scene"), std::string::npos) << r.err;
}

TEST_F(OrchardBinaryTest, BadValuesGiveAMessageAndANonZeroStatus) {
    struct Case {
        const char* args;
        const char* message;
    };
    // The expectations do not stop the loop, so every case is tried and a failure names its
    // arguments.
    for (Case c : {Case{"--headless --seconds -5", "--seconds \"-5\" is not valid"}, Case{"--headless --seconds 1 --dt 0", "--dt \"0\""},
                   Case{"--window 12", "--window \"12\" is not valid"}, Case{"--bogus", "--bogus"},
                   Case{"--headless --seconds 1 --scene /nonexistent.json", "cannot read /nonexistent.json"}}) {
        Outcome r = Orchard(c.args);
        EXPECT_NE(r.status, 0) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
    }
    // Help that was asked for is no error: it goes to standard output with status 0.
    Outcome help = Orchard("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--validate-scene"), std::string::npos);
}

}  // namespace
}  // namespace orchard::test
