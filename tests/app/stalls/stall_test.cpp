// One long frame in the middle of play (the app was stalled or sent to the
// background) must leave the game sound: every invariant of the economy holds,
// the frame is clamped to the scene's longest frame, so game time moves on by
// that much only, no body tunnels
// through the ground or is flung off the farm, no worker is scattered off the
// navigation mesh, and a stall longer than the clamp plays exactly as a frame
// of the clamp's length. A frame of no number at all is a frame of no duration.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <memory>

#include "game/construction/upgrade_handler.h"
#include "platform/data/state_hash.h"
#include "platform/navigation/nav_agent.h"
#include "platform/physics/rigidbody.h"
#include "support/autopilot_session.h"
#include "tooling/autopilot/autopilot.h"
#include "tooling/watch/invariant_watch.h"
#include "world_watch.h"

namespace orchard::test {
namespace {

constexpr double kBefore = 150.0;  // seconds of play before the stall: a worker is hired and walking
constexpr double kAfter = 40.0;    // seconds of play after it
constexpr float kDt = 1.0f / 60.0f;

struct StallRun {
    std::unique_ptr<AutopilotSession> session;  // left at the end of play
    double timeBefore = 0.0, timeAfter = 0.0;  // game time round the stall frame
    uint64_t hashAfterStall = 0, hashAtEnd = 0;
    size_t workers = 0;
    WorldWatch watch;
};

// Plays kBefore seconds with the autopilot (hiring a worker first), one frame
// of _stall seconds, then kAfter seconds, watching the world after every frame.
void Play(float _stall, StallRun& _run) {
    _run.session = std::make_unique<AutopilotSession>(AutopilotSession::Options(7));
    AutopilotSession& session = *_run.session;
    ASSERT_TRUE(session.Ok()) << session.Errors();
    session.Session().GetAutopilot()->firstPurchase = "SpawnWorker";
    Scene& scene = session.GetScene();
    session.RunUntil(kBefore, [&] { _run.watch.Observe(scene); });
    if (UpgradeHandler* h = scene.FindObjectOfType<UpgradeHandler>(true)) _run.workers = size_t(h->WorkerCount());
    _run.timeBefore = scene.GetTime().time;
    session.Session().Frame(_stall);
    _run.timeAfter = scene.GetTime().time;
    _run.hashAfterStall = StateHash::Of(scene);
    _run.watch.Observe(scene);
    session.RunUntil(_run.timeAfter + kAfter, [&] { _run.watch.Observe(scene); });
    _run.hashAtEnd = StateHash::Of(scene);
}

struct StallCase {
    const char* name;
    float seconds;
};

// Runs by stall length, shared between the cases that compare with each other;
// let go of after the last test, while the scene's process-wide tables still stand.
std::map<std::string, StallRun>& Runs() {
    static std::map<std::string, StallRun> runs;
    return runs;
}

class ReleaseRuns : public ::testing::Environment {
public:
    void TearDown() override { Runs().clear(); }
};
const auto* const kReleaseRuns = ::testing::AddGlobalTestEnvironment(new ReleaseRuns);

const StallRun& RunOfStall(float _stall) {
    std::map<std::string, StallRun>& runs = Runs();
    const std::string key = std::to_string(_stall);  // NaN too
    auto it = runs.find(key);
    if (it == runs.end()) {
        it = runs.emplace(key, StallRun{}).first;
        Play(_stall, it->second);
    }
    return it->second;
}

class StallTest : public ::testing::TestWithParam<StallCase> {
protected:
    static const StallRun& RunOf(float _stall) { return RunOfStall(_stall); }
};

TEST_P(StallTest, PlayGoesOnSoundAfterOneLongFrame) {
    const StallCase c = GetParam();
    const float maxFrame = SceneSettings{}.maxFrameTime;
    const StallRun& run = RunOf(c.seconds);
    ASSERT_FALSE(HasFatalFailure());

    // Game time moves on by the clamped frame, not by the stall; a clock gone
    // wrong (not a number) gives a frame of no duration, never a NaN time.
    const float expected = c.seconds > 0.0f ? std::min(c.seconds, maxFrame) : 0.0f;
    EXPECT_EQ(run.timeAfter, run.timeBefore + double(expected));
    EXPECT_TRUE(run.watch.Faults().empty()) << run.watch.Faults().size() << " faults:\n" << run.watch.Report();
    // The game's own rules (wallet, coins accounted, nothing lost, no leak, finite transforms), every frame.
    const InvariantWatch* invariants = run.session->Session().Invariants();
    ASSERT_NE(invariants, nullptr);
    EXPECT_TRUE(invariants->Holds()) << invariants->Describe();
    // The watch really looked at bodies and at a walking worker.
    EXPECT_GE(run.workers, 1u) << "no worker was hired before the stall";
    EXPECT_GT(run.watch.AgentsSeen(), 1000u);
    EXPECT_GT(run.watch.BodiesSeen(), 10000u);
    std::printf("stall %-6s: time %.3f -> %.3f s, %zu body and %zu agent looks, fastest agent %.2f units/s\n", c.name,
                run.timeBefore, run.timeAfter, run.watch.BodiesSeen(), run.watch.AgentsSeen(), run.watch.FastestAgent());

    // A stall past the clamp is the same game as a frame of exactly the clamp:
    // nothing reads the unclamped duration (no timer fires once per lost frame).
    if (c.seconds > maxFrame) {
        const StallRun& clamped = RunOf(maxFrame);
        EXPECT_EQ(run.hashAfterStall, clamped.hashAfterStall) << "the stall frame played differently from a clamped one";
        EXPECT_EQ(run.hashAtEnd, clamped.hashAtEnd) << "play after the stall went another way";
    }
}

// The watch above is no idle check: a body sunk below the ground and a worker
// put down far from where it walked are both reported.
TEST(StallWatchTest, ReportsASunkBodyAndATeleportedWorker) {
    const StallRun& run = RunOfStall(SceneSettings{}.maxFrameTime);
    ASSERT_TRUE(run.session && run.session->Ok());
    Scene& scene = run.session->GetScene();
    WorldWatch watch;
    watch.Observe(scene);
    ASSERT_TRUE(watch.Faults().empty()) << watch.Report();
    std::vector<Rigidbody*> bodies = scene.FindObjectsOfType<Rigidbody>();
    std::vector<NavAgent*> agents = scene.FindObjectsOfType<NavAgent>();
    ASSERT_FALSE(bodies.empty());
    ASSERT_FALSE(agents.empty());
    Transform& body = bodies.back()->Owner().GetTransform();
    body.SetPosition(Vec3{body.Position().x, -2.0f, body.Position().z});
    Transform& worker = agents.front()->Owner().GetTransform();
    worker.SetPosition(worker.Position() + Vec3{4.0f, 0.0f, 0.0f});
    watch.Observe(scene);
    const std::string report = watch.Report();
    EXPECT_NE(report.find("below the ground"), std::string::npos) << report;
    EXPECT_NE(report.find("jumped"), std::string::npos) << report;
}

INSTANTIATE_TEST_SUITE_P(Stalls, StallTest,
                         ::testing::Values(StallCase{"50ms", 0.05f}, StallCase{"250ms", 0.25f}, StallCase{"1s", 1.0f},
                                           StallCase{"10s", 10.0f}, StallCase{"1h", 3600.0f},
                                           StallCase{"infinite", std::numeric_limits<float>::infinity()},
                                           StallCase{"NaN", std::numeric_limits<float>::quiet_NaN()}),
                         [](const auto& _info) { return std::string(_info.param.name); });

}  // namespace
}  // namespace orchard::test
