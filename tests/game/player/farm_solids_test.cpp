// The built-in farm played through the orchard binary (--input, --dump-state):
// the vehicle driven at the blender, the smoothie stall and the shore ends
// outside every solid, having slid along them; at the longest frame and the
// top speed no frame ends inside one; a stall built on the standing vehicle
// pushes it out gently. Solids and the vehicle's box are read from the dumps
// and judged from above, without the physics code.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/footprint.h"

namespace orchard::test {
namespace {

using nlohmann::json;

constexpr double kTolerance = 0.01;  // units a frame may end inside a solid (float noise)

std::string ReadFile(const std::string& _path) {
    std::ifstream in(_path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Placed {
    Point2 at;
    double yaw = 0.0;  // degrees
    double scale = 1.0;
};

Placed PlacementOf(const json& _o) {
    return {{_o["position"][0].get<double>(), _o["position"][2].get<double>()}, _o["rotation"][1].get<double>(),
            _o["scale"][0].get<double>()};
}

// The collider's centre offset turned and scaled into the world.
Point2 Offset(const Placed& _p, const json& _center) {
    const double a = _p.yaw * 3.14159265358979 / 180.0;
    const double x = _center[0].get<double>() * _p.scale, z = _center[2].get<double>() * _p.scale;
    return {_p.at.x + x * std::cos(a) + z * std::sin(a), _p.at.z - x * std::sin(a) + z * std::cos(a)};
}

// One snapshot: the vehicle's box and every active solid, seen from above.
struct Frame {
    double time = 0.0;
    Rect2 vehicle;
    std::vector<Rect2> boxes;
    std::vector<Circle2> trunks;
    std::vector<std::string> boxNames, trunkNames;

    // The deepest overlap of the vehicle with a solid, and which.
    double Depth(std::string* _which = nullptr) const {
        double deepest = -1e9;
        for (size_t i = 0; i < boxes.size(); ++i)
            if (double d = OverlapDepth(vehicle, boxes[i]); d > deepest) {
                deepest = d;
                if (_which) *_which = boxNames[i];
            }
        for (size_t i = 0; i < trunks.size(); ++i)
            if (double d = OverlapDepth(vehicle, trunks[i]); d > deepest) {
                deepest = d;
                if (_which) *_which = trunkNames[i];
            }
        return deepest;
    }
};

Frame Read(const json& _snapshot) {
    Frame f;
    f.time = _snapshot["time"].get<double>();
    for (const json& o : _snapshot["objects"]) {
        const bool player = o["tag"] == "Player" && o["path"] == "Player";
        if (!player && (o["layer"] != "Solid" || !o["activeInHierarchy"].get<bool>())) continue;
        const Placed p = PlacementOf(o);
        for (const json& c : o["components"]) {
            if (!c["enabled"].get<bool>() || c["fields"].value("isTrigger", false)) continue;
            const json& fields = c["fields"];
            if (c["type"] == "BoxCollider") {
                const Rect2 r{Offset(p, fields["center"]), 0.5 * fields["size"][0].get<double>() * p.scale,
                              0.5 * fields["size"][2].get<double>() * p.scale, p.yaw};
                if (player) {
                    f.vehicle = r;
                } else {
                    f.boxes.push_back(r);
                    f.boxNames.push_back(o["path"].get<std::string>());
                }
            } else if (c["type"] == "CylinderCollider" && !player) {
                f.trunks.push_back({Offset(p, fields["center"]), fields["radius"].get<double>() * p.scale});
                f.trunkNames.push_back(o["path"].get<std::string>());
            }
        }
    }
    return f;
}

class FarmSolidsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* bin = std::getenv("ORCHARD_BIN");
        const char* source = std::getenv("ORCHARD_SOURCE_DIR");
        if (!bin || !source) GTEST_SKIP() << "ORCHARD_BIN or ORCHARD_SOURCE_DIR is not set (run through ctest)";
        binary = bin;
        farm = std::string(source) + "/assets/scenes/farm.json";
        dir = ::testing::TempDir() + "farm_solids_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
              "_" + std::to_string(getpid()) + "/";
        for (char& ch : dir)
            if (ch == '\'') ch = '_';
        std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
    }
    void TearDown() override {
        if (!dir.empty()) std::system(("rm -rf '" + dir + "'").c_str());
    }

    // Runs the game headless with the stick held at _stick for _hold seconds,
    // then at rest, and returns the snapshots at _times.
    std::vector<Frame> Drive(const std::vector<double>& _stick, double _hold, const std::vector<double>& _times,
                             const std::string& _extra = "") {
        json timeline = {{"events", json::array({{{"t", 0.0}, {"joystick", _stick}},
                                                 {{"t", _hold}, {"joystick", {0.0, 0.0}}}})}};
        std::ofstream(dir + "input.json") << timeline.dump();
        std::string at;
        for (double t : _times) {
            char b[32];
            std::snprintf(b, sizeof b, "%s%.6f", at.empty() ? "" : ",", t);
            at += b;
        }
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.6f", _times.back() + 0.5);
        const std::string command = "'" + binary + "' --headless --seconds " + seconds + " --input '" + dir +
                                    "input.json' --dump-state '" + dir + "dump.json' --dump-at " + at + " " + _extra +
                                    " >'" + dir + "out.txt' 2>'" + dir + "err.txt'";
        const int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command << "\n" << ReadFile(dir + "err.txt");
        std::vector<Frame> frames;
        const json dump = json::parse(ReadFile(dir + "dump.json"), nullptr, false);
        if (dump.is_discarded() || !dump.contains("snapshots")) {
            ADD_FAILURE() << "no dump";
            return frames;
        }
        for (const json& s : dump["snapshots"]) frames.push_back(Read(s));
        return frames;
    }
    // farm.json with _edit applied to its text (one exact replacement), as a file of its own.
    std::string EditedFarm(const std::vector<std::pair<std::string, std::string>>& _edits) {
        std::string text = ReadFile(farm);
        for (const auto& [from, to] : _edits) {
            const size_t at = text.find(from);
            EXPECT_NE(at, std::string::npos) << "farm.json no longer holds: " << from;
            if (at == std::string::npos) continue;
            EXPECT_EQ(text.find(from, at + 1), std::string::npos) << "more than one: " << from;
            text.replace(at, from.size(), to);
        }
        const std::string path = dir + "farm.json";
        std::ofstream(path) << text;
        return path;
    }
    static std::vector<double> Every(double _step, double _from, double _to) {
        std::vector<double> out;
        for (double t = _from; t <= _to + 1e-9; t += _step) out.push_back(t);
        return out;
    }

    std::string binary, farm, dir;
};

struct StickCase {
    const char* what;
    std::vector<double> stick;
    double hold;          // seconds the stick is held
    double contact;       // seconds from the start by which the vehicle has met the solid
    Point2 along;         // unit direction, world, of the solid's face it then slides along
    double minSlide;      // units it must slide along that face after the contact
    double minTravel;     // units from its start at the end, at least
};

void PrintTo(const StickCase& _c, std::ostream* _os) { *_os << _c.what; }

class FarmStickTest : public FarmSolidsTest, public ::testing::WithParamInterface<StickCase> {};

TEST_P(FarmStickTest, TheVehicleEndsOutsideTheSolidsHavingSlidAlong) {
    const StickCase c = GetParam();
    const std::vector<Frame> frames = Drive(c.stick, c.hold, Every(0.25, 0.25, c.hold + 0.5));
    ASSERT_FALSE(frames.empty());
    ASSERT_GT(frames[0].boxes.size() + frames[0].trunks.size(), 50u) << "the farm's solids are in the dump";
    const Frame* atContact = nullptr;
    for (const Frame& f : frames) {
        std::string which;
        EXPECT_LE(f.Depth(&which), kTolerance) << c.what << ": inside " << which << " at " << f.time << " s";
        if (!atContact && f.time >= c.contact - 1e-6) atContact = &f;
    }
    ASSERT_NE(atContact, nullptr);
    const Rect2& end = frames.back().vehicle;
    const Point2 slid{end.centre.x - atContact->vehicle.centre.x, end.centre.z - atContact->vehicle.centre.z};
    EXPECT_GE(Dot2(slid, c.along), c.minSlide) << c.what;
    EXPECT_GT(std::hypot(end.centre.x - 6.0, end.centre.z + 3.0), c.minTravel) << c.what;
}

// Without solids [0, 1] reaches the inside of the blender in about 1.5 s,
// [0.79, -0.61] the inside of the smoothie stall in 1 s, [1, 0] the shore.
INSTANTIATE_TEST_SUITE_P(
    Farm, FarmStickTest,
    ::testing::Values(StickCase{"past the blender's corner and along its south face", {0, 1}, 2.5, 1.0, {1, 0}, 2.5, 10.0},
                      StickCase{"along the smoothie stall's counter", {0.79, -0.61}, 3.0, 1.0, {1, 0}, 1.5, 5.0},
                      StickCase{"to the shore past the trees", {1, 0}, 8.0, 0.25, {0, 0}, 0.0, 35.0}),
    [](const auto& _info) { return "Case" + std::to_string(_info.index); });

struct LongFrameCase {
    const char* what;
    std::vector<double> stick;
};

void PrintTo(const LongFrameCase& _c, std::ostream* _os) { *_os << _c.what; }

class FarmLongFrameTest : public FarmSolidsTest, public ::testing::WithParamInterface<LongFrameCase> {};

TEST_P(FarmLongFrameTest, AtTopSpeedAndTheLongestFrameNoFrameEndsInsideASolid) {
    const LongFrameCase c = GetParam();
    const std::string scene = EditedFarm({{"\"speedLevel\": 0,\n", "\"speedLevel\": 2,\n"}});
    const double dt = 0.333;
    std::vector<double> times;  // every frame's end, from the first at full speed
    for (int k = 1; k <= 18; ++k) times.push_back(dt * k + 1e-4);
    const std::vector<Frame> frames = Drive(c.stick, 5.0, times, "--dt 0.333 --scene '" + scene + "'");
    ASSERT_EQ(frames.size(), times.size());
    for (const Frame& f : frames) {
        std::string which;
        EXPECT_LE(f.Depth(&which), kTolerance) << c.what << ": inside " << which << " at " << f.time << " s";
    }
    // 10 units a second: the 3.3 units of a frame were driven where the way was open.
    const Rect2& a = frames[0].vehicle;
    const Rect2& b = frames[1].vehicle;
    EXPECT_GT(std::hypot(b.centre.x - a.centre.x, b.centre.z - a.centre.z), 0.5) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Farm, FarmLongFrameTest,
                         ::testing::Values(LongFrameCase{"at the blender", {0, 1}},
                                           LongFrameCase{"at the blender, steeper", {-0.3, 1}},
                                           LongFrameCase{"at the smoothie stall", {0.79, -0.61}},
                                           LongFrameCase{"at the stall, straight down the screen", {0, -1}},
                                           LongFrameCase{"at the vehicle panel's trees and beyond", {-1, 0}},
                                           LongFrameCase{"to the shore", {1, 0}}),
                         [](const auto& _info) { return "Case" + std::to_string(_info.index); });

TEST_F(FarmSolidsTest, AStallBuiltOnTheStandingVehiclePushesItOutGently) {
    // The vehicle stands still in the second smoothie stall's zone with its
    // price; the stall rises 1 unit from the zone's middle, right where the
    // paid zone's nudge leaves the vehicle.
    json scene = json::parse(ReadFile(farm), nullptr, false);
    ASSERT_FALSE(scene.is_discarded());
    const json* zone = nullptr;
    json price;
    for (json& o : scene["objects"]) {
        if (o["name"] != "SmoothieStallZone2" || !o.contains("components")) continue;
        zone = &o;
        for (json& c : o["components"])
            if (c["type"] == "BuildScript") {
                c["builds"][0]["position"] = {0.0, 0.0, 1.0};
                price = c["maxCapacity"];
            }
    }
    ASSERT_NE(zone, nullptr);
    ASSERT_TRUE(price.is_number_integer());
    for (json& o : scene["objects"])
        if (o["name"] == "Player" && o.contains("components"))
            for (json& c : o["components"])
                if (c["type"] == "StickmanController") c["coins"] = price;
    for (json& o : scene["objects"])
        if (o["name"] == "Player") o["position"] = (*zone)["position"];
    std::ofstream(dir + "farm.json") << scene.dump();
    const std::vector<Frame> frames = Drive({0, 0}, 0.0, Every(0.1, 3.0, 8.0), "--scene '" + dir + "farm.json'");
    ASSERT_FALSE(frames.empty());
    double deepest = -1e9;
    size_t firstInside = frames.size();
    int nudges = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        const double d = frames[i].Depth();
        if (d > kTolerance && firstInside == frames.size()) firstInside = i;
        deepest = std::max(deepest, d);
        if (i == 0) continue;
        const Rect2& a = frames[i - 1].vehicle;
        const Rect2& b = frames[i].vehicle;
        const double moved = std::hypot(b.centre.x - a.centre.x, b.centre.z - a.centre.z);
        // Gently: no more than 3 units a second between snapshots 0.1 s apart (and
        // the last tenth of a unit or so at once), but for the paid zone's own
        // 1-unit nudge before the stall rises.
        const double gentle = 0.3 + 0.06 + 0.2;
        if (moved > gentle && firstInside == frames.size() && moved < 1.0 + gentle) ++nudges;
        else EXPECT_LE(moved, gentle) << "a jump at " << frames[i].time << " s";
    }
    EXPECT_LE(nudges, 1);
    ASSERT_LT(firstInside, frames.size()) << "the stall rose on the vehicle";
    EXPECT_GT(deepest, 1.0);
    std::string which;
    EXPECT_LE(frames.back().Depth(&which), kTolerance) << "still inside " << which;
    // It stands still once out.
    const Rect2& a = frames[frames.size() - 5].vehicle;
    const Rect2& b = frames.back().vehicle;
    EXPECT_LT(std::hypot(b.centre.x - a.centre.x, b.centre.z - a.centre.z), 1e-3);
}

}  // namespace
}  // namespace orchard::test
