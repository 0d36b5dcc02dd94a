/*
 * Checks both answers ParseCommandLine can give: a status to stop with and a message, or no status
 * and filled options. The tests reach the parser through one helper, which puts the program name
 * first and gathers the status, the options and both text streams into one result. Refused command
 * lines are rows of a table run by one parameterized test, while accepted ones and the help text
 * have tests of their own. Options start fresh in each call, so no test leaves state for the next.
 * Some cases look at real paths, so the scene file has to be reachable from the test's
 * environment.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace orchard::test {
namespace {

// Keeps everything by value, so a test can look at the result after the streams and the argument
// list of the call are gone.
struct Parsed {
    // Empty means the program should go on and run. A value is the exit status to stop with: 0
    // after --help, 2 after a mistake of use.
    std::optional<int> stop;
    AppOptions options;
    std::string out;
    std::string err;
};

// Takes the arguments by value because it adds the program name in front, where argv[0] belongs.
// Callers list only what a user would type after that name: Parse({"--help"}) reaches the parser
// with a count of 2.
Parsed Parse(std::vector<std::string> _args) {
    _args.insert(_args.begin(), "orchard");
    std::vector<const char*> argv;
    // The pointers refer to characters owned by _args. The insert has to come first, since it can
    // move the strings, and the loop needs a reference, since a copy would die at the end of each
    // pass and leave its pointer dangling.
    for (const std::string& a : _args) argv.push_back(a.c_str());
    Parsed p;
    std::ostringstream out, err;
    // The count is what bounds the array here: unlike the argv of main, it has no null pointer
    // after its last entry.
    p.stop = ParseCommandLine(static_cast<int>(argv.size()), argv.data(), p.options, out, err);
    p.out = out.str();
    p.err = err.str();
    return p;
}

// Falls back to the working directory when the variable is unset, giving
// ./assets/scenes/farm.json. The table of bad cases calls this while the program's globals are set
// up, before main, so the variable must be in the environment when the test binary starts.
std::string SceneFile() {
    const char* dir = std::getenv("ORCHARD_SOURCE_DIR");
    return std::string(dir ? dir : ".") + "/assets/scenes/farm.json";
}

// One command line that must be refused. The name becomes part of the GoogleTest name, so it has
// to be unique in the table and use only letters, digits and underscores.
struct BadCase {
    const char* name;
    std::vector<std::string> args;
    // A fragment looked for anywhere in the error text, not the whole text. A row can stop short
    // where the rest of the message does not matter to it.
    const char* message;
};

class BadCommandLineTest : public ::testing::TestWithParam<BadCase> {};

// Runs once for each row of kBad. A new rule of the parser is covered by adding a row, with no
// change here.
TEST_P(BadCommandLineTest, StopsWithAMessageAndANonZeroStatus) {
    const BadCase& c = GetParam();
    Parsed p = Parse(c.args);
    // This has to be an ASSERT: the next line dereferences the optional, which is undefined when
    // it is empty.
    ASSERT_TRUE(p.stop.has_value());
    EXPECT_EQ(*p.stop, 2) << "a mistake of use";
    EXPECT_NE(p.err.find(c.message), std::string::npos) << p.err;
}

// Many rows sit just outside a limit: 8193 against a largest side of 8192, 15 and 1025 against
// icon sizes 16 to 1024, 0.00099 against a shortest frame of 0.001. The value 1e-50 is above zero
// as a double but turns into 0 as a float, and 99999999999999999999 is more than 64 bits can hold.
// Rows on files need a host where /tmp is a folder and /nonexistent is not there. Where a message
// is expected in full, the wording is part of the test, so changing the parser's text means
// changing the row.
const BadCase kBad[] = {
    {"HeadlessWithoutSeconds", {"--headless"}, "--headless needs --seconds S"},
    {"NegativeSeconds", {"--headless", "--seconds", "-1"}, "--seconds \"-1\" is not valid (expected seconds of game time from 0 to 1000000)"},
    {"SecondsNotANumber", {"--headless", "--seconds", "ten"}, "--seconds \"ten\" is not valid"},
    {"SecondsHalfANumber", {"--headless", "--seconds", "10s"}, "--seconds \"10s\" is not valid"},
    {"SecondsInfinite", {"--headless", "--seconds", "inf"}, "--seconds \"inf\" is not valid"},
    {"SecondsWithoutHeadless", {"--seconds", "3"}, "--seconds applies to --headless and --screenshot runs"},
    {"DtZero", {"--headless", "--seconds", "1", "--dt", "0"}, "--dt \"0\" is not valid (expected a frame duration in seconds from 0.001 to 1"},
    {"DtThatIsZeroAsAFloat", {"--headless", "--seconds", "1", "--dt", "1e-50"}, "--dt \"1e-50\" is not valid (expected a frame duration in seconds from 0.001 to 1"},
    {"DtJustBelowAMillisecond", {"--headless", "--seconds", "1", "--dt", "0.00099"}, "--dt \"0.00099\" is not valid"},
    {"DtNegative", {"--headless", "--seconds", "1", "--dt", "-0.01"}, "--dt \"-0.01\" is not valid"},
    {"DtTooLong", {"--headless", "--seconds", "1", "--dt", "2"}, "--dt \"2\" is not valid"},
    {"DtNotANumber", {"--headless", "--seconds", "1", "--dt", "fast"}, "--dt \"fast\" is not valid"},
    {"DtWithoutHeadless", {"--dt", "0.02"}, "--dt applies to --headless runs"},
    {"SkipNegative", {"--skip", "-5"}, "--skip \"-5\" is not valid (expected seconds of game time from 0 to 1000000)"},
    {"SkipHeadless", {"--headless", "--seconds", "1", "--skip", "5"}, "--skip applies to window runs"},
    {"SkipScreenshot", {"--screenshot", "a.png", "--seconds", "1", "--skip", "5"}, "--skip applies to window runs"},
    {"SeedNegative", {"--headless", "--seconds", "1", "--seed", "-3"}, "--seed \"-3\" is not valid (expected a whole number from 0"},
    {"SeedNotANumber", {"--headless", "--seconds", "1", "--seed", "abc"}, "--seed \"abc\" is not valid"},
    {"SeedTooLarge", {"--headless", "--seconds", "1", "--seed", "99999999999999999999"}, "--seed \"99999999999999999999\" is not valid"},
    {"WindowWithoutHeight", {"--window", "540"}, "--window \"540\" is not valid (expected WIDTHxHEIGHT in pixels"},
    {"WindowWithoutWidth", {"--window", "x960"}, "--window \"x960\" is not valid"},
    {"WindowZero", {"--window", "0x960"}, "--window \"0x960\" is not valid"},
    {"WindowTooLarge", {"--window", "540x99999"}, "--window \"540x99999\" is not valid"},
    // One range for a window and a picture, checked before either is opened.
    {"WindowLargerThanAPicture", {"--window", "16384x16384"}, "--window \"16384x16384\" is not valid (expected WIDTHxHEIGHT in pixels, each 16 to 8192"},
    {"ScreenshotLargerThanAPicture", {"--screenshot", "s.png", "--seconds", "1", "--window", "8193x100"}, "--window \"8193x100\" is not valid"},
    {"WindowTooSmall", {"--window", "15x960"}, "--window \"15x960\" is not valid"},
    {"WindowThreeParts", {"--window", "540x960x2"}, "--window \"540x960x2\" is not valid"},
    {"WindowNegative", {"--window", "-540x960"}, "--window \"-540x960\" is not valid"},
    {"WindowWhenHeadless", {"--headless", "--seconds", "1", "--window", "540x960"}, "--window applies to window and --screenshot runs"},
    {"DumpStateWithoutTimes", {"--headless", "--seconds", "1", "--dump-state", "x.json"}, "--dump-state FILE and --dump-at T1,T2,... go together"},
    {"DumpTimesWithoutFile", {"--headless", "--seconds", "1", "--dump-at", "1"}, "go together"},
    {"DumpTimeAfterTheEnd", {"--headless", "--seconds", "2", "--dump-state", "x.json", "--dump-at", "1,3"},
     "--dump-at 3 is after the end of the run (expected times up to --seconds 2)"},
    {"DumpTimeEmpty", {"--headless", "--seconds", "2", "--dump-state", "x.json", "--dump-at", "1,,2"}, "--dump-at \"\" is not valid"},
    {"DumpTimeNegative", {"--headless", "--seconds", "2", "--dump-state", "x.json", "--dump-at", "-1"}, "--dump-at \"-1\" is not valid"},
    {"DumpIntoAMissingFolder", {"--headless", "--seconds", "2", "--dump-state", "/nonexistent/x.json", "--dump-at", "1"},
     "--dump-state: cannot write /nonexistent/x.json: the folder /nonexistent does not exist"},
    {"DumpWithoutHeadless", {"--dump-state", "x.json", "--dump-at", "0"}, "--dump-state applies to --headless runs"},
    {"MissingScene", {"--headless", "--seconds", "1", "--scene", "/nonexistent/farm.json"},
     "--scene: cannot read /nonexistent/farm.json: No such file or directory"},
    {"SceneIsAFolder", {"--headless", "--seconds", "1", "--scene", "/tmp"}, "--scene: cannot read /tmp: it is a directory"},
    {"MissingInput", {"--headless", "--seconds", "1", "--input", "/nonexistent/walk.json"}, "--input: cannot read /nonexistent/walk.json"},
    {"MissingSceneToValidate", {"--validate-scene", "/nonexistent/farm.json"}, "--validate-scene: cannot read /nonexistent/farm.json"},
    {"ValidateWithAScene", {"--validate-scene", "x.json", "--scene", "y.json"}, "--validate-scene FILE takes no --scene"},
    {"TwoModes", {"--headless", "--seconds", "1", "--validate-scene", "x.json"}, "choose one of --headless, --validate-scene, --screenshot and --write-icon"},
    {"AnalyticsIntoAMissingFolder", {"--headless", "--seconds", "1", "--analytics", "/nonexistent/a.jsonl"}, "--analytics: cannot write"},
    {"RecordAScreenshot", {"--screenshot", "s.png", "--seconds", "1", "--record", "r.json"},
     "--record applies to window and --headless runs"},
    {"RecordIntoAMissingFolder", {"--headless", "--autopilot", "--seconds", "1", "--record", "/nonexistent/r.json"},
     "--record: cannot write /nonexistent/r.json: the folder /nonexistent does not exist"},
    {"RecordIntoAFolder", {"--headless", "--autopilot", "--seconds", "1", "--record-input", "/tmp"},
     "--record: cannot write /tmp: expected a file name"},
    {"HashLogWhileValidating", {"--validate-scene", "x.json", "--hash-log", "h.txt"},
     "--hash-log applies to window and --headless runs"},
    {"HashLogIntoAMissingFolder", {"--headless", "--seconds", "1", "--hash-log", "/nonexistent/h.txt"},
     "--hash-log: cannot write /nonexistent/h.txt: the folder /nonexistent does not exist"},
    {"HapticsLogWhileValidating", {"--validate-scene", "x.json", "--haptics-log", "h.jsonl"},
     "--haptics-log applies to window, --headless and --screenshot runs"},
    {"HapticsLogIntoAMissingFolder", {"--headless", "--seconds", "1", "--haptics-log", "/nonexistent/h.jsonl"},
     "--haptics-log: cannot write /nonexistent/h.jsonl: the folder /nonexistent does not exist"},
    {"SaveWhileValidating", {"--validate-scene", "x.json", "--save", "s.json"},
     "--save and --no-save apply to window, --headless and --screenshot runs"},
    {"SaveAndNoSave", {"--save", "s.json", "--no-save"}, "--save FILE and --no-save contradict each other; choose one"},
    {"NoSaveHeadless", {"--headless", "--seconds", "1", "--no-save"}, "--no-save applies to window runs"},
    {"SaveIntoAMissingFolder", {"--headless", "--seconds", "1", "--save", "/nonexistent/s.json"},
     "--save: cannot write /nonexistent/s.json: the folder /nonexistent does not exist"},
    {"SaveOverTheDump", {"--headless", "--seconds", "1", "--save", "d.json", "--dump-state", "d.json", "--dump-at", "0"},
     "d.json"},
    {"AutopilotWithInput", {"--headless", "--autopilot", "--seconds", "1", "--input", "walk.json"},
     "--autopilot and --input both steer the game; choose one"},
    {"AutopilotWhileValidating", {"--validate-scene", "x.json", "--autopilot"},
     "--autopilot applies to window, --headless and --screenshot runs"},
    {"ReportWithoutHeadless", {"--autopilot", "--report", "r.html"},
     "--report FILE reports an autopilot run and needs --headless --autopilot"},
    {"ReportWithoutAutopilot", {"--headless", "--seconds", "1", "--report", "r.html"},
     "--report FILE reports an autopilot run and needs --headless --autopilot"},
    {"ReportJsonWithoutAutopilot", {"--headless", "--seconds", "1", "--report-json", "r.json"},
     "--report-json FILE reports an autopilot run and needs --headless --autopilot"},
    {"ReportIntoAMissingFolder", {"--headless", "--autopilot", "--seconds", "1", "--report", "/nonexistent/r.html"},
     "--report: cannot write /nonexistent/r.html: the folder /nonexistent does not exist"},
    {"ReportJsonIntoAFolder", {"--headless", "--autopilot", "--seconds", "1", "--report-json", "/tmp"},
     "--report-json: cannot write /tmp: expected a file name"},
    {"ReportsIntoOneFile", {"--headless", "--autopilot", "--seconds", "1", "--report", "r.x", "--report-json", "r.x"},
     "--report r.x and --report-json r.x name one file (expected a file each)"},
    {"IconSizeZero", {"--write-icon", "i.png", "--icon-size", "0"},
     "--icon-size \"0\" is not valid (expected a whole number of pixels from 16 to 1024"},
    {"IconSizeTooLarge", {"--write-icon", "i.png", "--icon-size", "5000"}, "--icon-size \"5000\" is not valid"},
    {"IconSizeJustBelow", {"--write-icon", "i.png", "--icon-size", "15"}, "--icon-size \"15\" is not valid"},
    {"IconSizeJustAbove", {"--write-icon", "i.png", "--icon-size", "1025"}, "--icon-size \"1025\" is not valid"},
    {"IconSizeNegative", {"--write-icon", "i.png", "--icon-size", "-512"}, "--icon-size \"-512\" is not valid"},
    {"IconSizeWithUnit", {"--write-icon", "i.png", "--icon-size", "512px"}, "--icon-size \"512px\" is not valid"},
    {"IconSizeHuge", {"--write-icon", "i.png", "--icon-size", "99999999999"}, "--icon-size \"99999999999\" is not valid"},
    {"IconSizeWithoutIcon", {"--icon-size", "192"}, "--icon-size applies to --write-icon"},
    {"IconIntoAMissingFolder", {"--write-icon", "/nonexistent/icon.png"},
     "--write-icon: cannot write /nonexistent/icon.png: the folder /nonexistent does not exist"},
    {"IconIntoAFolder", {"--write-icon", "/tmp"}, "--write-icon: cannot write /tmp: expected a file name"},
    {"IconAndHeadless", {"--write-icon", "i.png", "--headless", "--seconds", "1"},
     "choose one of --headless, --validate-scene, --screenshot and --write-icon"},
    {"IconWithASeed", {"--write-icon", "i.png", "--seed", "3"}, "--write-icon FILE takes no --seed (only --icon-size N)"},
    {"IconInAWindow", {"--write-icon", "i.png", "--window", "540x960"}, "--write-icon FILE takes no --window"},
    {"IconByTheAutopilot", {"--write-icon", "i.png", "--autopilot"}, "--write-icon FILE takes no --autopilot"},
    {"UnknownOption", {"--speed", "3"}, "--speed"},
    {"MisspeltOption", {"--windwo", "540x960"}, "orchard: unknown option --windwo (did you mean --window?)"},
    {"MisspeltOptionWithItsValue", {"--headles", "--seconds=1"}, "unknown option --headles (did you mean --headless?)"},
    {"OptionCutShort", {"--valid", "x.json"}, "unknown option --valid (did you mean --validate-scene?)"},
    {"OptionLikeNoOther", {"--zzzzzzzzzz"}, "orchard: unknown option --zzzzzzzzzz\n"},
    {"StrayArgument", {"farm.json"}, "unexpected argument \"farm.json\" (expected options only)"},
    {"RepeatedOption", {"--headless", "--seconds", "1", "--seconds", "2"}, "orchard: --seconds is given 2 times (expected it once)"},
    {"RepeatedFlag", {"--headless", "--headless", "--seconds", "1"}, "--headless is given 2 times"},
    {"RecordUnderBothNames", {"--record", "a.json", "--record-input", "b.json"}, "--record (or --record-input) is given 2 times"},
    {"TwoOutputsSpelledApart", {"--headless", "--seconds", "1", "--dump-state", "x.json", "--dump-at", "0", "--record", "./x.json"},
     "--dump-state x.json and --record ./x.json name one file (expected a file each)"},
    {"OutputOverTheScene", {"--headless", "--seconds", "1", "--scene", SceneFile(), "--hash-log", SceneFile()},
     "is the --scene file (expected another file"},
    {"MissingValue", {"--headless", "--seconds"}, "--seconds"},
};

// The lambda names each test after its row, so a failure reads as DtZero rather than as an index,
// and one row can be picked with a filter. GoogleTest refuses to run when two rows give the same
// name.
INSTANTIATE_TEST_SUITE_P(BadValues, BadCommandLineTest, ::testing::ValuesIn(kBad),
                         [](const ::testing::TestParamInfo<BadCase>& _i) { return std::string(_i.param.name); });

// Pins the defaults an empty command line leaves behind: window mode, no scene path, seed 1 and 60
// frames a second. The parser still gets one argument, the program name.
TEST(CommandLineTest, NoOptionsPlayInAWindowWithTheBuiltInScene) {
    Parsed p = Parse({});
    EXPECT_FALSE(p.stop.has_value()) << p.err;
    EXPECT_EQ(p.options.mode, RunMode::WINDOW);
    EXPECT_TRUE(p.options.scenePath.empty());
    EXPECT_EQ(p.options.seed, 1u);
    // Compared as floats, within a few units in the last place, because 1/60 has no exact binary
    // value.
    EXPECT_FLOAT_EQ(p.options.dt, 1.0f / 60.0f);
}

// Gives each option a value that differs from its default where the defaults are known, so an
// option that was read but not stored would show. The output paths are bare file names, whose
// folder is the working directory.
TEST(CommandLineTest, AHeadlessRunTakesEveryOption) {
    // The seed is 2 to the power 64 minus 1, the largest an unsigned 64-bit number holds. Reading
    // it through a signed type or a double would not bring back the same digits. The scene file
    // also serves as the --input file: the parser is expected to accept it there, so parsing asks
    // for a readable file and not for a recording.
    Parsed p = Parse({"--headless", "--seconds", "12.5", "--seed", "18446744073709551615", "--dt", "0.02", "--scene", SceneFile(),
                      "--input", SceneFile(), "--dump-state", "out.json", "--dump-at", "10,0,2.5", "--analytics", "a.jsonl"});
    ASSERT_FALSE(p.stop.has_value()) << p.err;
    const AppOptions& o = p.options;
    EXPECT_EQ(o.mode, RunMode::HEADLESS);
    // An exact comparison works because 12.5 has an exact binary value; the 0.02 below has none
    // and needs the tolerant one.
    EXPECT_EQ(o.seconds, 12.5);
    EXPECT_EQ(o.seed, 18446744073709551615ull);
    EXPECT_FLOAT_EQ(o.dt, 0.02f);
    EXPECT_EQ(o.scenePath, SceneFile());
    EXPECT_EQ(o.inputPath, SceneFile());
    EXPECT_EQ(o.dumpPath, "out.json");
    // The times are given as 10,0,2.5 and must come back in rising order. All of them lie within
    // the 12.5 seconds of the run; a time past the end is refused, as 3 is for a run of 2 seconds
    // in the table. Time 0 counts as valid.
    EXPECT_EQ(o.dumpTimes, (std::vector<double>{0, 2.5, 10})) << "sorted";
    EXPECT_EQ(o.analyticsPath, "a.jsonl");
}

// Three separate parses, one for each mode, each with its own options, so nothing set by the first
// can make the later checks pass.
TEST(CommandLineTest, WindowAndScreenshotOptions) {
    Parsed w = Parse({"--window", "540x960", "--fullscreen"});
    ASSERT_FALSE(w.stop.has_value()) << w.err;
    EXPECT_EQ(w.options.windowWidth, 540);
    EXPECT_EQ(w.options.windowHeight, 960);
    EXPECT_TRUE(w.options.fullscreen);
    // --window also applies to a picture, within the same limits for each side, so 1080x1920 is
    // accepted here although no window mode is chosen.
    Parsed s = Parse({"--screenshot", "shot.png", "--seconds", "3", "--window", "1080x1920"});
    ASSERT_FALSE(s.stop.has_value()) << s.err;
    EXPECT_EQ(s.options.mode, RunMode::SCREENSHOT);
    EXPECT_EQ(s.options.screenshotPath, "shot.png");
    EXPECT_EQ(s.options.seconds, 3.0);
    // Validation needs a file that can be read even at this stage: a missing path is already
    // refused while parsing. That is why the real scene is used and not a made-up name.
    Parsed v = Parse({"--validate-scene", SceneFile()});
    ASSERT_FALSE(v.stop.has_value()) << v.err;
    EXPECT_EQ(v.options.mode, RunMode::VALIDATE);
}

// Covers the autopilot with headless, window and screenshot runs, and recording with and without
// it. Both spellings of the record option must end up in the same recordPath.
TEST(CommandLineTest, TheAutopilotPlaysInEveryRunModeAndIsRecorded) {
    Parsed h = Parse({"--headless", "--autopilot", "--seconds", "600", "--record-input", "play.json"});
    ASSERT_FALSE(h.stop.has_value()) << h.err;
    EXPECT_TRUE(h.options.autopilot);
    EXPECT_EQ(h.options.recordPath, "play.json");
    // A session played by hand is recorded too (--record, of which --record-input is the older name).
    Parsed w = Parse({"--record", "mine.json", "--hash-log", "hashes.txt"});
    ASSERT_FALSE(w.stop.has_value()) << w.err;
    EXPECT_EQ(w.options.mode, RunMode::WINDOW);
    EXPECT_EQ(w.options.recordPath, "mine.json");
    EXPECT_EQ(w.options.hashLogPath, "hashes.txt");
    // The first element spells out its type because the loop cannot deduce one from nested braces
    // alone; the other lists then convert to it.
    for (std::vector<std::string> args : {std::vector<std::string>{"--autopilot"},
                                          {"--autopilot", "--record-input", "play.json"},
                                          {"--screenshot", "shot.png", "--seconds", "60", "--autopilot"}}) {
        Parsed p = Parse(args);
        EXPECT_FALSE(p.stop.has_value()) << p.err;
        EXPECT_TRUE(p.options.autopilot);
    }
    // The counterpart to the checks above: a headless run without the option must leave the flag
    // off, or they would pass with a flag that is always set.
    EXPECT_FALSE(Parse({"--headless", "--seconds", "1"}).options.autopilot);
}

// Goes through three forms: both reports, one report alone, and no --seconds. Both reports need
// --headless and --autopilot together; without either of these the table expects a refusal.
TEST(CommandLineTest, AHeadlessAutopilotRunWritesBothReports) {
    Parsed p = Parse({"--headless", "--autopilot", "--seconds", "60", "--report", "r.html", "--report-json", "r.json"});
    ASSERT_FALSE(p.stop.has_value()) << p.err;
    EXPECT_EQ(p.options.reportPath, "r.html");
    EXPECT_EQ(p.options.reportJsonPath, "r.json");
    Parsed one = Parse({"--headless", "--autopilot", "--seconds", "60", "--report-json", "r.json"});
    ASSERT_FALSE(one.stop.has_value()) << one.err;
    // Asking for the JSON report alone must not switch on the other one, whose empty path stands
    // for not requested. Since --seconds is given, the run has a fixed length and untilBought
    // stays false.
    EXPECT_EQ(one.options.reportPath, "");
    EXPECT_FALSE(one.options.untilBought);
    // Without --seconds the autopilot plays until everything is bought, within a limit.
    Parsed whole = Parse({"--headless", "--autopilot", "--report", "r.html"});
    ASSERT_FALSE(whole.stop.has_value()) << whole.err;
    EXPECT_TRUE(whole.options.untilBought);
    EXPECT_EQ(whole.options.seconds, kWholeGameLimit);
}

// Tries the default of 512, both ends of the range and one size between them. The neighbours 15
// and 1025 are refused in the table, so together they fix the limits exactly.
TEST(CommandLineTest, TheIconIsWrittenAtAnySizeFrom16To1024) {
    // The third case puts --icon-size before --write-icon, so whether the size is allowed can only
    // be decided once all options are read, not at the moment it is met.
    const struct {
        std::vector<std::string> args;
        int size;
    } cases[] = {{{"--write-icon", "icon.png"}, 512},
                 {{"--write-icon", "icon.png", "--icon-size", "16"}, 16},
                 {{"--icon-size", "180", "--write-icon", "icon.png"}, 180},
                 {{"--write-icon", "icon.png", "--icon-size", "1024"}, 1024}};
    for (const auto& c : cases) {
        Parsed p = Parse(c.args);
        ASSERT_FALSE(p.stop.has_value()) << p.err;
        EXPECT_EQ(p.options.mode, RunMode::ICON);
        EXPECT_EQ(p.options.iconPath, "icon.png");
        EXPECT_EQ(p.options.iconSize, c.size);
    }
}

// Help stops the program as a mistake does, but with status 0 and its text on the out stream
// instead of err.
TEST(CommandLineTest, HelpListsEveryOptionAndExitsZero) {
    Parsed p = Parse({"--help"});
    ASSERT_TRUE(p.stop.has_value());
    EXPECT_EQ(*p.stop, 0);
    // A list kept by hand: a new option has to be added here as well as to the parser, or its help
    // entry goes unchecked. The controls below work alike; "M  " carries two spaces so that a
    // capital M inside a word does not count as the key.
    for (const char* option : {"--scene", "--seed", "--headless", "--seconds", "--dt", "--input", "--dump-state", "--dump-at",
                               "--analytics", "--validate-scene", "--window", "--fullscreen", "--screenshot", "--autopilot",
                               "--record", "--record-input", "--hash-log", "--haptics-log", "--report", "--report-json", "--write-icon",
                               "--icon-size", "--help"})
        EXPECT_NE(p.out.find(option), std::string::npos) << option;
    // The keys the window answers to.
    for (const char* control : {"drag with the mouse or a finger", "W A S D or the arrow keys", "game pad", "F3", "F11", "M  "})
        EXPECT_NE(p.out.find(control), std::string::npos) << control;
}

// Two outputs naming one file are normally refused, even when spelled apart as x.json and
// ./x.json. A device such as /dev/null is the exception, and here four outputs share it.
TEST(CommandLineTest, OutputsThatAreDevicesMayShareAndAnOutputMayBeNew) {
    Parsed p = Parse({"--headless", "--seconds", "1", "--record", "/dev/null", "--hash-log", "/dev/null", "--analytics", "/dev/null",
                      "--haptics-log", "/dev/null"});
    EXPECT_FALSE(p.stop.has_value()) << p.err;
    // The recording need not exist yet, so comparing it with the scene file has to cope with a
    // path that leads nowhere. Only its folder must be there.
    Parsed q = Parse({"--headless", "--seconds", "1", "--scene", SceneFile(), "--record", "new-recording.json"});
    EXPECT_FALSE(q.stop.has_value()) << q.err;
}

}  // namespace
}  // namespace orchard::test
