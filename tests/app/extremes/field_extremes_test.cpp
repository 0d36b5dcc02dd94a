// Every ranged scene-data field of the built-in farm at the lowest and at the
// highest value that the loader accepts, one field at a time: the next value
// past it is refused, and a headless autopilot run of the farm with it ends
// with status 0 (finite transforms, invariants kept, no runaway copies) within
// a wall-time bound; under the
// sanitizers any report ends the program. The fields come from the component
// registry, so a field that gains a range is swept with no change here.
//
// Each value goes to every component of the field's type in the farm (objects
// and templates alike): the farm's instances of one type play together (all
// plots, all stalls, every collider), and a value that breaks one of them in
// combination with its siblings is found too.
//
// The sanitizer build plays 30 s of game time per case; the Release build
// plays a short smoke of the same table (the table is the same, only the
// length differs). ctest runs the table in shards (SHARDS in this folder).
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "app/extremes/ranged_fields.h"
#include "app/game_session.h"
#include "app/headless_mode.h"
#include "platform/core/stop_signal.h"
#include "platform/data/builtin_scene.h"
#include "platform/data/scene_loader.h"
#include "platform/scene/component_registry.h"
#include "support/sanitizers.h"

namespace orchard::test {
namespace {

// Wall seconds a case may take. On an idle core a case takes 1.9 s with the
// sanitizers and 0.16 s without; the slowest (every box collider 1000 units
// wide) 10 s and 5 s. The limits give that case ten times as long, for a
// loaded 2-core machine.
#if defined(ORCHARD_UNDER_ASAN)
constexpr double kGameSeconds = 30.0;
constexpr double kWallLimit = 120.0;
#else
constexpr double kGameSeconds = 5.0;
constexpr double kWallLimit = 60.0;
#endif

struct SweepCase {
    RangedField field;
    bool highest = false;
    double value = 0.0;
    int components = 0;  // components of the farm that take the value

    std::string TestName() const {
        std::string n;
        for (char c : field.Name()) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        while (n.find("__") != std::string::npos) n.erase(n.find("__"), 1);
        return n + (highest ? "_Highest" : "_Lowest");
    }
};

// gtest names a failing case by its field and value, not by its bytes.
void PrintTo(const SweepCase& _case, std::ostream* _out) {
    *_out << _case.field.Name() << " = " << nlohmann::json(_case.value).dump() << " in " << _case.components << " components";
}

const nlohmann::json& Farm() {
    static const nlohmann::json farm = nlohmann::json::parse(BuiltinSceneText());
    return farm;
}

// The table: each ranged field of each registered type, both ends; types the farm does not hold are left out.
std::vector<SweepCase> Cases() {
    RegisterAllComponents();
    std::vector<SweepCase> cases;
    nlohmann::json scratch = Farm();  // where the values go does not depend on the values before
    for (const RangedField& f : RangedFields(ComponentRegistry::Global())) {
        for (bool high : {false, true}) {
            SweepCase c{f, high, high ? HighestAllowed(f) : LowestAllowed(f)};
            c.components = SetEverywhere(scratch, f, c.value);
            if (c.components > 0) cases.push_back(std::move(c));
        }
    }
    return cases;
}

std::string SceneWith(const SweepCase& _case, double _value) {
    nlohmann::json scene = Farm();
    SetEverywhere(scene, _case.field, _value);
    return scene.dump(1);
}

// The next value past the bound of a case, in the field's own type; false when the bound is the type's own end.
bool PastTheBound(const SweepCase& _case, double& _past) {
    const FieldRange& r = _case.field.range;
    const bool whole = _case.field.element == FieldKind::INT;
    if (_case.highest) {
        if (r.max == FieldRange::kNone) return false;
        _past = whole ? _case.value + 1 : std::nextafter(static_cast<float>(_case.value), std::numeric_limits<float>::infinity());
    } else {
        if (r.min == -FieldRange::kNone) return false;
        _past = whole ? _case.value - 1 : std::nextafter(static_cast<float>(_case.value), -std::numeric_limits<float>::infinity());
    }
    return true;
}

// Ends a case that runs past the wall limit: first as a signal does (the run
// stops before its next frame and says so), and if a frame itself never ends,
// the whole program, naming the case.
class Watchdog {
public:
    Watchdog(std::string _name, double _seconds) : name(std::move(_name)) {
        thread = std::thread([this, _seconds] {
            std::unique_lock lock(mutex);
            auto limit = std::chrono::duration<double>(_seconds);
            if (done.wait_for(lock, limit, [this] { return finished; })) return;
            fired = true;
            kill(getpid(), SIGTERM);
            if (done.wait_for(lock, limit / 4, [this] { return finished; })) return;
            std::fprintf(stderr, "%s: a frame has not ended %.0f s past the wall limit\n", name.c_str(), _seconds / 4);
            std::abort();
        });
    }
    ~Watchdog() {
        {
            std::lock_guard lock(mutex);
            finished = true;
        }
        done.notify_all();
        thread.join();
    }
    bool Fired() const { return fired; }

private:
    std::string name;
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::atomic<bool> fired = false;
    std::thread thread;
};

class FieldExtremesTest : public ::testing::TestWithParam<SweepCase> {
protected:
    static void SetUpTestSuite() {
        dir = std::filesystem::temp_directory_path() / ("orchard_extremes_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(dir); }
    static inline std::filesystem::path dir;
};

TEST_P(FieldExtremesTest, LoadsAndRunsAtTheEnd) {
    const SweepCase& c = GetParam();
    const std::string name = c.field.Name() + " = " + nlohmann::json(c.value).dump();
    SCOPED_TRACE(name + " in " + std::to_string(c.components) + " components");

    // The value sits at the very end of what the loader takes: the next value past it is refused (and the run
    // below loads the value itself).
    if (double past; PastTheBound(c, past)) {
        SceneLoadResult refused = LoadScene(SceneWith(c, past), "farm.json (swept)");
        ASSERT_FALSE(refused.Ok()) << c.field.Name() << " = " << past << " loads";
        EXPECT_NE(refused.faults.front().Text().find(c.field.path.back()), std::string::npos) << refused.faults.front().Text();
    }

    const std::filesystem::path file = dir / (c.TestName() + ".json");
    std::ofstream(file) << SceneWith(c, c.value);
    AppOptions options;
    options.mode = RunMode::HEADLESS;
    options.scenePath = file.string();
    options.autopilot = true;
    options.seconds = kGameSeconds;
    options.secondsGiven = true;
    std::ostringstream out, err;
    int status = -1;
    auto start = std::chrono::steady_clock::now();
    {
        Watchdog watchdog(name, kWallLimit);
        status = RunHeadless(options, out, err);
        EXPECT_FALSE(watchdog.Fired()) << "the run took more than " << kWallLimit << " s of wall time";
    }
    StopSignal::Reset();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(status, 0) << err.str() << out.str();
    EXPECT_NE(out.str().find(std::to_string(static_cast<int>(kGameSeconds)) + ".000 s of game time"), std::string::npos)
        << out.str();
    std::filesystem::remove(file);
    RecordProperty("wall_seconds", std::to_string(wall));
}

void TypesIn(const nlohmann::json& _object, std::set<std::string>& _types) {
    for (const nlohmann::json& c : _object.value("components", nlohmann::json::array())) _types.insert(c.value("type", ""));
    for (const nlohmann::json& child : _object.value("children", nlohmann::json::array())) TypesIn(child, _types);
}

// Every ranged field of every type that the farm holds has both of its ends in
// the table, also those inside records and lists of records.
TEST(FieldExtremesTable, HoldsBothEndsOfEveryRangedFieldOfTheFarmsTypes) {
    std::set<std::string> types;
    for (const char* section : {"objects", "templates"})
        for (const nlohmann::json& o : Farm()[section]) TypesIn(o, types);
    const std::vector<SweepCase> cases = Cases();
    ASSERT_FALSE(cases.empty());
    for (const RangedField& f : RangedFields(ComponentRegistry::Global())) {
        if (!types.count(f.type)) continue;
        for (bool high : {false, true}) {
            bool found = std::any_of(cases.begin(), cases.end(),
                                     [&](const SweepCase& _c) { return _c.field.Name() == f.Name() && _c.highest == high; });
            EXPECT_TRUE(found) << f.Name() << (high ? " highest" : " lowest") << " has no place in the farm";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Farm, FieldExtremesTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<SweepCase>& _info) { return _info.param.TestName(); });

}  // namespace
}  // namespace orchard::test
