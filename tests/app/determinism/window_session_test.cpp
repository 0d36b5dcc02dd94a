// A session played in a real window (under a virtual display) by a finger, the
// mouse and the keys, recorded with --record, replays headless in another
// process to the very same state hash, frame for frame. The window's frames
// last as long as the display took; the recording carries their durations
// and the window's size, so the replay steps exactly as the window did.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/window_mode.h"
#include "platform/replay/input_timeline.h"

namespace orchard::test {
namespace {

std::string Temp(const std::string& _name) { return ::testing::TempDir() + "window_session_" + _name; }

uint32_t GameWindowId() {
    SDL_Window* w = SDL_GL_GetCurrentWindow();
    return w ? SDL_GetWindowID(w) : 0;
}

void Mouse(Uint32 _type, int _x, int _y) {
    SDL_Event e{};
    e.type = _type;
    if (_type == SDL_MOUSEMOTION) {
        e.motion.windowID = GameWindowId();
        e.motion.x = _x;
        e.motion.y = _y;
        e.motion.state = SDL_BUTTON_LMASK;
    } else {
        e.button.windowID = GameWindowId();
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = _type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = _x;
        e.button.y = _y;
    }
    SDL_PushEvent(&e);
}

void Finger(Uint32 _type, float _x, float _y) {
    SDL_Event e{};
    e.type = _type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = 7;
    e.tfinger.x = _x;
    e.tfinger.y = _y;
    e.tfinger.pressure = 1.0f;
    e.tfinger.windowID = GameWindowId();
    SDL_PushEvent(&e);
}

void Key(Uint32 _type, SDL_Keycode _key) {
    SDL_Event e{};
    e.type = _type;
    e.key.windowID = GameWindowId();
    e.key.state = _type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = _key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(_key);
    SDL_PushEvent(&e);
}

void WindowEvent(Uint8 _what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = GameWindowId();
    e.window.event = _what;
    SDL_PushEvent(&e);
}

// What the player does, by frame: drags the mouse up and right from the lower
// middle of the window, lets go, holds D, then drags a finger to the left.
bool Play(uint64_t _frame) {
    const int x0 = 270, y0 = 720;
    if (_frame == 20) Mouse(SDL_MOUSEBUTTONDOWN, x0, y0);
    if (_frame > 20 && _frame <= 60) Mouse(SDL_MOUSEMOTION, x0 + int(_frame - 20) * 2, y0 - int(_frame - 20) * 2);
    if (_frame == 110) Mouse(SDL_MOUSEBUTTONUP, x0 + 80, y0 - 80);
    if (_frame == 130) Key(SDL_KEYDOWN, SDLK_d);
    if (_frame == 180) Key(SDL_KEYUP, SDLK_d);
    if (_frame == 200) Finger(SDL_FINGERDOWN, 0.5f, 0.75f);
    if (_frame > 200 && _frame <= 230) Finger(SDL_FINGERMOTION, 0.5f - float(_frame - 200) * 0.005f, 0.75f);
    if (_frame == 270) Finger(SDL_FINGERUP, 0.35f, 0.75f);
    return _frame < 300;
}

std::vector<std::string> HashLines(const std::string& _path) {
    std::vector<std::string> lines;
    std::ifstream in(_path);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') lines.push_back(line);
    return lines;
}

// Replays the --record file _record headless with _seed to the game time of
// the window's last hash line, and checks every frame's hash against _live's.
void ExpectReplayMatches(const std::vector<std::string>& _live, const std::string& _record, uint64_t _seed,
                         const std::string& _replay, const std::string& _out) {
    ASSERT_FALSE(_live.empty());
    std::string lastTime;
    {
        std::istringstream line(_live.back());
        std::string frame;
        line >> frame >> lastTime;
    }
    const char* bin = std::getenv("ORCHARD_BIN");
    const std::string command = std::string(bin ? bin : "build/bin/orchard") + " --headless --seed " + std::to_string(_seed) +
                                " --seconds " + lastTime + " --input " + _record + " --hash-log " + _replay + " > " + _out + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::vector<std::string> b = HashLines(_replay);
    ASSERT_EQ(b.size(), _live.size());
    size_t same = 0;
    while (same < _live.size() && _live[same] == b[same]) ++same;
    EXPECT_EQ(same, _live.size()) << "the replay parted from the window at\n  " << _live[same] << "\n  " << b[same];
}

TEST(WindowSessionTest, ATouchMouseAndKeySessionInAWindowReplaysHeadlessToTheSameState) {
    const std::string record = Temp("record.json"), live = Temp("live.txt"), replay = Temp("replay.txt");
    AppOptions o;
    o.mode = RunMode::WINDOW;
    o.seed = 8;
    o.noSave = true;  // from the scene's start, as the replay
    o.windowWidth = 540;
    o.windowHeight = 960;
    o.recordPath = record;
    o.hashLogPath = live;
    ASSERT_EQ(RunWindowed(o, Play), 0) << "the window session failed (is there a display?)";

    std::vector<SceneFault> faults;
    std::optional<InputTimeline> timeline = InputTimeline::Load(record, faults);
    ASSERT_TRUE(timeline) << (faults.empty() ? "" : faults[0].Text());
    const std::vector<std::string> a = HashLines(live);
    ASSERT_GE(a.size(), 290u);
    EXPECT_EQ(timeline->RecordedFrames(), a.size() - 1) << "every frame's duration is in the recording";
    size_t sticks = 0, screens = 0;
    for (const TimelineEvent& e : timeline->Events()) {
        sticks += e.joystick.has_value();
        screens += e.screen.has_value();
    }
    EXPECT_GT(sticks, 20u) << "the drags and the key moved the joystick";
    EXPECT_EQ(screens, 1u) << "the window's size, once";
    // The frames were measured, not fixed: replaying at a fixed --dt would not do.
    std::set<float> durations;
    for (uint64_t k = 0; k < timeline->RecordedFrames(); ++k) durations.insert(*timeline->FrameDuration(k));
    EXPECT_GT(durations.size(), 1u);

    // The replay runs to the game time that the window reached.
    ExpectReplayMatches(a, record, 8, replay, Temp("out.txt"));
    EXPECT_NE(a[100].substr(a[100].rfind(' ')), a[250].substr(a[250].rfind(' '))) << "the game changed meanwhile";
}

// Escape opens the pause panel: the window goes on drawing and its buttons
// work (a tap turns the effects down, M switches the sound off), but no
// frame is played until Escape resumes. Leaving the window and coming back
// (between two frames, as a hidden page does) finds it open again. The
// recording notes the panel's presses, so the session replays headless to
// the very same state.
TEST(WindowSessionTest, APausedSessionPlaysNoFramesAndReplaysToTheSameState) {
    const std::string record = Temp("pause-record.json"), live = Temp("pause-live.txt"), replay = Temp("pause-replay.txt");
    AppOptions o;
    o.mode = RunMode::WINDOW;
    o.seed = 3;
    o.windowWidth = 540;
    o.windowHeight = 960;
    o.recordPath = record;
    o.hashLogPath = live;
    // A farm that a window run keeps goes to a folder of this run's own, so none is resumed here.
    struct DataHome {
        std::optional<std::string> before;
        DataHome() {
            if (const char* v = std::getenv("XDG_DATA_HOME")) before = v;
            setenv("XDG_DATA_HOME", Temp("pause-data-" + std::to_string(getpid())).c_str(), 1);
        }
        ~DataHome() {
            if (before) {
                setenv("XDG_DATA_HOME", before->c_str(), 1);
            } else {
                unsetenv("XDG_DATA_HOME");
            }
        }
    } dataHome;
    int pass = 0;
    std::vector<uint64_t> held, away;  // the frames stepped so far, at each pass while the panel is open
    uint64_t last = 0;
    auto play = [&](uint64_t _frame) {
        ++pass;
        if (pass == 20) Key(SDL_KEYDOWN, SDLK_d);  // steering when the pause comes
        if (pass == 30) Key(SDL_KEYDOWN, SDLK_ESCAPE);
        if (pass > 31 && pass < 60) held.push_back(_frame);
        // The effects row's "-" (canvas (-65, -60) at half a pixel a unit).
        if (pass == 40) Mouse(SDL_MOUSEBUTTONDOWN, 237, 510);
        if (pass == 41) Mouse(SDL_MOUSEBUTTONUP, 237, 510);
        if (pass == 45) Key(SDL_KEYDOWN, SDLK_m);
        if (pass == 60) Key(SDL_KEYDOWN, SDLK_ESCAPE);
        if (pass == 70) Key(SDL_KEYUP, SDLK_d);
        if (pass == 75) {
            WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
            WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
        }
        if (pass > 75 && pass < 85) away.push_back(_frame);
        if (pass == 85) Key(SDL_KEYDOWN, SDLK_ESCAPE);
        last = _frame;
        return _frame < 90 && pass < 1000;  // a game held for good fails below instead of hanging
    };
    ASSERT_EQ(RunWindowed(o, play), 0) << "the window session failed (is there a display?)";
    ASSERT_FALSE(held.empty());
    EXPECT_EQ(held.front(), held.back()) << "frames were played while the panel was open";
    ASSERT_FALSE(away.empty());
    EXPECT_EQ(away.front(), away.back()) << "coming back to the window did not find the game paused";
    EXPECT_GE(last, 90u) << "Escape resumed the game";

    std::vector<SceneFault> faults;
    std::optional<InputTimeline> timeline = InputTimeline::Load(record, faults);
    ASSERT_TRUE(timeline) << (faults.empty() ? "" : faults[0].Text());
    std::vector<std::string> presses;
    for (const TimelineEvent& e : timeline->Events())
        if (!e.press.empty()) presses.push_back(e.press);
    const std::string card = "MainUI/Pause/Menu/Settings/";
    EXPECT_EQ(presses, (std::vector<std::string>{"MainUI/Pause/Gear", card + "EffectsVolume/Down", card + "Sound", card + "Resume",
                                                 "MainUI/Pause/Gear", card + "Resume"}));

    const std::vector<std::string> a = HashLines(live);
    ASSERT_EQ(a.size(), last + 1);
    ExpectReplayMatches(a, record, 3, replay, Temp("pause-out.txt"));
}

// An autopilot game in the window that breaks a rule of the economy (a cash
// object the scene places by hand lies on no stall's pile) ends with status 1.
TEST(WindowSessionTest, ABrokenInvariantFailsTheWindowRun) {
    const char* source = std::getenv("ORCHARD_SOURCE_DIR");
    ASSERT_NE(source, nullptr) << "ORCHARD_SOURCE_DIR is not set (run through ctest)";
    std::ifstream in(std::string(source) + "/assets/scenes/farm.json");
    std::stringstream text;
    text << in.rdbuf();
    std::string scene = text.str();
    const size_t objects = scene.find("\"objects\": [");
    ASSERT_NE(objects, std::string::npos);
    scene.insert(objects + 12, "\n{\"name\": \"StrayCash\", \"position\": [0, -40, 0], \"components\": [{\"type\": \"CoinScript\"}]},");
    const std::string file = ::testing::TempDir() + "orchard_stray_cash_" + std::to_string(getpid()) + ".json";
    std::ofstream(file) << scene;
    AppOptions o;
    o.scenePath = file;
    o.autopilot = true;
    o.noSave = true;  // a scene of this test's own: no save of it is wanted
    o.windowWidth = 270;
    o.windowHeight = 480;
    EXPECT_EQ(RunWindowed(o, [](uint64_t _frame) { return _frame < 10; }), 1);
    std::remove(file.c_str());
}

// --skip plays the autopilot's game ahead before the window shows it, the
// same game as a headless run of that length.
TEST(WindowSessionTest, SkippingAheadPlaysTheHeadlessGame) {
    const std::string live = Temp("skip-live.txt"), headless = Temp("skip-headless.txt");
    AppOptions o;
    o.autopilot = true;
    o.noSave = true;  // from the scene's start, as the headless run
    o.skipSeconds = 60.0;
    o.windowWidth = 270;
    o.windowHeight = 480;
    o.hashLogPath = live;
    uint64_t firstShown = 0;
    ASSERT_EQ(RunWindowed(o, [&](uint64_t _frame) {
        if (firstShown == 0) firstShown = _frame;
        return false;
    }), 0);
    EXPECT_EQ(firstShown, 3600u) << "a minute of frames before the first one shown";
    const char* bin = std::getenv("ORCHARD_BIN");
    const std::string command = std::string(bin ? bin : "build/bin/orchard") +
                                " --headless --autopilot --seconds 60 --hash-log " + headless + " > " + Temp("skip-out.txt") + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::vector<std::string> a = HashLines(live), b = HashLines(headless);
    ASSERT_GE(a.size(), 3601u);
    ASSERT_GE(b.size(), 3601u);
    EXPECT_EQ(a[3600], b[3600]);
}

}  // namespace
}  // namespace orchard::test
