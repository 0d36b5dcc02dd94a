/*
 * Turns the program's arguments into a checked AppOptions, or into an exit code with a message on
 * the error stream. CLI11 splits the arguments: paths land straight in the options, while numbers
 * and lists arrive as text and are converted by helpers that throw BadValue. ParseCommandLine
 * settles the run mode early, because later checks ask whether an option suits that mode, and
 * compares all the named files with each other last, once the set of paths is complete. Mode
 * conflicts, bad values and unusable files share one catch block and so leave with the same exit
 * code, 2.
 */
#include "app/command_line.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/data/file_identity.h"

namespace orchard {

namespace {

// Inclusive upper limit for --seconds, --skip and the --dump-at times. Some messages spell the
// figure out as text, so they have to change with it.
constexpr double kMaxSeconds = 1.0e6;  // about eleven days of game time

// Carries a finished message from a failed check to the catch block at the end of
// ParseCommandLine. It owns the text, which is put together from temporaries.
class BadValue : public std::exception {
public:
    explicit BadValue(std::string _message) : message(std::move(_message)) {}
    const char* what() const noexcept override { return message.c_str(); }

private:
    std::string message;
};

// A number that the whole text spells, else nothing.
std::optional<double> ToNumber(const std::string& _text) {
    // strtod skips leading white space by itself, so " 5" would pass unless it is refused here.
    // The cast keeps isspace defined for negative char values.
    if (_text.empty() || std::isspace(static_cast<unsigned char>(_text[0]))) return std::nullopt;
    char* end = nullptr;
    // strtod reports a result out of range through errno and does not clear it on success, so an
    // old value must go first.
    errno = 0;
    double v = std::strtod(_text.c_str(), &end);
    // Refuses text left over ("10s" stops at the s), a magnitude that does not fit ("1e999"), and
    // the words inf and nan, which strtod accepts as numbers.
    if (end != _text.c_str() + _text.size() || errno == ERANGE || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Shared by the options that take game time; _expected completes the message, so each caller
// describes its own format. Zero is allowed.
double Seconds(const std::string& _option, const std::string& _text, std::string_view _expected) {
    std::optional<double> v = ToNumber(_text);
    if (!v || *v < 0 || *v > kMaxSeconds)
        throw BadValue(_option + " \"" + _text + "\" is not valid (expected " + std::string(_expected) + ")");
    return *v;
}

uint64_t Seed(const std::string& _text) {
    // Testing for digits first keeps out a sign, which strtoull would accept: it turns "-1" into
    // the largest 64-bit value. The largest seed has 20 digits, hence the length limit.
    bool digits = !_text.empty() && _text.size() <= 20 &&
                  std::all_of(_text.begin(), _text.end(), [](char _c) { return _c >= '0' && _c <= '9'; });
    errno = 0;
    unsigned long long v = digits ? std::strtoull(_text.c_str(), nullptr, 10) : 0;
    // Twenty digits can still be too many, as in 99999999999999999999. strtoull then returns its
    // maximum, and only errno tells that apart from a real value.
    if (!digits || errno == ERANGE)
        throw BadValue("--seed \"" + _text + "\" is not valid (expected a whole number from 0 to 18446744073709551615)");
    return v;
}

// Splits at the first x: "540x960" gives 540 and 960, while "540x960x2" leaves "960x2" as the
// height, which fails the digit test. The width is stored before the height is looked at, so after
// a throw _o may hold one new side.
void WindowSize(const std::string& _text, AppOptions& _o) {
    size_t x = _text.find('x');
    // Reads one side into _out and tells whether it is in range. At most five digits reach stoi,
    // so it cannot overflow.
    auto part = [&](std::string_view _s, int& _out) {
        if (_s.empty() || _s.size() > 5 || !std::all_of(_s.begin(), _s.end(), [](char _c) { return _c >= '0' && _c <= '9'; }))
            return false;
        _out = std::stoi(std::string(_s));
        return _out >= kWindowSizeMin && _out <= kWindowSizeMax;
    };
    if (x == std::string::npos || !part(std::string_view(_text).substr(0, x), _o.windowWidth) ||
        !part(std::string_view(_text).substr(x + 1), _o.windowHeight))
        throw BadValue("--window \"" + _text + "\" is not valid (expected WIDTHxHEIGHT in pixels, each " +
                       std::to_string(kWindowSizeMin) + " to " + std::to_string(kWindowSizeMax) + ", such as 540x960)");
}

// Opens the file and lets it close again, so that a wrong path is reported before the run starts.
void Readable(const std::string& _option, const std::string& _path) {
    std::error_code ec;
    // On some platforms a directory opens like a file and fails at the first read, so it is ruled
    // out separately. With the error code, a failing query counts as "no directory" instead of
    // throwing.
    if (std::filesystem::is_directory(_path, ec)) throw BadValue(_option + ": cannot read " + _path + ": it is a directory");
    std::ifstream in(_path, std::ios::binary);
    if (!in) throw BadValue(_option + ": cannot read " + _path + ": " + std::strerror(errno));
}

// Text that is not one to five digits becomes 0, which the range test refuses with the same
// message as a number out of range. This relies on kIconSizeMin being above 0.
int IconSize(const std::string& _text) {
    bool digits = !_text.empty() && _text.size() <= 5 &&
                  std::all_of(_text.begin(), _text.end(), [](char _c) { return _c >= '0' && _c <= '9'; });
    int v = digits ? std::stoi(_text) : 0;
    if (v < kIconSizeMin || v > kIconSizeMax)
        throw BadValue("--icon-size \"" + _text + "\" is not valid (expected a whole number of pixels from " +
                       std::to_string(kIconSizeMin) + " to " + std::to_string(kIconSizeMax) + ", such as 192 or 512)");
    return v;
}

// An output file must go into a folder that exists.
void Writable(const std::string& _option, const std::string& _path) {
    // Judges the path by its form and its folder without opening it, so this check neither creates
    // a file nor empties one when the command line is refused later.
    std::filesystem::path p(_path);
    std::filesystem::path folder = p.parent_path();
    std::error_code ec;
    // A path such as "out/" has no file name, and an existing directory cannot be written as a
    // file. A bare name such as "state.json" has an empty parent path, means the current folder
    // and skips the folder test.
    if (p.filename().empty() || std::filesystem::is_directory(p, ec))
        throw BadValue(_option + ": cannot write " + _path + ": expected a file name");
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec))
        throw BadValue(_option + ": cannot write " + _path + ": the folder " + folder.string() + " does not exist");
}

// Edits (insertions, deletions, changes, swaps of neighbours) that turn _a into _b.
size_t EditDistance(std::string_view _a, std::string_view _b) {
    // d[i][j] is the distance between the first i characters of _a and the first j of _b. Against
    // an empty prefix the distance is the length of the other text.
    std::vector<std::vector<size_t>> d(_a.size() + 1, std::vector<size_t>(_b.size() + 1));
    for (size_t i = 0; i <= _a.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= _b.size(); ++j) d[0][j] = j;
    for (size_t i = 1; i <= _a.size(); ++i)
        for (size_t j = 1; j <= _b.size(); ++j) {
            // The cheapest of dropping a character of _a, adding one of _b, or pairing the two,
            // which costs 1 when they differ.
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (_a[i - 1] != _b[j - 1])});
            // Neighbours that changed places count as one edit: "--windwo" is 1 away from
            // "--window", where two changes would cost 2.
            if (i > 1 && j > 1 && _a[i - 1] == _b[j - 2] && _a[i - 2] == _b[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[_a.size()][_b.size()];
}

// "unknown option --windwo (did you mean --window?)", or "unexpected argument x".
std::string Unexpected(const CLI::App& _app, const std::string& _argument) {
    if (_argument.rfind("-", 0) != 0) return "unexpected argument \"" + _argument + "\" (expected options only)";
    // Of "--sed=5" only "--sed" is compared, or the value would add to the distance. Without an =
    // the whole argument is kept.
    std::string name = _argument.substr(0, _argument.find('='));
    std::string best;
    size_t bestDistance = std::string::npos;
    for (const CLI::Option* o : _app.get_options())
        for (const std::string& n : o->get_lnames()) {
            std::string option = "--" + n;
            // Plain distance serves shortened names badly: "--head" is 4 edits from --headless but
            // 2 from --seed. The adjustment that follows lowers the 4 to 1. It asks for four
            // characters because every long option starts with the same two dashes.
            size_t d = EditDistance(name, option);
            // A name cut short also counts as near ("--head" for "--headless").
            if (option.rfind(name, 0) == 0 && name.size() >= 4) d = std::min<size_t>(d, 1);
            if (d < bestDistance) {
                bestDistance = d;
                best = option;
            }
        }
    std::string message = "unknown option " + name;
    // The tolerance grows with the name: up to 8 characters it is 2, while a name of 12 may be 4
    // edits away. Beyond that nothing is suggested.
    if (!best.empty() && bestDistance <= std::max<size_t>(2, name.size() / 3)) message += " (did you mean " + best + "?)";
    return message;
}

// One file given to the program: for an input, what reads it; for an output, what writes it.
struct NamedFile {
    std::string option;
    std::string path;
};

// No output may be an input (writing it would spoil what is still to be
// read) or another output (one would overwrite the other), whatever the spelling.
void DistinctFiles(const std::vector<NamedFile>& _inputs, const std::vector<NamedFile>& _outputs) {
    // Identities are compared instead of path texts, so that two spellings of one file are found.
    // They are taken once, ahead of the repeated comparisons.
    std::vector<FileIdentity> inputs, outputs;
    for (const NamedFile& f : _inputs) inputs.push_back(FileIdentity::Of(f.path));
    for (const NamedFile& f : _outputs) outputs.push_back(FileIdentity::Of(f.path));
    for (size_t o = 0; o < _outputs.size(); ++o) {
        // A device or a pipe (/dev/null, a terminal) takes any number of outputs and spoils no input.
        if (outputs[o].IsStream()) continue;
        const NamedFile& out = _outputs[o];
        for (size_t i = 0; i < _inputs.size(); ++i)
            if (outputs[o] == inputs[i])
                throw BadValue(out.option + " " + out.path + " is the " + _inputs[i].option + " file" +
                               (out.path == _inputs[i].path ? "" : " " + _inputs[i].path) +
                               " (expected another file: writing it would destroy what is read)");
        // Looking back at earlier outputs alone covers each pair once and names the two in list
        // order.
        for (size_t p = 0; p < o; ++p)
            if (outputs[o] == outputs[p])
                throw BadValue(_outputs[p].option + " " + _outputs[p].path + " and " + out.option + " " + out.path +
                               " name one file (expected a file each)");
    }
}

}  // namespace

// Fields whose options are not given keep what the caller put in, so _options has to arrive with
// its defaults. Paths and some flags are written during parsing, before any check, so after an
// exit code the contents are not fit for a run.
std::optional<int> ParseCommandLine(int _argc, const char* const* _argv, AppOptions& _options, std::ostream& _out,
                                    std::ostream& _err) {
    CLI::App app{"Orchard Rush: drive the harvester, cut fruit, run the machines and the stalls, grow the farm.", "orchard"};
    app.footer(
        "\nWith no options the game plays in a window.\n"
        "Controls in the window:\n"
        "  drag with the mouse or a finger  steer (the on-screen joystick)\n"
        "  W A S D or the arrow keys       steer\n"
        "  game pad left stick             steer\n"
        "  click or tap a panel button     buy\n"
        "  F3                              frame statistics on and off\n"
        "  M                               sound on and off\n"
        "  F11                             full screen on and off\n"
        "  close the window                quit (Ctrl+C in the terminal too; the --record file is written)\n"
        "Examples:\n"
        "  orchard --headless --seconds 10 --seed 1\n"
        "  orchard --headless --seconds 30 --input walk.json --dump-state state.json --dump-at 0,10,30\n"
        "  orchard --headless --autopilot --seconds 600 --record play.json\n"
        "  orchard --headless --autopilot --seconds 600 --analytics levels.jsonl --haptics-log pulses.jsonl\n"
        "  orchard --record play.json   (then: orchard --headless --seconds 60 --input play.json)\n"
        "  orchard --headless --autopilot --seconds 1800 --report economy.html --report-json economy.json\n"
        "  orchard --validate-scene assets/scenes/farm.json\n"
        "  orchard --write-icon icon-192.png --icon-size 192");

    // Unknown arguments and repeated options are told apart below, by name.
    app.allow_extras();
    // Applies to options added after this line, so it must precede the add_option calls. It lets a
    // repeated option through parsing, where CLI11 would otherwise refuse it in its own words, and
    // the count check below reports it.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    // Taken as text so that the range checks and messages of this file apply instead of CLI11's
    // conversion. Empty means not given.
    std::string seed, seconds, dt, skip, dumpAt, window, iconSize;
    bool headless = false;
    app.add_option("--scene", _options.scenePath, "Scene file to play instead of the built-in farm.json")->type_name("FILE");
    app.add_option("--seed", seed, "Seed of the game's random numbers (default 1)")->type_name("N");
    app.add_flag("--headless", headless, "Run without a window at a fixed frame duration, as fast as possible, then print a summary");
    app.add_option("--seconds", seconds, "Game time to run, seconds (headless and screenshot runs)")->type_name("S");
    app.add_option("--dt", dt, "Frame duration of a headless run, seconds, 0.001 to 1 (default 1/60)")->type_name("D");
    app.add_option("--skip", skip,
                   "Window runs: play this much game time at once, in frames of 1/60 s, before the first frame is shown "
                   "(with --autopilot: a later farm to look at)")
        ->type_name("S");
    app.add_option("--input", _options.inputPath, "Scripted input timeline (JSON events of joystick directions and button presses)")->type_name("FILE");
    app.add_option("--dump-state", _options.dumpPath, "Write JSON snapshots of every object and field at the --dump-at times")->type_name("FILE");
    app.add_option("--dump-at", dumpAt, "Game times of the snapshots, seconds, comma-separated")->type_name("T1,T2,...");
    app.add_option("--analytics", _options.analyticsPath, "Write the analytics events to this file")->type_name("FILE");
    app.add_option("--haptics-log", _options.hapticsLogPath,
                   "Write every haptic pulse the game plays (game time, frame, kind) to this file, one JSON object a line")
        ->type_name("FILE");
    app.add_option("--validate-scene", _options.validatePath, "Check a scene file, report every fault, exit 0 when it is sound")->type_name("FILE");
    app.add_option("--window", window, "Window or --screenshot size in pixels, each 16 to 8192 (default 540x960)")->type_name("WxH");
    app.add_flag("--fullscreen", _options.fullscreen, "Play full screen");
    app.add_option("--screenshot", _options.screenshotPath, "Render the scene after --seconds into a PNG picture and exit")->type_name("FILE");
    app.add_flag("--autopilot", _options.autopilot, "Let the autopilot play: it steers the joystick and presses the panel buttons");
    // Two names for one option, so giving both on a command line counts as a repeat.
    app.add_option("--record,--record-input", _options.recordPath,
                   "Write what steered the session (joystick, button presses, screen size, frame durations) "
                   "as an input timeline for --input")
        ->type_name("FILE");
    app.add_option("--hash-log", _options.hashLogPath,
                   "Write the state hash of every frame (frame, game time, hash), to compare runs")
        ->type_name("FILE");
    app.add_option("--report", _options.reportPath,
                   "Write the economy of a --headless --autopilot run as an HTML page: milestones, totals, plots")
        ->type_name("FILE");
    app.add_option("--report-json", _options.reportJsonPath,
                   "Write the figures of the economy report as JSON (with --headless --autopilot)")
        ->type_name("FILE");
    app.add_option("--audio-out", _options.audioOutPath,
                   "Write the mixed sound of the run as a 48 kHz 16-bit stereo WAV, in step with game time (headless too)")
        ->type_name("FILE");
    app.add_option("--sounds", _options.soundsPath, "Sound file to use instead of the built-in sounds.json")->type_name("FILE");
    app.add_flag("--mute", _options.muted, "Start with the sound off (M turns it on and off in a window)");
    bool noMusic = false;
    app.add_flag("--no-music", noMusic, "Leave the music loop out");
    app.add_option("--sound-solo", _options.soloEffect, "Play only this sound effect (to hear or test it alone)")->type_name("NAME");
    app.add_option("--save", _options.savePath,
                   "Resume the farm saved in this file and keep it there (window runs keep one per scene in the "
                   "player's data folder by default; headless runs and replays only with --save; a --screenshot shows it and "
                   "leaves it as it was)")
        ->type_name("FILE");
    app.add_flag("--no-save", _options.noSave, "Play a window run from the scene's start without resuming or keeping a save");
    // Both pointers are kept so that the icon branch can tell its own options from the rest. They
    // belong to app.
    CLI::Option* writeIcon =
        app.add_option("--write-icon", _options.iconPath, "Paint the app icon into a PNG picture and exit (needs no display)")
            ->type_name("FILE");
    CLI::Option* iconSizeOption =
        app.add_option("--icon-size", iconSize, "Side of the --write-icon picture in pixels, 16 to 1024 (default 512)")
            ->type_name("N");

    try {
        app.parse(_argc, _argv);
    } catch (const CLI::CallForHelp& _e) {
        // CallForHelp derives from ParseError, so its handler has to come first. app.exit prints
        // the help to _out and returns 0.
        return app.exit(_e, _out, _err);
    } catch (const CLI::ParseError& _e) {
        // Every other mistake of use: a value missing, a flag given a value.
        _err << "orchard: " << _e.what() << "\n" << "Run with --help for more information.\n";
        return 2;
    }

    try {
        // Comes before the other checks: a mistyped option also looks like a missing one, and a
        // complaint about that would hide the real mistake.
        if (!app.remaining().empty()) throw BadValue(Unexpected(app, app.remaining().front()));
        for (const CLI::Option* o : app.get_options())
            if (o->count() > 1) {
                // Names the aliases too, since the repeat may consist of two names: "--record (or
                // --record-input) is given 2 times".
                std::string name = "--" + o->get_lnames().front();
                for (size_t i = 1; i < o->get_lnames().size(); ++i) name += " (or --" + o->get_lnames()[i] + ")";
                throw BadValue(name + " is given " + std::to_string(o->count()) + " times (expected it once)");
            }
        bool validate = !_options.validatePath.empty();
        bool screenshot = !_options.screenshotPath.empty();
        bool icon = !_options.iconPath.empty();
        // Each flag counts as 0 or 1, so a sum above 1 is a conflict and a sum of 0 means a window
        // run.
        int modes = int(headless) + int(validate) + int(screenshot) + int(icon);
        if (modes > 1) throw BadValue("choose one of --headless, --validate-scene, --screenshot and --write-icon");
        _options.mode = headless     ? RunMode::HEADLESS
                        : validate   ? RunMode::VALIDATE
                        : screenshot ? RunMode::SCREENSHOT
                        : icon       ? RunMode::ICON
                                     : RunMode::WINDOW;
        if (!iconSize.empty() && !icon) throw BadValue("--icon-size applies to --write-icon");
        if (icon) {
            // The icon needs no scene, game time or window: anything else is a mistake worth naming.
            for (const CLI::Option* o : app.get_options())
                if (o->count() > 0 && o != writeIcon && o != iconSizeOption)
                    throw BadValue("--write-icon FILE takes no " + o->get_name() + " (only --icon-size N)");
            if (!iconSize.empty()) _options.iconSize = IconSize(iconSize);
            Writable("--write-icon", _options.iconPath);
            return std::nullopt;
        }
        bool timed = headless || screenshot;
        _options.music = !noMusic;
        if (!_options.audioOutPath.empty()) {
            if (validate || screenshot) throw BadValue("--audio-out applies to window and --headless runs");
            Writable("--audio-out", _options.audioOutPath);
        }
        if (!_options.soundsPath.empty()) Readable("--sounds", _options.soundsPath);

        if (!seed.empty()) _options.seed = Seed(seed);
        if (!seconds.empty()) {
            if (!timed) throw BadValue("--seconds applies to --headless and --screenshot runs");
            _options.seconds = Seconds("--seconds", seconds, "seconds of game time from 0 to 1000000");
            _options.secondsGiven = true;
        }
        // Has to follow the handling of --seconds. An autopilot run without it is marked to go on
        // until everything is bought, with kWholeGameLimit as its length, and the --dump-at check
        // below measures against that figure.
        if (headless && !_options.secondsGiven) {
            if (!_options.autopilot)
                throw BadValue("--headless needs --seconds S: how much game time to run (or --autopilot, which plays until "
                               "everything is bought)");
            _options.untilBought = true;
            _options.seconds = kWholeGameLimit;
        }
        if (!skip.empty()) {
            if (headless || validate || screenshot) throw BadValue("--skip applies to window runs");
            _options.skipSeconds = Seconds("--skip", skip, "seconds of game time from 0 to 1000000");
        }
        if (!dt.empty()) {
            if (!headless) throw BadValue("--dt applies to --headless runs");
            // Below a millisecond a frame moves nothing a frame can show, and a run never ends.
            std::optional<double> v = ToNumber(dt);
            // Zero and long times are both out here, so the wider range of Seconds does not fit.
            if (!v || *v < 0.001 || *v > 1)
                throw BadValue("--dt \"" + dt + "\" is not valid (expected a frame duration in seconds from 0.001 to 1, such as 0.0166667)");
            _options.dt = static_cast<float>(*v);
        }
        if (!window.empty()) {
            if (headless || validate) throw BadValue("--window applies to window and --screenshot runs");
            WindowSize(window, _options);
        }
        if (_options.fullscreen && (headless || validate)) throw BadValue("--fullscreen applies to window runs");

        bool dumpState = !_options.dumpPath.empty();
        // True when exactly one of the two was given.
        if (dumpState != !dumpAt.empty()) throw BadValue("--dump-state FILE and --dump-at T1,T2,... go together");
        if (dumpState) {
            if (!headless) throw BadValue("--dump-state applies to --headless runs");
            size_t start = 0;
            // In "0,10,30" the items start at 0, 2 and 5, and the last finds no comma and ends the
            // loop. The test is <= so that a trailing comma still yields an item: for "0," start
            // becomes 2, the length, and Seconds refuses the empty text.
            while (start <= dumpAt.size()) {
                size_t comma = dumpAt.find(',', start);
                std::string item = dumpAt.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                double t = Seconds("--dump-at", item, "game times in seconds, 0 or more, separated by commas");
                // The small allowance keeps a time equal to the end of the run from failing over
                // rounding.
                if (t > _options.seconds + 1e-9)
                    throw BadValue("--dump-at " + item + " is after the end of the run (expected times up to --seconds " + seconds + ")");
                _options.dumpTimes.push_back(t);
                if (comma == std::string::npos) break;
                start = comma + 1;
            }
            // The times may be given in any order and are handed on ascending; a time given twice
            // stays twice.
            std::sort(_options.dumpTimes.begin(), _options.dumpTimes.end());
            Writable("--dump-state", _options.dumpPath);
        }
        if (validate && (!_options.scenePath.empty() || !_options.inputPath.empty() || !seed.empty()))
            throw BadValue("--validate-scene FILE takes no --scene, --input or --seed");
        if (_options.autopilot && validate) throw BadValue("--autopilot applies to window, --headless and --screenshot runs");
        if (_options.autopilot && !_options.inputPath.empty())
            throw BadValue("--autopilot and --input both steer the game; choose one");
        if (!_options.recordPath.empty()) {
            if (validate || screenshot) throw BadValue("--record applies to window and --headless runs");
            Writable("--record", _options.recordPath);
        }
        if (!_options.hashLogPath.empty()) {
            if (validate || screenshot) throw BadValue("--hash-log applies to window and --headless runs");
            Writable("--hash-log", _options.hashLogPath);
        }
        if (!_options.hapticsLogPath.empty()) {
            if (validate) throw BadValue("--haptics-log applies to window, --headless and --screenshot runs");
            Writable("--haptics-log", _options.hapticsLogPath);
        }
        // The pairs refer to the paths without copying them, and both reports pass the same tests.
        for (const auto& [option, path] : {std::pair<const char*, const std::string&>{"--report", _options.reportPath},
                                           {"--report-json", _options.reportJsonPath}}) {
            if (path.empty()) continue;
            if (!headless || !_options.autopilot)
                throw BadValue(std::string(option) + " FILE reports an autopilot run and needs --headless --autopilot");
            Writable(option, path);
        }
        if (!_options.savePath.empty() || _options.noSave) {
            if (validate) throw BadValue("--save and --no-save apply to window, --headless and --screenshot runs");
            if (_options.noSave && screenshot) throw BadValue("--no-save applies to window runs (a screenshot resumes a save only with --save)");
            if (!_options.savePath.empty() && _options.noSave) throw BadValue("--save FILE and --no-save contradict each other; choose one");
            if (_options.noSave && headless) throw BadValue("--no-save applies to window runs (a headless run keeps no save without --save)");
        }
        // Whether a file can be reached is asked after the rules on modes, so a path given in the
        // wrong mode is reported for the mode and not for a missing folder.
        if (!_options.savePath.empty()) Writable("--save", _options.savePath);
        if (!_options.scenePath.empty()) Readable("--scene", _options.scenePath);
        if (validate) Readable("--validate-scene", _options.validatePath);
        if (!_options.inputPath.empty()) Readable("--input", _options.inputPath);
        if (!_options.analyticsPath.empty()) Writable("--analytics", _options.analyticsPath);
        if (screenshot) Writable("--screenshot", _options.screenshotPath);

        // Empty paths are left out, as they name no file. A new option that names a file has to
        // join one of these lists to be covered. --write-icon is absent because its branch has
        // returned already.
        std::vector<NamedFile> inputs, outputs;
        for (const NamedFile& f : {NamedFile{"--scene", _options.scenePath}, NamedFile{"--input", _options.inputPath},
                                   NamedFile{"--validate-scene", _options.validatePath}, NamedFile{"--sounds", _options.soundsPath}})
            if (!f.path.empty()) inputs.push_back(f);
        for (const NamedFile& f : {NamedFile{"--dump-state", _options.dumpPath}, NamedFile{"--analytics", _options.analyticsPath},
                                   NamedFile{"--record", _options.recordPath}, NamedFile{"--hash-log", _options.hashLogPath},
                                   NamedFile{"--haptics-log", _options.hapticsLogPath},
                                   NamedFile{"--report", _options.reportPath}, NamedFile{"--report-json", _options.reportJsonPath},
                                   NamedFile{"--screenshot", _options.screenshotPath}, NamedFile{"--audio-out", _options.audioOutPath},
                                   NamedFile{"--save", _options.savePath}})
            if (!f.path.empty()) outputs.push_back(f);
        // Each input has passed Readable by now, so its identity is taken from a file that exists.
        DistinctFiles(inputs, outputs);
    } catch (const BadValue& _e) {
        _err << "orchard: " << _e.what() << "\n" << "Run with --help for more information.\n";
        return 2;
    }
    // No value tells the caller to go on with the options; a 0 would mean a finished program, as
    // after --help.
    return std::nullopt;
}

}  // namespace orchard
