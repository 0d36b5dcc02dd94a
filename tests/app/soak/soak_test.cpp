// A long headless run of the autopilot must not pile anything up: after the
// warm-up, neither memory nor any count of what the scene holds grows (the
// rule is SoakSampler::Growth). CI runs 12 game minutes (6 under the address
// sanitizer); `./build.sh soak`
// runs the full hour (ORCHARD_SOAK_MINUTES=60) and prints the table.
// ORCHARD_SOAK_CSV=FILE also writes the samples as CSV.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "game/player/stickman_controller.h"
#include "soak_sampler.h"
#include "support/autopilot_session.h"
#include "support/sanitizers.h"
#include "tooling/autopilot/autopilot.h"
#include "tooling/watch/invariant_watch.h"

namespace orchard::test {
namespace {

// 12 game minutes by default, some 35 s in a Release build; half that under
// the address sanitizer, which runs the game several times slower.
// Resident memory is judged only without it (see SoakSampler::Growth).
#if defined(ORCHARD_UNDER_ASAN)
constexpr int kDefaultMinutes = 6;
constexpr bool kJudgeMemory = false;
#else
constexpr int kDefaultMinutes = 12;
constexpr bool kJudgeMemory = true;
#endif

int SoakMinutes() {
    const char* text = std::getenv("ORCHARD_SOAK_MINUTES");
    if (!text || !*text) return kDefaultMinutes;
    char* end = nullptr;
    long minutes = std::strtol(text, &end, 10);
    if (*end != '\0' || minutes < 3 || minutes > 24 * 60) {
        ADD_FAILURE() << "ORCHARD_SOAK_MINUTES=" << text << " is not valid (expected whole minutes, 3 to 1440)";
        return kDefaultMinutes;
    }
    return int(minutes);
}

TEST(SoakTest, NothingGrowsAfterTheWarmUp) {
    const int minutes = SoakMinutes();
    AutopilotSession run(AutopilotSession::Options(11));
    ASSERT_TRUE(run.Ok()) << run.Errors();
    SoakSampler sampler;
    Scene& scene = run.GetScene();
    sampler.Observe(scene);
    run.RunUntil(minutes * 60.0, [&] { sampler.Observe(scene); });

    std::printf("%s", sampler.Table().c_str());
    const StickmanController* player = scene.FindObjectOfType<StickmanController>(true);
    ASSERT_NE(player, nullptr);
    std::printf("after %d game minutes: %d coins in the wallet, %d presses by the autopilot\n", minutes,
                int(player->GetDollars()), int(run.Session().GetAutopilot()->presses));
    if (const char* csv = std::getenv("ORCHARD_SOAK_CSV"); csv && *csv) {
        std::ofstream out(csv);
        out << sampler.Csv();
        EXPECT_TRUE(out.good()) << "cannot write " << csv;
    }

    ASSERT_EQ(sampler.Samples().size(), size_t(minutes + 1));
    const InvariantWatch* invariants = run.Session().Invariants();
    ASSERT_NE(invariants, nullptr);
    EXPECT_TRUE(invariants->Holds()) << invariants->Describe();
    // The game was played, not idled: the autopilot bought things on the panels.
    EXPECT_GT(run.Session().GetAutopilot()->presses, 0);
    const std::vector<std::string> growth = sampler.Growth(kJudgeMemory);
    std::string report;
    for (const std::string& g : growth) report += g + "\n";
    EXPECT_TRUE(growth.empty()) << report;
    if (growth.empty())
        std::printf("nothing grows after the warm-up (minutes 0-%d; the farm complete at minute %d)\n", minutes / 3,
                    SoakSampler::FarmCompleteMinute(sampler.Samples()));
}

// The rule itself: a count that climbs in the last third (at its peaks or at
// its floor) is a breach, one that levels off after the warm-up is not; memory
// has its own allowance; the counts that grow with the farm count only once
// it is grown; Bullet never holds more objects than there are colliders.
TEST(SoakSamplerTest, GrowthJudgesTheLastThirdAgainstTheMiddle) {
    struct Case {
        const char* name;
        SoakSampler::Measure measure;
        int64_t middleLow, middleHigh, lastLow, lastHigh;
        bool farmGrown;
        bool grows;
    };
    using S = SoakSampler;
    const Case cases[] = {
        {"level objects", S::OBJECTS, 700, 900, 700, 900, true, false},
        {"peaks within 25 %", S::OBJECTS, 700, 900, 700, 1125, true, false},
        {"peaks past 25 %", S::OBJECTS, 700, 900, 700, 1126, true, true},
        {"floor lifted past 5 %", S::OBJECTS, 700, 900, 736, 900, true, true},
        {"a growing farm is not judged early", S::OBJECTS, 500, 600, 700, 800, false, false},
        {"small counts allow 5", S::ROUTINES, 1, 3, 1, 8, false, false},
        {"small counts past 5", S::ROUTINES, 1, 3, 1, 9, false, true},
        {"unreclaimed objects pile up", S::UNRECLAIMED, 101, 101, 105, 120, false, true},
        {"memory within 4 MB", S::RESIDENT_KB, 100000, 100000, 100000, 104096, false, false},
        {"memory past 4 MB", S::RESIDENT_KB, 100000, 100000, 100000, 104097, false, true},
        {"memory left unjudged", S::RESIDENT_KB, 100000, 100000, 300000, 300000, false, false},
        {"bursts of small counts allow 10", S::CALLS, 1, 3, 1, 13, true, false},
        {"bursts of small counts past 10", S::CALLS, 1, 3, 1, 14, true, true},
        {"the floor of bodies within 5", S::BODIES, 1, 100, 6, 100, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<SoakSampler::Sample> samples;
        for (int minute = 0; minute <= 12; ++minute) {
            SoakSampler::Sample s;
            s.minute = minute;
            s.values[S::COLLIDERS] = 10;
            // The warm-up's values (minutes 0-4) are ignored, however high; each third has its low and its high.
            const bool odd = minute % 2 == 1;
            int64_t v = minute <= 4 ? c.middleHigh * 3 : minute <= 8 ? (odd ? c.middleHigh : c.middleLow) : (odd ? c.lastHigh : c.lastLow);
            s.values[c.measure] = v;
            samples.push_back(s);
        }
        const bool judgeMemory = std::string_view(c.name) != "memory left unjudged";
        std::vector<std::string> growth = SoakSampler::GrowthOf(samples, c.farmGrown ? 0 : -1, judgeMemory);
        EXPECT_EQ(!growth.empty(), c.grows) << (growth.empty() ? "" : growth[0]);
    }
    std::vector<SoakSampler::Sample> leak(5);
    for (int minute = 0; minute < 5; ++minute) {
        leak[size_t(minute)].minute = minute;
        leak[size_t(minute)].values[S::COLLIDERS] = 10;
        leak[size_t(minute)].values[S::BULLET] = minute == 3 ? 11 : 10;
    }
    std::vector<std::string> growth = SoakSampler::GrowthOf(leak, -1);
    ASSERT_EQ(growth.size(), 1u);
    EXPECT_NE(growth[0].find("minute 3"), std::string::npos) << growth[0];
}

}  // namespace
}  // namespace orchard::test
