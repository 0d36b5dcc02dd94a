#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orchard {

enum class RunMode {
    WINDOW,      // play in a window (the default)
    HEADLESS,    // --headless: fixed frame duration, as fast as possible, a summary line
    VALIDATE,    // --validate-scene FILE: report every fault of a scene file
    SCREENSHOT,  // --screenshot FILE: render a frame into a picture
    ICON,        // --write-icon FILE: paint the app icon into a picture, no window
};

// Game seconds a headless autopilot run without --seconds may take to buy everything.
inline constexpr double kWholeGameLimit = 4.0 * 3600.0;

// The side of the app icon that --write-icon paints, pixels.
inline constexpr int kIconSizeDefault = 512;
inline constexpr int kIconSizeMin = 16;
inline constexpr int kIconSizeMax = 1024;

// The side of a window or a --screenshot picture, pixels (--window WxH).
inline constexpr int kWindowSizeMin = 16;
inline constexpr int kWindowSizeMax = 8192;

// Everything the command line says; checked by ParseCommandLine.
struct AppOptions {
    RunMode mode = RunMode::WINDOW;
    std::string scenePath;            // --scene FILE; empty: the built-in scene
    uint64_t seed = 1;                // --seed N: seeds the scene's random source
    double seconds = 0.0;             // --seconds S: game time to run (headless, screenshot)
    bool secondsGiven = false;
    // --headless --autopilot without --seconds: play until everything is
    // bought, at most `seconds` (kWholeGameLimit) of game time.
    bool untilBought = false;
    float dt = 1.0f / 60.0f;          // --dt D: frame duration of a headless run, seconds
    double skipSeconds = 0.0;         // --skip S: game time a window run plays before its first frame
    std::string inputPath;            // --input FILE: scripted input timeline
    std::string dumpPath;             // --dump-state FILE
    std::vector<double> dumpTimes;    // --dump-at T1,T2,...: game times, ascending
    std::string analyticsPath;        // --analytics FILE: where analytics events go
    std::string hapticsLogPath;       // --haptics-log FILE: every haptic pulse with its game time
    std::string validatePath;         // --validate-scene FILE
    int windowWidth = 0;              // --window WxH, pixels; 0: the mode's default size
    int windowHeight = 0;
    bool fullscreen = false;          // --fullscreen
    std::string screenshotPath;       // --screenshot FILE
    bool autopilot = false;           // --autopilot: the autopilot plays (window, headless, screenshot)
    std::string recordPath;           // --record FILE (or --record-input): the session's input timeline
    std::string hashLogPath;          // --hash-log FILE: the state hash of every frame
    std::string reportPath;           // --report FILE: the economy of a headless autopilot run as an HTML page
    std::string reportJsonPath;       // --report-json FILE: the same figures as JSON
    std::string iconPath;             // --write-icon FILE: the app icon as a PNG picture
    int iconSize = kIconSizeDefault;  // --icon-size N: its side, pixels
    std::string audioOutPath;         // --audio-out FILE: the mixed sound as a 48 kHz 16-bit stereo WAV
    std::string soundsPath;           // --sounds FILE: sound file instead of the built-in sounds.json
    bool muted = false;               // --mute: start with the sound off (M toggles it in a window)
    bool music = true;                // --no-music turns the music loop off
    std::string soloEffect;           // --sound-solo NAME: play only this effect (to hear or test it alone)
    std::string savePath;             // --save FILE: the saved farm to resume and keep (window and headless runs)
    bool noSave = false;              // --no-save: a window run neither resumes nor keeps a saved farm
};

}  // namespace orchard
