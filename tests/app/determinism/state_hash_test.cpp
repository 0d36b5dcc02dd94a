// The same seed and the same input give the same game frame for frame, seen
// through the state hash of every frame: in one process, in two processes,
// and from a recorded session to its replay.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/data/state_hash.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/scene.h"
#include "support/autopilot_session.h"
#include "tooling/autopilot/autopilot.h"

namespace orchard::test {
namespace {

// Components the hash leaves out, so that it covers the game and not the state of whatever steers
// it.
constexpr std::string_view kDrivers[] = {"Autopilot"};

// Entry 0 is the state after loading, before any frame; the callback then adds one hash each time
// RunUntil calls it. A session that fails to start gives an empty list.
std::vector<uint64_t> PlayHashes(uint64_t _seed, double _seconds) {
    AutopilotSession run(AutopilotSession::Options(_seed));
    // EXPECT and an explicit return, because the ASSERT macros return without a value and do not
    // compile in a function that has to return one.
    EXPECT_TRUE(run.Ok()) << run.Errors();
    std::vector<uint64_t> hashes;
    if (!run.Ok()) return hashes;
    hashes.push_back(StateHash::Of(run.GetScene(), kDrivers));
    run.RunUntil(_seconds, [&] { hashes.push_back(StateHash::Of(run.GetScene(), kDrivers)); });
    return hashes;
}

// Gives the length of the common start. {7,8,9} and {7,8,5} give 2, but so do {7,8} and {7,8,9},
// so a result equal to _a.size() proves equality only once the sizes are known to match.
size_t FirstDifference(const std::vector<uint64_t>& _a, const std::vector<uint64_t>& _b) {
    size_t i = 0;
    while (i < _a.size() && i < _b.size() && _a[i] == _b[i]) ++i;
    return i;
}

TEST(StateHashTest, TwoRunsInOneProcessHashAlikeEveryFrameAndAnotherSeedDoesNot) {
    const std::vector<uint64_t> a = PlayHashes(5, 90.0);
    const std::vector<uint64_t> b = PlayHashes(5, 90.0);
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(FirstDifference(a, b), a.size()) << "the runs parted at frame " << FirstDifference(a, b);
    // The game really changes from frame to frame, and another seed plays another game.
    EXPECT_NE(a[a.size() / 2], a[a.size() / 2 + 1]);
    const std::vector<uint64_t> other = PlayHashes(6, 90.0);
    EXPECT_LT(FirstDifference(a, other), a.size());
}

// Each part of the state counts: a placement, a field deep in a component,
// an object's active flag; a left-out driver does not.
TEST(StateHashTest, EveryPartOfTheStateCounts) {
    AutopilotSession run(AutopilotSession::Options(2));
    ASSERT_TRUE(run.Ok()) << run.Errors();
    Scene& scene = run.GetScene();
    run.RunUntil(20.0);
    // The reference for all checks below. Each change is undone before the next one, so a
    // differing hash can be put down to a single cause.
    const uint64_t base = StateHash::Of(scene, kDrivers);
    EXPECT_EQ(StateHash::Of(scene, kDrivers), base) << "hashing twice must agree";
    EXPECT_NE(StateHash::Of(scene), base) << "the autopilot counts unless left out";

    Rigidbody* body = scene.FindObjectsOfType<Rigidbody>().back();
    ASSERT_NE(body, nullptr);
    Transform& t = body->Owner().GetTransform();
    const Vec3 p = t.LocalPosition();
    // Steps to the next float above p.x, so a hash made from rounded values would fail here.
    t.SetLocalPosition(Vec3{std::nextafter(p.x, 1e9f), p.y, p.z});
    EXPECT_NE(StateHash::Of(scene, kDrivers), base) << "a body moved by the least float";
    // Puts back the saved copy, not the reverse step, so that the exact bits return. The mass
    // below is saved for the same reason.
    t.SetLocalPosition(p);
    EXPECT_EQ(StateHash::Of(scene, kDrivers), base);

    Autopilot* pilot = run.Session().GetAutopilot();
    pilot->presses += 1;
    EXPECT_EQ(StateHash::Of(scene, kDrivers), base) << "a left-out component does not count";
    pilot->presses -= 1;

    const float mass = body->Mass();
    body->SetMass(mass + 1.0f);
    EXPECT_NE(StateHash::Of(scene, kDrivers), base) << "a component field";
    body->SetMass(mass);

    GameObject& o = body->Owner();
    o.SetActive(!o.ActiveSelf());
    EXPECT_NE(StateHash::Of(scene, kDrivers), base) << "the active flag";
    o.SetActive(!o.ActiveSelf());
    // Also shows that the mass went back, since nothing checks that right after it is restored.
    EXPECT_EQ(StateHash::Of(scene, kDrivers), base);
}

// ---- across processes, through the game binary

std::string Bin() {
    const char* bin = std::getenv("ORCHARD_BIN");
    return bin ? bin : "build/bin/orchard";
}

// The names go into RunGame's command unquoted, so they must hold no spaces.
std::string Temp(const std::string& _name) { return ::testing::TempDir() + "determinism_" + _name; }

// Both output streams go to one file that the next call overwrites, so it is read at once when the
// run fails. ADD_FAILURE does not end the test; callers assert on the returned status for that.
int RunGame(const std::string& _args) {
    const std::string command = Bin() + " " + _args + " > " + Temp("out.txt") + " 2>&1";
    int status = std::system(command.c_str());
    if (status != 0) {
        std::ifstream out(Temp("out.txt"));
        std::stringstream text;
        text << out.rdbuf();
        ADD_FAILURE() << command << " exited with " << status << ":\n" << text.str();
    }
    return status;
}

// Time and hash stay as text, so two lines are equal only when they were written alike, frame
// number included.
struct HashLine {
    uint64_t frame = 0;
    std::string time, hash;
    bool operator==(const HashLine&) const = default;
};

// A file that cannot be opened gives an empty list and no error, which is why the tests check
// sizes before comparing.
std::vector<HashLine> ReadHashLog(const std::string& _path) {
    std::vector<HashLine> lines;
    std::ifstream in(_path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        HashLine h;
        fields >> h.frame >> h.time >> h.hash;
        lines.push_back(h);
    }
    return lines;
}

size_t FirstDifference(const std::vector<HashLine>& _a, const std::vector<HashLine>& _b) {
    size_t i = 0;
    while (i < _a.size() && i < _b.size() && _a[i] == _b[i]) ++i;
    return i;
}

TEST(StateHashProcessTest, TwoProcessesOfTheSameSeedWriteTheSameHashes) {
    const std::string a = Temp("a.txt"), b = Temp("b.txt"), c = Temp("c.txt");
    ASSERT_EQ(RunGame("--headless --autopilot --seconds 60 --seed 4 --hash-log " + a), 0);
    ASSERT_EQ(RunGame("--headless --autopilot --seconds 60 --seed 4 --hash-log " + b), 0);
    ASSERT_EQ(RunGame("--headless --autopilot --seconds 60 --seed 9 --hash-log " + c), 0);
    const std::vector<HashLine> first = ReadHashLog(a), second = ReadHashLog(b), other = ReadHashLog(c);
    // 60 seconds at the default 60 frames a second make 3600 frames, plus the line for frame 0.
    ASSERT_EQ(first.size(), 3601u) << "frame 0 (after loading) and one line per frame";
    EXPECT_EQ(first.front().frame, 0u);
    EXPECT_EQ(first.back().frame, 3600u);
    ASSERT_EQ(second.size(), first.size());
    EXPECT_EQ(FirstDifference(first, second), first.size()) << "the processes parted at line " << FirstDifference(first, second);
    EXPECT_LT(FirstDifference(first, other), first.size()) << "another seed must play another game";
}

// A session recorded with --record and replayed with --input plays the same
// game frame for frame, in another process.
TEST(StateHashProcessTest, ARecordedSessionReplaysToTheSameHashes) {
    const std::string record = Temp("record.json"), live = Temp("live.txt"), replay = Temp("replay.txt");
    ASSERT_EQ(RunGame("--headless --autopilot --seconds 150 --seed 3 --dt 0.02 --record " + record + " --hash-log " + live), 0);
    // Leaves out --autopilot, since the recording now steers and the two exclude each other, and
    // --dt, which the recording supplies. The seed still has to be repeated.
    ASSERT_EQ(RunGame("--headless --seconds 150 --seed 3 --input " + record + " --hash-log " + replay), 0);
    const std::vector<HashLine> a = ReadHashLog(live), b = ReadHashLog(replay);
    // 150 / 0.02 = 7500 frames plus frame 0; the default frame length would give 9001 lines. It is
    // a minimum because 0.02 has no exact binary value, and a sum falling just short of 150 takes
    // another frame.
    ASSERT_GE(a.size(), 7501u);
    ASSERT_EQ(b.size(), a.size()) << "the replay takes the recorded frame durations, not the default --dt";
    EXPECT_EQ(FirstDifference(a, b), a.size()) << "the replay parted at line " << FirstDifference(a, b);
}

}  // namespace
}  // namespace orchard::test
