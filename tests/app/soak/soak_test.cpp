// A long headless run of the autopilot must not pile anything up: after the
// warm-up, neither memory nor any count of what the scene holds grows (the
// rule is SoakSampler::Growth). CI runs 12 game minutes; `./build.sh soak`
// runs the full hour (ORCHARD_SOAK_MINUTES=60) and prints the table.
// ORCHARD_SOAK_CSV=FILE also writes the samples as CSV.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "game/autopilot/autopilot.h"
#include "game/player/stickman_controller.h"
#include "soak_sampler.h"
#include "support/autopilot_session.h"

namespace orchard::test {
namespace {

int SoakMinutes() {
    const char* text = std::getenv("ORCHARD_SOAK_MINUTES");
    if (!text || !*text) return 12;
    char* end = nullptr;
    long minutes = std::strtol(text, &end, 10);
    if (*end != '\0' || minutes < 3 || minutes > 24 * 60) {
        ADD_FAILURE() << "ORCHARD_SOAK_MINUTES=" << text << " is not valid (expected whole minutes, 3 to 1440)";
        return 12;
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
    // The game was played, not idled: the autopilot bought things on the panels.
    EXPECT_GT(run.Session().GetAutopilot()->presses, 0);
    const std::vector<std::string> growth = sampler.Growth();
    std::string report;
    for (const std::string& g : growth) report += g + "\n";
    EXPECT_TRUE(growth.empty()) << report;
    if (growth.empty()) std::printf("nothing grows after the warm-up (minutes 1-%d)\n", minutes / 3);
}

// The rule itself: a count that climbs in the last third is a breach, one
// that levels off after the warm-up is not, and memory has its own allowance.
TEST(SoakSamplerTest, GrowthJudgesTheLastThirdAgainstTheMiddle) {
    struct Case {
        const char* name;
        SoakSampler::Measure measure;
        int64_t middle, last;  // the most in each third
        bool grows;
    };
    const Case cases[] = {
        {"level objects", SoakSampler::OBJECTS, 500, 500, false},
        {"objects within 2 %", SoakSampler::OBJECTS, 500, 510, false},
        {"objects past 2 %", SoakSampler::OBJECTS, 500, 511, true},
        {"small counts allow 3", SoakSampler::TWEENS, 10, 13, false},
        {"small counts past 3", SoakSampler::TWEENS, 10, 14, true},
        {"memory within 4 MB", SoakSampler::RESIDENT_KB, 100000, 104096, false},
        {"memory past 4 MB", SoakSampler::RESIDENT_KB, 100000, 104097, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<SoakSampler::Sample> samples;
        for (int minute = 0; minute <= 9; ++minute) {
            SoakSampler::Sample s;
            s.minute = minute;
            s.values[c.measure] = minute <= 3 ? c.middle * 3 : minute <= 6 ? c.middle : c.last;  // the warm-up peak is ignored
            samples.push_back(s);
        }
        std::vector<std::string> growth = SoakSampler::GrowthOf(samples);
        EXPECT_EQ(!growth.empty(), c.grows) << (growth.empty() ? "" : growth[0]);
    }
}

}  // namespace
}  // namespace orchard::test
