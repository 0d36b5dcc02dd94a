// Bad scene files, input timelines and command-line values given to the real
// binary: each stops the program with "file:line: what (expected ...)" on
// stderr and a non-zero status, before the first frame, and never crashes.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace orchard::test {
namespace {

// A file that cannot be opened gives an empty string, the same as an empty file, so callers that
// need an output to exist check that the text is not empty.
std::string Read(const std::string& _path) {
    std::ifstream in(_path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// _times must not be negative: the cast to size_t would turn it into a huge size and reserve would
// throw before the loop is reached. Zero gives an empty string.
std::string Repeat(const std::string& _piece, int _times) {
    std::string out;
    out.reserve(_piece.size() * static_cast<size_t>(_times));
    for (int i = 0; i < _times; ++i) out += _piece;
    return out;
}

// A scene of one object with one component, the component's members on line 3.
std::string OneComponent(const std::string& _type, const std::string& _members) {
    // _members is pasted in as raw JSON text, so a caller writes the quotes and brackets itself
    // and must keep it free of newlines, or the line numbers expected in kScenes would shift. It
    // must hold at least one member, since a comma comes before it.
    return "{\n  \"objects\": [ { \"name\": \"Thing\", \"components\": [\n    { \"type\": \"" + _type + "\", " + _members +
           " } ] } ]\n}\n";
}

// The built-in scene, cut in the middle of its text.
std::string TruncatedFarm() {
    // Without the variable the scene is looked for under the current directory.
    const char* source = std::getenv("ORCHARD_SOURCE_DIR");
    std::string farm = Read(std::string(source ? source : ".") + "/assets/scenes/farm.json");
    return farm.substr(0, farm.size() / 2);
}

// Each template holds a copy of the next: 300 levels of objects.
std::string TemplateChain() {
    std::string text = "{\n  \"templates\": [\n";
    // T0 copies T1, T1 copies T2 and so on up to T299, which copies T300. T300 has no children, so
    // the chain is finite: the fault it must raise is the depth limit of 100, not a copy cycle.
    for (int i = 0; i < 300; ++i) text += "    { \"name\": \"T" + std::to_string(i) + "\", \"children\": [ { \"template\": \"T" + std::to_string(i + 1) + "\" } ] },\n";
    return text + "    { \"name\": \"T300\" }\n  ],\n  \"objects\": [ { \"template\": \"T0\" } ]\n}\n";
}

// Two plot templates whose spawn effects copy each other, on lines 3 and 4.
std::string PlotsCopyingEachOther() {
    // The single null in "fruits" satisfies the rule that the list holds at least 1 element, which
    // leaves the cycle as the fault to report.
    return "{\n  \"templates\": [\n"
           "    { \"name\": \"PlotA\", \"components\": [ { \"type\": \"FruitSpawner\", \"fruits\": [null], \"spawnEffect\": \"@PlotB\" } ] },\n"
           "    { \"name\": \"PlotB\", \"components\": [ { \"type\": \"FruitSpawner\", \"fruits\": [null], \"spawnEffect\": \"@PlotA\" } ] }\n"
           "  ]\n}\n";
}

// One bad scene and the fault it must raise. The name also becomes the name of the file written,
// so it must be unique within its table and fit for a path.
struct BadFile {
    const char* name;
    // A plain function pointer, which a lambda without captures converts to. The text is built
    // only when its case runs, so the table does not hold the texts of megabytes.
    std::string (*text)();
    // Counted from 1, as in the program's message; 0 accepts the fault at any line.
    int line;
    const char* message;  // a part of the message after "file:line: "
};

// Every entry goes through both --validate-scene and a headless run and must give the same fault
// in each. Sizes are picked against the limit in the message: HugeArray joins 999999 times "0, "
// and a last "0" into 1000000 numbers where 3 are expected, and CapBelowTheScenesOwnObjects writes
// 100 stones and one more, 101 objects against a cap of 100.
const BadFile kScenes[] = {
    {"WrongTypeOfACapacity", [] { return OneComponent("StallScript", "\"types\": [\"SMOOTHIE\"], \"maxAmount\": \"six\""); }, 3,
     "StallScript.maxAmount is a string (expected a whole number)"},
    {"ZeroShelfCapacity", [] { return OneComponent("StallScript", "\"types\": [\"SMOOTHIE\"], \"maxAmount\": 0"); }, 3,
     "StallScript.maxAmount 0 is out of range (expected a whole number from 1 to 1000)"},
    {"StallSellingNothing", [] { return OneComponent("StallScript", "\"types\": []"); }, 3,
     "StallScript.types is empty (expected at least 1 element)"},
    {"NegativeWorkerCapacity", [] { return OneComponent("WorkerScript", "\"capacity\": -1"); }, 3,
     "WorkerScript.capacity -1 is out of range (expected a whole number from 1 to 1000)"},
    {"ZeroLineSize", [] { return OneComponent("ProductionScript", "\"lineSize\": 0"); }, 3,
     "ProductionScript.lineSize 0 is out of range (expected a whole number from 1 to 1000)"},
    {"VisitorThatNeverWalks", [] { return OneComponent("VisitorScript", "\"moveSpeed\": 0"); }, 3,
     "VisitorScript.moveSpeed 0 is out of range (expected a number above 0)"},
    {"PlotWithoutFruit", [] { return OneComponent("FruitSpawner", "\"fruits\": []"); }, 3,
     "FruitSpawner.fruits is empty (expected at least 1 element)"},
    {"DanglingFruitTemplate", [] { return OneComponent("FruitSpawner", "\"fruits\": [\"@Strawberry\"]"); }, 3,
     "FruitSpawner.fruits[0] \"@Strawberry\" names no object (there is no template named \"Strawberry\""},
    {"FractionalCoins", [] { return OneComponent("StickmanController", "\"coins\": 1.5"); }, 3,
     "StickmanController.coins is a number (expected a whole number)"},
    {"HugeArray", [] { return "{\n  \"objects\": [ { \"name\": \"A\",\n    \"position\": [" + Repeat("0, ", 999999) + "0] } ]\n}\n"; }, 3,
     "the position of \"A\" has 1000000 numbers (expected an array of 3 numbers)"},
    {"DeepNesting", [] { return "{\n  \"objects\":\n" + Repeat("[", 100000) + Repeat("]", 100000) + "\n}\n"; }, 3,
     "arrays and objects nested more than 256 levels deep (expected at most 256)"},
    {"LongTemplateChain", TemplateChain, 0, "objects nested more than 100 levels deep through children and template copies"},
    {"NotUtf8", [] { return std::string("{\n  \"objects\": [\n    { \"name\": \"Caf\xe9\" }\n  ]\n}\n"); }, 3,
     "broken JSON: syntax error while parsing value - invalid string: ill-formed UTF-8 byte; last read: '\"Caf\\xe9\"'"},
    {"Truncated", TruncatedFarm, 0, "broken JSON: syntax error"},
    {"Empty", [] { return std::string(); }, 1, "broken JSON: syntax error while parsing value - unexpected end of input"},
    {"NotAScene", [] { return std::string("\"farm\"\n"); }, 1, "the scene is a string (expected an object"},
    // Values of the right type that would hang a run, overflow or send a transform to infinity
    // (3e38 is held as the float 3.00000001e+38).
    {"AgentAsWideAsTheFarm", [] { return OneComponent("NavAgent", "\"radius\": 1e6"); }, 3,
     "NavAgent.radius 1000000 is out of range (expected a number from 0 to 10)"},
    {"VisitorEveryFrame", [] { return OneComponent("VisitorSpawner", "\"maxTimer\": 0, \"maxCount\": 6"); }, 3,
     "VisitorSpawner.maxTimer 0 is out of range (expected a number from 0.6 to 1000000)"},
    {"FruitEveryFrame", [] { return OneComponent("FruitSpawner", "\"fruits\": [null], \"maxTimer\": 0"); }, 3,
     "FruitSpawner.maxTimer 0 is out of range (expected a number from 1 to 1000000)"},
    {"FarmLevelPastItsInterval", [] { return OneComponent("FruitSpawner", "\"fruits\": [null], \"farmLevel\": 6"); }, 3,
     "FruitSpawner.farmLevel 6 is out of range (expected a whole number from 0 to 5)"},
    {"MachineLevelAtTheIntLimit", [] { return OneComponent("UpgradeScript", "\"level\": 2147483647"); }, 3,
     "UpgradeScript.level 2147483647 is out of range (expected a whole number from 0 to 1000)"},
    {"CameraOffsetNearTheFloatLimit", [] { return OneComponent("CameraController", "\"cameraOffset\": [0, 3e38, 0]"); }, 3,
     "CameraController.cameraOffset.y 3.00000001e+38 is out of range (expected a number from -1000 to 1000)"},
    {"EndlessQueue", [] { return OneComponent("VisitorSpawner", "\"maxCount\": 100000"); }, 3,
     "VisitorSpawner.maxCount 100000 is out of range (expected a whole number from 1 to 100)"},
    {"ShelfAtTheIntLimit", [] { return OneComponent("StallScript", "\"types\": [\"SMOOTHIE\"], \"maxAmount\": 2147483647"); }, 3,
     "StallScript.maxAmount 2147483647 is out of range (expected a whole number from 1 to 1000)"},
    {"BlenderAtTheIntLimit", [] { return OneComponent("BlenderScript", "\"level\": 2147483647"); }, 3,
     "BlenderScript.level 2147483647 is out of range (expected a whole number from 0 to 1000)"},
    {"BoxNearTheFloatLimit", [] { return OneComponent("BoxCollider", "\"size\": [1, 3e38, 1]"); }, 3,
     "BoxCollider.size.y 3.00000001e+38 is out of range (expected a number from 0 to 1000)"},
    {"BodyNearTheFloatLimit", [] { return OneComponent("Rigidbody", "\"mass\": 3e38"); }, 3,
     "Rigidbody.mass 3.00000001e+38 is out of range (expected a number above 0 and at most 1000000)"},
    {"AnimationNearTheFloatLimit", [] { return OneComponent("Animator", "\"speed\": 3e38"); }, 3,
     "Animator.speed 3.00000001e+38 is out of range (expected a number from 0 to 1000)"},
    {"LineOffsetNearTheFloatLimit", [] { return OneComponent("ProductionScript", "\"offsetX\": 3e38"); }, 3,
     "ProductionScript.offsetX 3.00000001e+38 is out of range (expected a number from -1000 to 1000)"},
    {"PlayerThroughTheWalls", [] { return OneComponent("StickmanController", "\"stickmanSpeed\": 3e38"); }, 3,
     "StickmanController.stickmanSpeed 3.00000001e+38 is out of range (expected a number above 0 and at most 1000)"},
    {"ZonePaidInAtTheIntLimit", [] { return OneComponent("BuildScript", "\"capacity\": 2147483647"); }, 3,
     "BuildScript.capacity 2147483647 is out of range (expected a whole number from 0 to 1000000)"},
    // Copies that would copy themselves without end, refused before they grow.
    {"PlotsThatCopyEachOther", PlotsCopyingEachOther, 3,
     "copy cycle through references: \"@PlotA\" -> \"@PlotB\" -> \"@PlotA\" (\"@PlotA\" FruitSpawner.spawnEffect \"@PlotB\" at line 3, "
     "\"@PlotB\" FruitSpawner.spawnEffect \"@PlotA\" at line 4; expected templates whose copies never copy themselves)"},
    {"StallWhoseVisitorsCopyTheStall",
     [] {
         // The cycle runs through a child: the spawner that copies @Visitor sits on Stall's child
         // Queue, and the visitor's "money" copies @Stall again. The message must therefore name
         // the place as "@Stall/Queue", which shows that references are followed from children too
         // and not just from a template's own components.
         return std::string(
             "{\n  \"templates\": [\n"
             "    { \"name\": \"Stall\", \"children\": [ { \"name\": \"Queue\", \"components\": [ { \"type\": \"VisitorSpawner\", \"visitor\": \"@Visitor\" } ] } ] },\n"
             "    { \"name\": \"Visitor\", \"components\": [ { \"type\": \"VisitorScript\", \"money\": \"@Stall\" } ] }\n  ]\n}\n");
     },
     3, "copy cycle through references: \"@Stall\" -> \"@Visitor\" -> \"@Stall\" (\"@Stall/Queue\" VisitorSpawner.visitor \"@Visitor\" at line 3"},
    // A cap on the objects below what the scene holds would stop its run at the first copy.
    {"CapBelowTheScenesOwnObjects",
     [] { return "{\n  \"settings\": {\n    \"maxObjects\": 100\n  },\n  \"objects\": [" + Repeat("{ \"name\": \"Stone\" }, ", 100) + "{ \"name\": \"Stone\" }]\n}\n"; },
     3, "settings.maxObjects 100 is below the 101 objects and templates the scene holds as it loads (expected at least that many)"},
};

// The same shape as BadFile, for a file given with --input; here too line is counted from 1 and
// name becomes a file name.
struct BadTimeline {
    const char* name;
    std::string (*text)();
    int line;
    const char* message;
};

const BadTimeline kTimelines[] = {
    {"TimeOfTheWrongType", [] { return std::string("{\"events\": [\n  {\"t\": \"2s\", \"joystick\": [0, 1]}\n]}"); }, 2,
     "event 0 time \"2s\" is not valid (expected seconds of game time, 0 or more)"},
    {"JoystickOfTheWrongType", [] { return std::string("{\"events\": [\n  {\"t\": 0, \"joystick\": \"up\"}\n]}"); }, 2,
     "event 0 joystick \"up\" is not valid (expected [x, y] with each from -1 to 1"},
    {"TimesOutOfOrder", [] { return std::string("{\"events\": [\n  {\"t\": 3, \"joystick\": [0, 1]},\n  {\"t\": 0.5, \"joystick\": [0, 0]}\n]}"); }, 3,
     "event 1 time 0.5 comes before the previous event's 3 (expected events in time order)"},
    {"UnknownButtonPath", [] { return std::string("{\"events\": [\n  {\"t\": 0, \"joystick\": [0, 1]},\n  {\"t\": 0.5, \"press\": \"UpgradeCanvas/SpeedButon\"}\n]}"); }, 3,
     "press \"UpgradeCanvas/SpeedButon\" names no object of the scene (expected the path of a button object)"},
    {"DeepNesting", [] { return "{\"events\": [\n  {\"t\": 0, \"joystick\": " + Repeat("[", 100000) + Repeat("]", 100000) + "}\n]}"; }, 2,
     "arrays and objects nested more than 256 levels deep"},
    {"HugeJoystick", [] { return "{\"events\": [\n  {\"t\": 0, \"joystick\": [" + Repeat("0.5, ", 99999) + "0.5]}\n]}"; }, 2,
     "event 0 joystick [0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5,... is not valid"},
    {"NotUtf8", [] { return std::string("{\"events\": [\n  {\"t\": 0, \"press\": \"UI/\xff\"}\n]}"); }, 2,
     "broken JSON: syntax error while parsing value - invalid string: ill-formed UTF-8 byte"},
    {"Empty", [] { return std::string(); }, 1, "broken JSON"},
    {"Truncated", [] { return std::string("{\"events\": [\n  {\"t\": 0, \"joystick\": [0, 1]},\n  {\"t\": 1, \"joy"); }, 3,
     "broken JSON: syntax error while parsing object key - invalid string: missing closing quote"},
};

// Holds the path of the binary under test and a scratch folder. Each run goes through the shell
// and leaves its two output streams in that folder, where the next run overwrites them.
class BadInputTest : public ::testing::Test {
protected:
    // GTEST_SKIP returns from this function at once, so after a skip both binary and dir are still
    // empty. A derived SetUp has to check for that before it writes files.
    void SetUp() override {
        const char* bin = std::getenv("ORCHARD_BIN");
        if (!bin) GTEST_SKIP() << "ORCHARD_BIN is not set (run through ctest)";
        binary = bin;
        // One folder per process: the plain and the sanitizer build may run their tests at once.
        dir = ::testing::TempDir() + "orchard_bad_input_test_" + std::to_string(getpid()) + "/";
        // The folder is wiped first because the tests of one process share its name: each test
        // starts with no files from the one before. The single quotes let the path hold spaces,
        // but it must not hold a single quote itself.
        std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
    }

    // Returns the full path, ready to be put on a command line. An existing file of that name is
    // replaced.
    std::string Write(const std::string& _name, const std::string& _text) {
        // The stream is a temporary that is destroyed at the end of this statement, so the file is
        // flushed and closed before the program can be started on it. Binary mode keeps bytes such
        // as \xe9 and \xff as they are.
        std::ofstream(dir + _name, std::ios::binary) << _text;
        return dir + _name;
    }

    // Runs the binary; the exit status, or -1 when a signal ended it.
    int Orchard(const std::string& _args, std::string& _err) {
        // _args goes to the shell unquoted so that it splits into separate arguments, which means
        // callers must quote the paths they put in it. Input comes from /dev/null, so a run can
        // never wait on a terminal.
        std::string command = "'" + binary + "' " + _args + " >'" + dir + "out.txt' 2>'" + dir + "err.txt' </dev/null";
        int raw = std::system(command.c_str());
        // Replaces what the caller's string held, so a test that runs the program twice with one
        // string must check the first run's errors before it starts the second.
        _err = Read(dir + "err.txt");
        // system() returns a wait status, not the exit code: on Linux an exit with 1 arrives as
        // 256, and WEXITSTATUS turns it back into 1.
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

    // The fault "file:line: message..." on a line of its own, or at line 0 any line.
    static bool HasFault(const std::string& _err, const std::string& _file, int _line, const std::string& _message) {
        std::string start = _line > 0 ? _file + ":" + std::to_string(_line) + ": " : _file + ":";
        for (size_t at = _err.find(start); at != std::string::npos; at = _err.find(start, at + 1)) {
            // A file name in the middle of a line, such as one quoted inside another message, does
            // not count as the start of a fault.
            if (at > 0 && _err[at - 1] != '\n') continue;
            size_t end = _err.find('\n', at);
            // The message must be on the same line as the prefix. When the last line has no
            // newline, end is npos, and substr cuts the oversized length to what is left of the
            // text.
            if (_err.substr(at, end - at).find(_message) != std::string::npos) return true;
        }
        return false;
    }

    // Empty when ORCHARD_BIN is not set and the test is skipped.
    std::string binary;
    // Ends in a slash, so a file name is appended to it directly.
    std::string dir;
};

// The built-in scene with one change: what the loader accepts runs to the end.
struct AcceptedScene {
    const char* name;
    // Edits in place the copy of the farm that it is given; the test hands a fresh copy to each
    // case.
    void (*change)(nlohmann::json& _farm);
};

// Returns a reference into _farm, so an assignment through it changes the scene itself. It is the
// first FruitSpawner found on an object named StrawberryPlot.
nlohmann::json& PlotSpawner(nlohmann::json& _farm) {
    for (nlohmann::json& o : _farm["objects"])
        if (o["name"] == "StrawberryPlot")
            for (nlohmann::json& c : o["components"])
                if (c["type"] == "FruitSpawner") return c;
    // There is no component to refer to, so it throws: GoogleTest reports the exception as a
    // failure of the test, which points at a changed farm file rather than at the program.
    throw std::runtime_error("the farm has no strawberry plot");
}

// A copy of an object holding a one-instance component (the panels' handler,
// the camera's controller) removes itself as it is made: its plot must go on
// without hanging the dead copy under a live object.
const AcceptedScene kAccepted[] = {
    {"SpawnEffectOfAOneInstanceTemplate",
     [](nlohmann::json& _farm) {
         // The outermost braces of the "components" value make an array and the next ones an
         // object, so this is a list of one component. UpgradeHandler is the component of which
         // only one may live.
         _farm["templates"].push_back({{"name", "Fx"}, {"components", {{{"type", "UpgradeHandler"}}}}});
         // The "@" marks a template, here the one added above. The next case has no "@" and so
         // names an object of the scene.
         PlotSpawner(_farm)["spawnEffect"] = "@Fx";
     }},
    {"SpawnEffectOfTheCamera", [](nlohmann::json& _farm) { PlotSpawner(_farm)["spawnEffect"] = "Main Camera"; }},
    // More colliders than the physics' sweep and prune holds.
    {"SeventeenThousandStones",
     [](nlohmann::json& _farm) {
         // The stones form a grid of 250 columns, x from 300 to 549, and 17000 / 250 = 68 rows, z
         // from 0 to 67; stone 251 stands at (301, 0, 1). They are one unit apart with boxes of
         // size 0.5, so what the case loads is the number of colliders and not a heap of contacts.
         for (int i = 0; i < 17000; ++i)
             _farm["objects"].push_back({{"name", "Stone"},
                                         {"position", {300 + i % 250, 0, i / 250}},
                                         {"components", {{{"type", "BoxCollider"}, {"size", {0.5, 0.5, 0.5}}}}}});
     }},
};

TEST_F(BadInputTest, ASceneTheLoaderAcceptsRunsToTheEnd) {
    const char* source = std::getenv("ORCHARD_SOURCE_DIR");
    // Parsed once and kept const; each case below changes its own copy, so one change cannot carry
    // over into the next case.
    const nlohmann::json farm = nlohmann::json::parse(Read(std::string(source ? source : ".") + "/assets/scenes/farm.json"));
    for (const AcceptedScene& c : kAccepted) {
        SCOPED_TRACE(c.name);
        nlohmann::json changed = farm;
        c.change(changed);
        const std::string file = Write(std::string(c.name) + ".json", changed.dump());
        std::string err;
        // A status of 0 asks for a full run: a crash, a refusal by the loader or a stop on the way
        // would all give another value. The errors are printed only on a failure.
        EXPECT_EQ(Orchard("--headless --seconds 5 --scene '" + file + "'", err), 0) << err;
    }
}

// Two plots of the scene whose spawn effects copy each other (scene objects,
// which the loader cannot refuse as it refuses templates that do) multiply
// without end: the run stops when the scene is full, naming what was copied
// most, and exits 1.
TEST_F(BadInputTest, CopiesThatRunAwayStopTheRunWhenTheSceneIsFull) {
    const char* source = std::getenv("ORCHARD_SOURCE_DIR");
    nlohmann::json farm = nlohmann::json::parse(Read(std::string(source ? source : ".") + "/assets/scenes/farm.json"));
    // Sets the limit that the last check below reads back from the message, so the test does not
    // depend on a default.
    farm["settings"]["maxObjects"] = 3000;
    nlohmann::json& plot = PlotSpawner(farm);
    // A copy by value, shared by both new plots, so they spawn the same fruits as the farm's own
    // plot.
    const nlohmann::json fruits = plot["fruits"];
    // Each plot names the other without "@", as an object of the scene, which is what gets past
    // the loader's cycle check on templates. maxTimer is 1, the lowest value the loader accepts
    // (see FruitEveryFrame in kScenes), and the plots stand 10 units apart, at x 300 and x 310.
    for (const char* name : {"PlotA", "PlotB"})
        farm["objects"].push_back(
            {{"name", name},
             {"position", {std::string(name) == "PlotA" ? 300 : 310, 0, 300}},
             {"components", {{{"type", "FruitSpawner"}, {"fruits", fruits}, {"maxTimer", 1},
                              {"spawnEffect", std::string(name) == "PlotA" ? "PlotB" : "PlotA"}}}}});
    const std::string file = Write("runaway.json", farm.dump());
    std::string err;
    // The 60 seconds are an upper bound: had the copies not filled the scene by then, the run
    // would end with 0 and fail here.
    EXPECT_EQ(Orchard("--headless --seconds 60 --scene '" + file + "'", err), 1);
    // This fault comes up during the run and carries no line number, so it is searched for
    // directly and not through HasFault.
    EXPECT_NE(err.find(file + ": copies ran away ("), std::string::npos) << err;
    EXPECT_NE(err.find("\"PlotA\""), std::string::npos) << err;
    EXPECT_NE(err.find("the scene reached 3000 objects (settings.maxObjects)"), std::string::npos) << err;
}

// The built-in farm with two plot templates whose spawn effects copy each
// other, one of them built by the strawberry plot: refused before the first
// frame by validation and by every run that loads a scene.
TEST_F(BadInputTest, PlotTemplatesThatCopyEachOtherAreRefusedByEveryRun) {
    const char* source = std::getenv("ORCHARD_SOURCE_DIR");
    nlohmann::json farm = nlohmann::json::parse(Read(std::string(source ? source : ".") + "/assets/scenes/farm.json"));
    nlohmann::json& plot = PlotSpawner(farm);
    // Ties the cycle to an object that the scene really builds, so the templates are in use and
    // not merely defined.
    plot["spawnEffect"] = "@PlotA";
    // Here the references carry "@" and so name templates: PlotA copies @PlotB and PlotB copies
    // @PlotA. The loader can follow these without running the scene.
    for (const char* name : {"PlotA", "PlotB"})
        farm["templates"].push_back(
            {{"name", name},
             {"components", {{{"type", "FruitSpawner"}, {"fruits", plot["fruits"]}, {"maxTimer", 1},
                              {"spawnEffect", std::string(name) == "PlotA" ? "@PlotB" : "@PlotA"}}}}});
    const std::string file = Write("cycle.json", farm.dump(1));
    // Validation, a plain headless run and an autopilot run each have to refuse the file in the
    // same way.
    for (const std::string& args : {"--validate-scene '" + file + "'", "--headless --seconds 60 --scene '" + file + "'",
                                    "--headless --autopilot --seconds 60 --scene '" + file + "'"}) {
        SCOPED_TRACE(args);
        std::string err;
        EXPECT_EQ(Orchard(args, err), 1);
        EXPECT_TRUE(HasFault(err, file, 0, "copy cycle through references: \"@PlotA\" -> \"@PlotB\" -> \"@PlotA\"")) << err.substr(0, 2000);
        // The refusal must come from the loader. If the cycle got through and the object limit
        // stopped the run instead, the status would be 1 as well, and only this line would tell
        // the two apart.
        EXPECT_EQ(err.find("copies ran away"), std::string::npos) << err.substr(0, 2000);
    }
}

TEST_F(BadInputTest, ABadSceneFileIsReportedByValidationAndStopsAHeadlessRun) {
    for (const BadFile& c : kScenes) {
        SCOPED_TRACE(c.name);
        std::string file = Write(std::string(c.name) + ".json", c.text());
        std::string err;
        EXPECT_EQ(Orchard("--validate-scene '" + file + "'", err), 1);
        EXPECT_TRUE(HasFault(err, file, c.line, c.message)) << err.substr(0, 2000);
        // The same file without --validate-scene. err is overwritten here, so the two checks that
        // follow look at this run alone.
        EXPECT_EQ(Orchard("--headless --seconds 1 --scene '" + file + "'", err), 1);
        EXPECT_TRUE(HasFault(err, file, c.line, c.message)) << err.substr(0, 2000);
        // A run has to add that it could not start, after listing the same fault that validation
        // lists.
        EXPECT_NE(err.find("orchard: cannot run: "), std::string::npos) << err.substr(0, 2000);
    }
}

// A file with thousands of broken entries shows its first hundred faults and
// counts the rest, in validation and in a run alike.
TEST_F(BadInputTest, ManyFaultsShowTheFirstHundredAndCountTheRest) {
    std::string text = "{\n  \"objects\": [\n";
    // The separator goes before each object but the first, so no comma trails and the JSON itself
    // is valid. Object i stands on line i + 3, and its "colour" is the one fault on that line:
    // 3000 objects give 3000 faults.
    for (int i = 0; i < 3000; ++i) text += std::string(i ? ",\n" : "") + "    { \"name\": \"O" + std::to_string(i) + "\", \"colour\": 1 }";
    text += "\n  ]\n}\n";
    const std::string file = Write("ManyFaults.json", text);
    for (const std::string& args : {"--validate-scene '" + file + "'", "--headless --seconds 1 --scene '" + file + "'"}) {
        SCOPED_TRACE(args);
        std::string err;
        EXPECT_EQ(Orchard(args, err), 1);
        // Counts the lines that begin with the file's name; the comparison adds 1 or 0. A mention
        // of the file further along a line, as in a summary, is not counted as a fault.
        size_t shown = 0;
        for (size_t at = err.find(file + ":"); at != std::string::npos; at = err.find(file + ":", at + 1))
            shown += at == 0 || err[at - 1] == '\n';
        EXPECT_EQ(shown, 100u) << err.substr(0, 500);
        EXPECT_TRUE(HasFault(err, file, 3, "colour")) << err.substr(0, 500);
        // 3000 faults less the 100 shown leave 2900. On a failure the last 300 characters are
        // printed, because the summary comes at the end of the errors.
        EXPECT_NE(err.find("orchard: 2900 more faults not shown\n"), std::string::npos) << err.substr(err.size() > 300 ? err.size() - 300 : 0);
        EXPECT_NE(err.find(": 3000 faults\n"), std::string::npos) << err.substr(err.size() > 300 ? err.size() - 300 : 0);
    }
}

TEST_F(BadInputTest, ABadTimelineStopsAHeadlessRunOfTheBuiltInScene) {
    for (const BadTimeline& c : kTimelines) {
        SCOPED_TRACE(c.name);
        std::string file = Write(std::string(c.name) + ".json", c.text());
        std::string err;
        // No --scene is given, so the timeline is checked against the built-in scene; the case
        // with an unknown button path needs a scene to look the path up in.
        EXPECT_EQ(Orchard("--headless --seconds 1 --input '" + file + "'", err), 1);
        EXPECT_TRUE(HasFault(err, file, c.line, c.message)) << err.substr(0, 2000);
    }
}

TEST_F(BadInputTest, ABadCommandLineValueStopsTheProgramWithItsExpectation) {
    struct Case {
        const char* args;
        const char* message;
    };
    // Several values get past a simple check: nan compares false with both ends of a range, so a
    // test for "too small or too large" would let it through, and 1e400 is beyond the largest
    // double, about 1.8e308. The bound in the --seed message is 2^64 - 1.
    const Case kCases[] = {
        {"--headless --seconds 1 --dt 0", "orchard: --dt \"0\" is not valid (expected a frame duration in seconds from 0.001 to 1"},
        {"--headless --seconds 1 --dt -1", "orchard: --dt \"-1\" is not valid (expected a frame duration"},
        {"--headless --seconds nan", "orchard: --seconds \"nan\" is not valid (expected seconds of game time from 0 to 1000000)"},
        {"--headless --seconds 1e400", "orchard: --seconds \"1e400\" is not valid"},
        {"--headless --seconds 1 --seed x", "orchard: --seed \"x\" is not valid (expected a whole number from 0 to 18446744073709551615)"},
        {"--window 0x0", "orchard: --window \"0x0\" is not valid (expected WIDTHxHEIGHT in pixels, each 16 to 8192"},
        {"--headless --seconds 2 --dump-state x.json --dump-at nan", "orchard: --dump-at \"nan\" is not valid"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.args);
        std::string err;
        int status = Orchard(c.args, err);
        // Only a positive status is asked for; the -1 that Orchard gives for a run ended by a
        // signal fails here.
        EXPECT_GT(status, 0);
        // rfind with position 0 can match only at the start, so the message must be the very first
        // thing on stderr.
        EXPECT_EQ(err.rfind(c.message, 0), 0u) << err;
    }
}

// Files given to the program, as the shell spells them: "@" stands for the
// test's folder. Every case is refused before anything is opened, with a
// usage status of 2, and leaves the scene, the timeline and every other file as they were.
struct RefusedRun {
    const char* name;
    const char* args;
    const char* message;  // the start of stderr after "orchard: "
};

// One file is named in several ways: by the same text, with "./" in the path, through a symbolic
// link and through a hard link. Comparing paths as text would miss the last three. In the cases
// with two outputs, such as @x.json and @./x.json, the file does not exist yet, so there is no
// file to compare either. 1e-50 is a valid double but becomes 0 as a float, whose smallest
// positive value is about 1.4e-45.
const RefusedRun kRefused[] = {
    {"AnalyticsOverTheScene", "--headless --seconds 1 --scene @S.json --analytics @S.json",
     "--analytics @S.json is the --scene file (expected another file: writing it would destroy what is read)"},
    {"DumpOverTheSceneSpelledApart", "--headless --seconds 1 --scene @S.json --dump-state @./S.json --dump-at 0",
     "--dump-state @./S.json is the --scene file @S.json (expected another file"},
    {"HashLogThroughALinkToTheScene", "--headless --seconds 1 --scene @S.json --hash-log @link.json",
     "--hash-log @link.json is the --scene file @S.json"},
    {"RecordOverAHardLinkOfTheScene", "--headless --seconds 1 --scene @S.json --record @hard.json",
     "--record @hard.json is the --scene file @S.json"},
    {"ReportOverTheScene", "--headless --autopilot --seconds 1 --scene @S.json --report-json @S.json",
     "--report-json @S.json is the --scene file"},
    {"RecordOverTheTimeline", "--headless --seconds 1 --input @T.json --record @T.json", "--record @T.json is the --input file"},
    {"AnalyticsOverTheSceneToValidate", "--validate-scene @S.json --analytics @link.json",
     "--analytics @link.json is the --validate-scene file @S.json"},
    {"DumpAndRecordInOneFile", "--headless --seconds 1 --dump-state @x.json --dump-at 0 --record @x.json",
     "--dump-state @x.json and --record @x.json name one file (expected a file each)"},
    {"DumpAndHashLogInOneFile", "--headless --seconds 1 --dump-state @x.json --dump-at 0 --hash-log @./x.json",
     "--dump-state @x.json and --hash-log @./x.json name one file"},
    {"SoundOverTheScene", "--headless --seconds 1 --scene @S.json --audio-out @link.json", "--audio-out @link.json is the --scene file @S.json"},
    {"SoundAndRecordInOneFile", "--headless --seconds 1 --record @x.wav --audio-out @./x.wav",
     "--record @x.wav and --audio-out @./x.wav name one file"},
    {"AnalyticsAndReportInOneFile", "--headless --autopilot --seconds 1 --analytics @r.html --report @r.html",
     "--analytics @r.html and --report @r.html name one file"},
    {"HapticsLogOverTheScene", "--headless --seconds 1 --scene @S.json --haptics-log @link.json",
     "--haptics-log @link.json is the --scene file @S.json"},
    {"HapticsLogAndAnalyticsInOneFile", "--headless --seconds 1 --analytics @x.jsonl --haptics-log @./x.jsonl",
     "--analytics @x.jsonl and --haptics-log @./x.jsonl name one file"},
    {"DtThatIsZeroAsAFloat", "--headless --seconds 1 --dt 1e-50",
     "--dt \"1e-50\" is not valid (expected a frame duration in seconds from 0.001 to 1, such as 0.0166667)"},
    {"PictureTooLargeToRender", "--screenshot @s.png --seconds 1 --window 16384x16384",
     "--window \"16384x16384\" is not valid (expected WIDTHxHEIGHT in pixels, each 16 to 8192, such as 540x960)"},
    {"RepeatedOption", "--headless --seconds 1 --seed 1 --seed 2", "--seed is given 2 times (expected it once)"},
    {"MisspeltOption", "--windwo 540x960", "unknown option --windwo (did you mean --window?)"},
    {"StrayArgument", "--headless --seconds 1 farm.json", "unexpected argument \"farm.json\" (expected options only)"},
    {"MissingValue", "--headless --seconds", "--seconds"},
};

// Adds a small scene, an empty timeline and two links to the scene, so that tests can name one
// file in different ways and see whether it or its folder has changed.
class FileSafetyTest : public BadInputTest {
protected:
    void SetUp() override {
        BadInputTest::SetUp();
        // A skip in the base SetUp returns from that function only, and control comes back here.
        // With dir still empty, the writes below would land in the current directory.
        if (binary.empty()) return;
        scene = Write("S.json", "{\n  \"objects\": [ { \"name\": \"Ground\" } ]\n}\n");
        timeline = Write("T.json", "{\"events\": []}\n");
        // The symbolic link holds the bare name S.json, which is resolved in the link's own
        // folder. hard.json is a second name of the same file, so a write through either one would
        // change the scene.
        std::system(("ln -s S.json '" + dir + "link.json' && ln '" + scene + "' '" + dir + "hard.json'").c_str());
    }

    std::string Args(std::string _args) const {
        // The search goes on behind the folder just put in, so an "@" in the folder's own path is
        // not replaced again, which would never end. Every "@" of the text is replaced, so a
        // template reference cannot be passed this way.
        for (size_t at = _args.find('@'); at != std::string::npos; at = _args.find('@', at + dir.size()))
            _args.replace(at, 1, dir);
        return _args;
    }
    // What the latest run wrote to stdout.
    std::string Out() const { return Read(dir + "out.txt"); }
    // Names in the folder that no case made: a leftover temporary file shows here.
    std::string Listing() const {
        // -A also lists names that start with a dot, as the program's temporary files do
        // (".h.txt.tmp."). out.txt and err.txt are left out because Orchard makes them itself. The
        // list is written next to the folder, not into it, so it never lists itself; the process
        // id keeps apart test processes that run at the same time.
        std::system(("ls -A '" + dir + "' | grep -v -x -e out.txt -e err.txt > '" + dir + "../ls_" + std::to_string(getpid()) + "'").c_str());
        return Read(dir + "../ls_" + std::to_string(getpid()));
    }

    // Full paths of S.json and T.json.
    std::string scene, timeline;
};

TEST_F(FileSafetyTest, WhatCannotRunIsRefusedUpFrontAndNoFileIsTouched) {
    // Taken before the first run, so every case is compared with the untouched state and not with
    // what the case before it left.
    const std::string sceneText = Read(scene), timelineText = Read(timeline), before = Listing();
    for (const RefusedRun& c : kRefused) {
        SCOPED_TRACE(c.name);
        std::string err;
        // 2 stands for a wrong command line, while files that are read and found bad end with 1 in
        // the tests above.
        EXPECT_EQ(Orchard(Args(c.args), err), 2);
        EXPECT_EQ(err.rfind("orchard: " + Args(c.message), 0), 0u) << err;
        // Nothing may be printed to stdout, not even the beginning of a run.
        EXPECT_EQ(Out(), "");
        EXPECT_EQ(Read(scene), sceneText);
        EXPECT_EQ(Read(timeline), timelineText);
        EXPECT_EQ(Listing(), before) << "no output was made";
    }
}

TEST_F(FileSafetyTest, AFileTooLongIsRefusedWithoutReadingIt) {
    std::string err;
    // A sparse gigabyte: its size is all that is looked at.
    const std::string big = dir + "big.json";
    // truncate sets the length without writing data, so the file takes next to no disk space.
    // ASSERT ends the test if this fails, since the checks below would be meaningless without the
    // file.
    ASSERT_EQ(std::system(("truncate -s 1G '" + big + "'").c_str()), 0);
    for (const std::string& args : {"--headless --seconds 1 --scene '" + big + "'", "--validate-scene '" + big + "'",
                                    "--headless --seconds 1 --sounds '" + big + "'"}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(Orchard(args, err), 1);
        // 1073741824 is 1024 * 1024 * 1024, and the limit of 16777216 is 16 * 1024 * 1024.
        EXPECT_TRUE(HasFault(err, big, 0, "the file is 1073741824 bytes long (expected at most 16777216 bytes, 16 MB)")) << err;
    }
    // A device without an end is read only to one byte past the limit.
    EXPECT_EQ(Orchard("--headless --seconds 1 --input /dev/zero", err), 1);
    // The device has no length to report beforehand, so the message says "more than" the limit
    // where the one above gives an exact size.
    EXPECT_TRUE(HasFault(err, "/dev/zero", 0, "the file is more than 16777216 bytes long")) << err;
    // Frames recorded beyond any real session would play for days.
    const std::string endless = Write("endless.json", "{\"events\": [],\n \"frames\": [[1000000000000, 0]]}\n");
    EXPECT_EQ(Orchard("--headless --seconds 1 --input '" + endless + "'", err), 1);
    EXPECT_TRUE(HasFault(err, endless, 2, "frame run 0 [1000000000000,0] takes the recorded frames past 10000000 "
                                          "(expected at most 10000000 frames in all")) << err;
}

// An output that cannot be written is named with the reason, the run ends
// non-zero and says nothing of it as written, and the other outputs are still written whole.
TEST_F(FileSafetyTest, AFailedWriteIsReportedAndTheOtherOutputsAreStillWritten) {
    // Every write to /dev/full fails with "No space left on device", which gives a full disk
    // without filling one.
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full on this machine";
    struct Case {
        const char* args;
        const char* failure;   // a line of stderr
        const char* written;   // an output that must be whole, "" for none
        const char* notSaid;   // what stdout must not claim
    };
    const Case kCases[] = {
        {"--headless --seconds 1 --analytics /dev/full --record @r.json",
         "orchard: analytics: cannot write /dev/full: No space left on device; analytics events are dropped from now on", "r.json",
         "analytics"},
        {"--headless --seconds 1 --record /dev/full --dump-state @d.json --dump-at 0,1",
         "orchard: --record: cannot write /dev/full: No space left on device", "d.json", "recorded"},
        {"--headless --seconds 1 --hash-log /dev/full --record @r.json",
         "orchard: --hash-log: cannot write /dev/full: No space left on device", "r.json", "hash"},
        // The autopilot cuts its first fruit within the three seconds: a pulse to write.
        {"--headless --autopilot --seconds 3 --haptics-log /dev/full --record @r.json",
         "orchard: --haptics-log: cannot write /dev/full: No space left on device", "r.json", "haptic"},
        {"--headless --seconds 1 --dump-state /dev/full --dump-at 0 --record @r.json",
         "orchard: --dump-state: cannot write /dev/full: No space left on device", "r.json", "snapshots"},
        {"--headless --seconds 1 --audio-out /dev/full --record @r.json",
         "orchard: --audio-out: cannot write /dev/full: No space left on device", "r.json", "audio"},
        {"--headless --autopilot --seconds 1 --report-json /dev/full --report @r.html",
         "orchard: --report-json: cannot write /dev/full: No space left on device", "r.html", "economy figures"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.args);
        std::string err;
        EXPECT_EQ(Orchard(Args(c.args), err), 1);
        // The newline is part of the search, so nothing may follow the failure on its line.
        EXPECT_NE(err.find(std::string(c.failure) + "\n"), std::string::npos) << err;
        EXPECT_EQ(Out().find(c.notSaid), std::string::npos) << Out();
        std::string other = Read(dir + c.written);
        EXPECT_FALSE(other.empty());
        EXPECT_NE(Out().find(dir + c.written), std::string::npos) << "the other output is reported written: " << Out();
        // A file that was cut off would not parse as JSON. The HTML report has no such check; for
        // it, not being empty and being named on stdout must do.
        if (std::string(c.written).find(".json") != std::string::npos) {
            EXPECT_TRUE(nlohmann::json::accept(other)) << other.substr(0, 200);
        }
        // Several cases write r.json. Without the removal, a later case could pass on the file an
        // earlier one left.
        std::remove((dir + c.written).c_str());
    }
}

// Ctrl+C or a TERM in the middle of a long run: the run stops between two
// frames, writes what it has whole, and exits with 128 + the signal.
TEST_F(FileSafetyTest, AStoppedRunWritesWhatItHasAndExitsNonZero) {
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        // Orchard cannot be used here: it returns only when the program has ended, and this test
        // needs the process id while the run goes on.
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // "exec" replaces the shell with the program under the same process id, so the kill
            // below reaches the program itself and waitpid returns its own status. The 3000
            // seconds are far more than is played before the signal, and the second snapshot, at
            // 2999, lies beyond that point.
            std::string command = "exec '" + binary + "' " +
                                  Args("--headless --autopilot --seconds 3000 --record @r.json --hash-log @h.txt "
                                       "--analytics @a.jsonl --dump-state @d.json --dump-at 0,2999 --report-json @e.json") +
                                  " >'" + dir + "out.txt' 2>'" + dir + "err.txt' </dev/null";
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            // Reached only if the shell could not be started. _exit leaves the child without
            // running the exit handlers or flushing the buffers it shares with the test process
            // through fork.
            _exit(127);
        }
        // The run is under way once its temporary files are there and it has played a while.
        for (int i = 0; i < 600 && Listing().find(".h.txt.tmp.") == std::string::npos; ++i) usleep(10000);
        usleep(500000);
        kill(pid, signal);
        int raw = 0;
        // Blocks until the program has written its files and ended, so everything read below is
        // final.
        ASSERT_EQ(waitpid(pid, &raw, 0), pid);
        // A program that left the signal to its default action would be ended by it and have no
        // exit code to compare.
        ASSERT_TRUE(WIFEXITED(raw)) << "ended by a signal";
        // SIGINT is 2 and SIGTERM is 15, so the codes are 130 and 143.
        EXPECT_EQ(WEXITSTATUS(raw), 128 + signal);
        std::string err = Read(dir + "err.txt");
        EXPECT_NE(err.find(std::string("orchard: stopped by ") + (signal == SIGINT ? "SIGINT" : "SIGTERM") + " at "), std::string::npos) << err;
        // parse throws on a file that was cut off, which fails the test, so these three lines also
        // check that each JSON file is whole.
        nlohmann::json record = nlohmann::json::parse(Read(dir + "r.json"));
        nlohmann::json dump = nlohmann::json::parse(Read(dir + "d.json"));
        nlohmann::json report = nlohmann::json::parse(Read(dir + "e.json"));
        EXPECT_EQ(dump["snapshots"].size(), 1u) << "the snapshot at 0, not the one never reached";
        // The first number of the first pair is a count of frames, so at least one frame was
        // recorded before the stop.
        EXPECT_GT(record["frames"][0][0].get<uint64_t>(), 0u);
        // The header is followed directly by the row of frame 0, so the log starts at the
        // beginning of the run.
        EXPECT_NE(Read(dir + "h.txt").find("# frame game_time state_hash\n0 "), std::string::npos);
        EXPECT_NE(Read(dir + "a.jsonl").find("level_start"), std::string::npos);
        // No temporary file may stay behind once the outputs carry their final names.
        EXPECT_EQ(Listing().find(".tmp."), std::string::npos) << Listing();
        // Clears the way for the second signal, whose checks could otherwise pass on the files of
        // the first.
        for (const char* f : {"r.json", "h.txt", "a.jsonl", "d.json", "e.json"}) std::remove((dir + f).c_str());
    }
}

}  // namespace
}  // namespace orchard::test
