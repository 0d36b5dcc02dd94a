// The saved farm of a window game (under a virtual display): it is resumed,
// saved as the window loses its focus and on closing, and "New farm" makes
// the save the scene's start with the player's settings kept.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/window_mode.h"
#include "game/ui/pause_panel.h"
#include "support/binary_test.h"

namespace orchard::test {
namespace {

using nlohmann::json;

void WindowEvent(Uint8 _what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    SDL_Window* w = SDL_GL_GetCurrentWindow();
    e.window.windowID = w ? SDL_GetWindowID(w) : 0;
    e.window.event = _what;
    SDL_PushEvent(&e);
}

class FarmInWindowTest : public BinaryTest {
protected:
    // A farm of a few minutes, saved by a headless autopilot run, with the effects turned down.
    json MakeSave() {
        save = dir + "farm.json";
        Outcome run = Run("--headless --autopilot --seconds 240 --save " + save);
        EXPECT_EQ(run.status, 0) << run.err;
        json farm = json::parse(ReadFile(save));
        farm["settings"]["effectsVolume"] = 0.3;
        std::ofstream(save) << farm.dump(2);
        return farm;
    }
    AppOptions Window() const {
        AppOptions o;
        o.mode = RunMode::WINDOW;
        o.windowWidth = 270;
        o.windowHeight = 480;
        o.muted = true;
        o.savePath = save;
        return o;
    }
    std::string save;
};

TEST_F(FarmInWindowTest, TheFarmIsResumedAndKeptAsTheWindowIsLeftAndClosed) {
    const json before = MakeSave();
    double keptOnLeaving = -1;
    int pass = 0;
    auto play = [&](uint64_t) {
        ++pass;
        if (pass == 20) WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
        if (pass == 23) keptOnLeaving = json::parse(ReadFile(save))["playTime"];
        return pass < 30;
    };
    ASSERT_EQ(RunWindowed(Window(), play), 0) << "the window session failed (is there a display?)";
    // Saved as the focus went, with the frames played since the resume.
    EXPECT_GT(keptOnLeaving, before["playTime"].get<double>());
    const json after = json::parse(ReadFile(save));
    EXPECT_GE(after["playTime"].get<double>(), keptOnLeaving);
    EXPECT_EQ(after["zones"], before["zones"]);
    EXPECT_EQ(after["speedLevel"], before["speedLevel"]);
    EXPECT_EQ(after["workers"].size(), before["workers"].size());
    EXPECT_FLOAT_EQ(after["settings"]["effectsVolume"].get<float>(), 0.3f);
}

TEST_F(FarmInWindowTest, ANewFarmReplacesTheSaveWithTheScenesStartAndKeepsTheSettings) {
    const json before = MakeSave();
    ASSERT_GT(before["wallet"].get<int>() + int(before["zones"][0]["built"].get<bool>()), 0) << "the farm has nothing to lose";
    int pass = 0;
    auto play = [&](uint64_t) {
        ++pass;
        // What the panel's buttons do: the gear, "New farm", then "Yes".
        if (pass == 10) {
            PausePanel* panel = PausePanel::Current();
            if (!panel) return false;
            panel->Open();
            panel->AskNewFarm();
            panel->ConfirmNewFarm();
        }
        return pass < 40;
    };
    ASSERT_EQ(RunWindowed(Window(), play), 0) << "the window session failed (is there a display?)";
    EXPECT_LT(pass, 20) << "the game did not end to start again";
    const json fresh = json::parse(ReadFile(save));
    EXPECT_EQ(fresh["wallet"], 0);
    EXPECT_EQ(fresh["playTime"], 0.0);
    for (const json& zone : fresh["zones"]) EXPECT_FALSE(zone["built"].get<bool>()) << zone["path"];
    EXPECT_FLOAT_EQ(fresh["settings"]["effectsVolume"].get<float>(), 0.3f);
    // Nothing moved aside: the old farm was replaced, as asked.
    for (const auto& e : std::filesystem::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find(".bad-"), std::string::npos) << e.path();
}

TEST_F(FarmInWindowTest, AReplayLeavesThePlayersFarmAloneAndEndsAtNewFarm) {
    // The player's own farm, where a window run keeps it by default.
    const std::string data = dir + "data/";
    std::filesystem::create_directories(data + "orchard-rush");
    const std::string own = data + "orchard-rush/save.json";
    MakeSave();
    std::filesystem::copy_file(save, own);
    const std::string kept = ReadFile(own);
    // A recording that opens the panel and confirms "New farm" (the panel holds the game's clock, so
    // the three presses come at one game time): started again, it would press them again.
    const std::string timeline = dir + "new_farm.json";
    std::ofstream(timeline) << R"({"events": [
        {"t": 0.2, "press": "MainUI/Pause/Gear"},
        {"t": 0.2, "press": "MainUI/Pause/Menu/Settings/NewFarm"},
        {"t": 0.2, "press": "MainUI/Pause/Menu/Confirm/Yes"}]})";
    Outcome run = Run("--input " + timeline + " --window 270x480 --mute", "XDG_DATA_HOME=" + data + " timeout 60");
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("the replay ends at \"New farm\""), std::string::npos) << run.out;
    EXPECT_EQ(ReadFile(own), kept) << "the replay wrote over the player's farm";
}

}  // namespace
}  // namespace orchard::test
