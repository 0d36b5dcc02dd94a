// The haptics log of a window game (under a virtual display): the window gives
// the scene its own switchable device haptics after the session has opened,
// and the log still keeps every pulse, also once the player has switched
// haptics off on the pause panel.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "app/window_mode.h"
#include "game/ui/pause_panel.h"
#include "support/binary_test.h"

namespace orchard::test {
namespace {

using nlohmann::json;

class HapticsInWindowTest : public BinaryTest {};

TEST_F(HapticsInWindowTest, TheLogKeepsThePulsesThatTheSettingSwitchesOff) {
    AppOptions o;
    o.mode = RunMode::WINDOW;
    o.windowWidth = 270;
    o.windowHeight = 480;
    o.muted = true;
    o.noSave = true;
    o.autopilot = true;  // it drives into the strawberries at once
    o.hapticsLogPath = dir + "pulses.jsonl";
    int pass = 0;
    uint64_t switchedAt = 0;
    bool switchedOff = false;
    auto play = [&](uint64_t _frame) {
        ++pass;
        if (pass == 2) {
            PausePanel* panel = PausePanel::Current();
            if (!panel) return false;
            panel->ToggleHaptics();
            switchedOff = !panel->Settings().haptics;
            switchedAt = _frame;
        }
        return pass < 60;
    };
    ASSERT_EQ(RunWindowed(o, play), 0) << "the window session failed (is there a display?)";
    ASSERT_TRUE(switchedOff);
    std::istringstream lines(ReadFile(o.hapticsLogPath));
    std::vector<json> pulses;
    for (std::string line; std::getline(lines, line);) pulses.push_back(json::parse(line));
    ASSERT_FALSE(pulses.empty()) << "no pulse was written";
    size_t after = 0;
    for (size_t i = 0; i < pulses.size(); ++i) {
        EXPECT_EQ(pulses[i]["kind"], "soft_impact") << i;
        if (i > 0) {
            EXPECT_GE(pulses[i]["frame"].get<uint64_t>(), pulses[i - 1]["frame"].get<uint64_t>()) << i;
            EXPECT_GE(pulses[i]["time"].get<double>(), pulses[i - 1]["time"].get<double>()) << i;
        }
        after += pulses[i]["frame"].get<uint64_t>() > switchedAt;
    }
    EXPECT_GT(after, 0u) << "the pulses played with the device switched off are kept";
}

}  // namespace
}  // namespace orchard::test
