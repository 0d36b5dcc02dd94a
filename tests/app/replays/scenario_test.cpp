// Replays the committed scenario timelines with the orchard binary
// (--input --dump-state) and checks in the dumps what each demonstrates. The
// checks name no positions: the places come from the dump itself.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/autopilot_session.h"
#include "scenarios.h"

namespace orchard::test {
namespace {

using nlohmann::json;

std::string ReadFile(const std::string& _path) {
    std::ifstream in(_path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// One snapshot of a dump, looked up by object path.
class Snapshot {
public:
    explicit Snapshot(const json& _s) : s(&_s) {}
    double Time() const { return (*s)["time"].get<double>(); }
    const json* Object(const std::string& _path) const {
        for (const json& o : (*s)["objects"])
            if (o["path"] == _path) return &o;
        return nullptr;
    }
    // Fields of the first component of _type on the object at _path.
    const json* Fields(const std::string& _path, const std::string& _type) const {
        const json* o = Object(_path);
        return o ? FieldsOf(*o, _type) : nullptr;
    }
    static const json* FieldsOf(const json& _object, const std::string& _type) {
        for (const json& c : _object["components"])
            if (c["type"] == _type) return &c["fields"];
        return nullptr;
    }
    // Every object that carries a component of _type, with its fields.
    std::vector<std::pair<const json*, const json*>> All(const std::string& _type) const {
        std::vector<std::pair<const json*, const json*>> out;
        for (const json& o : (*s)["objects"])
            if (const json* f = FieldsOf(o, _type)) out.push_back({&o, f});
        return out;
    }
    // The player: the object with the StickmanController.
    const json& Player() const { return *All("StickmanController").at(0).first; }
    const json& PlayerFields() const { return *All("StickmanController").at(0).second; }
    std::string Label(const std::string& _path) const {
        const json* t = Fields(_path, "Text");
        return t ? (*t)["text"].get<std::string>() : std::string();
    }

private:
    const json* s;
};

Vec3 PositionOf(const json& _object) {
    const json& p = _object["position"];
    return {p[0].get<float>(), p[1].get<float>(), p[2].get<float>()};
}

class ScenarioTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* bin = std::getenv("ORCHARD_BIN");
        if (!bin) GTEST_SKIP() << "ORCHARD_BIN is not set (run through ctest)";
        binary = bin;
        // One folder per process: other checkouts may run the same tests at once.
        dir = ::testing::TempDir() + "scenario_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
              std::to_string(getpid()) + "/";
        std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
    }
    void TearDown() override {
        if (!dir.empty()) std::system(("rm -rf '" + dir + "'").c_str());
    }

    // The timeline of _scenario: its events and the game time of the last one.
    json Timeline(const Scenario& _scenario, double& _lastEvent) {
        std::string text = ReadFile(ScenarioPath(_scenario));
        EXPECT_FALSE(text.empty()) << "no file " << ScenarioPath(_scenario);
        json t = json::parse(text, nullptr, false);
        _lastEvent = 0.0;
        if (t.is_discarded() || !t.contains("events")) return json::array();
        for (const json& e : t["events"]) _lastEvent = std::max(_lastEvent, e["t"].get<double>());
        return t["events"];
    }

    // Replays _scenario to its end with snapshots at _times; false when the run fails.
    bool Replay(const Scenario& _scenario, const std::vector<double>& _times, const std::string& _extra = "") {
        double last = 0.0;
        Timeline(_scenario, last);
        end = last + _scenario.tail;
        std::string at;
        for (double t : _times) {
            if (t > end) continue;
            char b[32];
            std::snprintf(b, sizeof b, "%s%.17g", at.empty() ? "" : ",", t);
            at += b;
        }
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.17g", end);
        const std::string command = "'" + binary + "' --headless --seconds " + seconds + " --input '" +
                                    ScenarioPath(_scenario) + "' --dump-state '" + dir + "dump.json' --dump-at " + at +
                                    " " + _extra + " >'" + dir + "out.txt' 2>'" + dir + "err.txt'";
        const int status = std::system(command.c_str());
        err = ReadFile(dir + "err.txt");
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
        dump = json::parse(ReadFile(dir + "dump.json"));
        snapshots.clear();
        for (const json& s : dump["snapshots"]) snapshots.emplace_back(s);
        return !snapshots.empty();
    }

    static std::vector<double> Every(double _from, double _to, double _step) {
        std::vector<double> t;
        for (double x = _from; x <= _to + 1e-9; x += _step) t.push_back(x);
        return t;
    }

    std::string binary, dir, err;
    double end = 0.0;
    json dump;
    std::vector<Snapshot> snapshots;
};

// (a) The vehicle drives, stops at the shore with the stick still pushed, and turns along it.
TEST_F(ScenarioTest, ShoreDrivesStopsAtTheWaterAndTurns) {
    double last = 0.0;
    json events = Timeline(kShore, last);
    ASSERT_EQ(events.size(), 3u) << "north, then east, then at rest";
    const double turn = events[1]["t"].get<double>();
    ASSERT_TRUE(Replay(kShore, {turn - 0.75, turn, last})) << err;
    ASSERT_EQ(snapshots.size(), 3u);
    const Snapshot& standing = snapshots[0];
    const Snapshot& before = snapshots[1];
    const Snapshot& after = snapshots[2];

    // Pushed towards the water, it stands still: the stick is deflected, the vehicle does not move.
    const json* stick = before.All("VirtualJoystick").at(0).second;
    EXPECT_GT(std::hypot((*stick)["direction"][0].get<float>(), (*stick)["direction"][1].get<float>()), 0.9f);
    EXPECT_LT(Distance(PositionOf(standing.Player()), PositionOf(before.Player())), 1e-4f);
    // It stands within a couple of units of the ground's far edge, on the ground.
    const json& ground = *before.Object("Ground");
    const json* box = Snapshot::FieldsOf(ground, "BoxCollider");
    ASSERT_NE(box, nullptr);
    const float edge = PositionOf(ground).z + 0.5f * (*box)["size"][2].get<float>() * ground["scale"][2].get<float>();
    const Vec3 stop = PositionOf(before.Player());
    EXPECT_LT(stop.z, edge);
    EXPECT_GT(stop.z, edge - 2.5f) << "it stopped short of the shore";

    // Turned right (screen right is world +x along this shore), it drives on along the water.
    const Vec3 moved = PositionOf(after.Player());
    EXPECT_GT(moved.x - stop.x, 5.0f);
    EXPECT_NEAR(moved.z, stop.z, 0.2f);
    EXPECT_NEAR(after.Player()["rotation"][1].get<float>(), 90.0f, 1.0f);
}

// (b) Harvest, feed the blender, carry smoothies: each shows in the dump, in that order.
TEST_F(ScenarioTest, HarvestFeedTheBlenderAndCarrySmoothies) {
    double last = 0.0;
    Timeline(kHarvestBlend, last);
    ASSERT_TRUE(Replay(kHarvestBlend, Every(0.5, last + kHarvestBlend.tail, 0.5))) << err;
    int firstSlices = -1, firstBlending = -1, firstCarried = -1;
    for (size_t i = 0; i < snapshots.size(); ++i) {
        const Snapshot& s = snapshots[i];
        bool slices = false, blending = false;
        for (auto [o, f] : s.All("ContainerScript")) slices = slices || !(*f)["slices"].empty();
        for (auto [o, f] : s.All("BlenderScript")) blending = blending || !(*f)["slices"].empty() || (*f)["on"].get<bool>();
        if (slices && firstSlices < 0) firstSlices = int(i);
        if (blending && firstBlending < 0) firstBlending = int(i);
        if (!s.PlayerFields()["items"].empty() && firstCarried < 0) firstCarried = int(i);
    }
    ASSERT_GE(firstSlices, 0) << "no slice ever lay in the container";
    ASSERT_GE(firstBlending, 0) << "the blender never took a slice";
    ASSERT_GE(firstCarried, 0) << "the player never carried a product";
    EXPECT_LT(firstSlices, firstBlending);
    EXPECT_LT(firstBlending, firstCarried);

    // At the end the stack holds smoothies, and the counter label says so.
    const Snapshot& final = snapshots.back();
    const json& items = final.PlayerFields()["items"];
    EXPECT_GE(items.size(), 3u);
    for (const json& path : items) {
        const json* product = final.Fields(path.get<std::string>(), "SmoothieScript");
        ASSERT_NE(product, nullptr) << path;
        EXPECT_EQ((*product)["state"], "CARRIED");
        EXPECT_EQ((*product)["itemType"], "SMOOTHIE");
    }
    const std::string counter = final.PlayerFields()["itemCounter"].get<std::string>();
    EXPECT_EQ(final.Label(counter), std::to_string(items.size()) + "/" +
                                        std::to_string(final.PlayerFields()["maxSmoothies"].get<int>()));
}

// (c) From the first fruit to coins in the wallet, nothing spent on the way.
TEST_F(ScenarioTest, FromTheFirstFruitToCoinsInTheWallet) {
    double last = 0.0;
    Timeline(kToCoins, last);
    ASSERT_TRUE(Replay(kToCoins, Every(1.0, last + kToCoins.tail, 1.0))) << err;
    bool onShelf = false, cashOnPile = false;
    for (const Snapshot& s : snapshots) {
        for (auto [o, f] : s.All("StallScript")) onShelf = onShelf || !(*f)["items"].empty();
        cashOnPile = cashOnPile || !s.All("CoinScript").empty();
        EXPECT_GE(s.PlayerFields()["coins"].get<int>(), 0);
    }
    EXPECT_TRUE(onShelf) << "no product ever stood on a stall's shelf";
    EXPECT_TRUE(cashOnPile) << "no cash was ever paid onto a pile";
    const Snapshot& final = snapshots.back();
    const int coins = final.PlayerFields()["coins"].get<int>();
    EXPECT_GE(coins, 25);
    EXPECT_EQ(coins % 5, 0) << "cash comes in fives";
    EXPECT_EQ(final.Label(final.PlayerFields()["coinText"].get<std::string>()), std::to_string(coins) + "$");
    for (auto [o, f] : final.All("BuildScript")) EXPECT_EQ((*f)["capacity"], 0) << (*o)["path"];
}

// (d) A build zone paid and built, and a vehicle upgrade bought on the panel through a press event.
TEST_F(ScenarioTest, BuildsAZoneAndBuysAVehicleUpgradeOnThePanel) {
    double last = 0.0;
    json events = Timeline(kBuildUpgrade, last);
    ASSERT_TRUE(Replay(kBuildUpgrade, {0.0, last + kBuildUpgrade.tail}, "--haptics-log '" + dir + "pulses.jsonl'")) << err;
    ASSERT_EQ(snapshots.size(), 2u);
    const Snapshot& start = snapshots[0];
    const Snapshot& final = snapshots[1];

    int built = 0;
    for (auto [o, f] : final.All("BuildScript")) {
        if ((*f)["built"].get<bool>()) {
            ++built;
            EXPECT_EQ((*f)["capacity"], (*f)["maxCapacity"]) << "built before it was paid: " << (*o)["path"];
        }
    }
    EXPECT_GE(built, 1);
    EXPECT_GT(final.All("StallScript").size() + final.All("FruitSpawner").size() + final.All("BlenderScript").size(),
              start.All("StallScript").size() + start.All("FruitSpawner").size() + start.All("BlenderScript").size())
        << "no building was raised";

    // The levels came from presses of the panel's buttons bound to the vehicle purchases.
    const json& p = final.PlayerFields();
    const int levels = p["speedLevel"].get<int>() + p["manipLevel"].get<int>() + p["containerLevel"].get<int>();
    EXPECT_GE(levels, 1);
    int vehiclePresses = 0;
    for (const json& e : events) {
        if (!e.contains("press")) continue;
        const json* button = final.Fields(e["press"].get<std::string>(), "Button");
        ASSERT_NE(button, nullptr) << e["press"];
        const std::string op = (*button)["operation"].get<std::string>();
        if (op != "UpgradeWheels" && op != "UpgradeManipulators" && op != "UpgradeContainer") continue;
        ++vehiclePresses;
        EXPECT_EQ((*button)["component"], "UpgradeHandler");
        // Its price label moved on to the next rung of the ladder.
        EXPECT_EQ(final.Label(e["press"].get<std::string>() + "/Price"), "$500") << op;
    }
    EXPECT_EQ(vehiclePresses, levels) << "every vehicle level was bought by one press, and no press was refused";
    EXPECT_GE(p["coins"].get<int>(), 0);

    // Each purchase on a panel played the success pattern in the frame of its
    // press; a press short of coins plays nothing.
    auto bought = [](const Snapshot& _s) {
        const json& f = _s.PlayerFields();
        size_t n = f["speedLevel"].get<size_t>() + f["manipLevel"].get<size_t>() + f["containerLevel"].get<size_t>();
        for (auto [o, u] : _s.All("UpgradeHandler"))
            n += (*u)["farmLevel"].get<size_t>() + (*u)["workerLevel"].get<size_t>() + (*u)["capacityLevel"].get<size_t>();
        return n + _s.All("WorkerScript").size();
    };
    std::vector<double> presses;
    for (const json& e : events)
        if (e.contains("press") && e["press"].get<std::string>().find("/Close") == std::string::npos)
            presses.push_back(e["t"].get<double>());
    std::istringstream lines(ReadFile(dir + "pulses.jsonl"));
    size_t successes = 0, soft = 0;
    for (std::string line; std::getline(lines, line);) {
        const json pulse = json::parse(line);
        soft += pulse["kind"] == "soft_impact";
        if (pulse["kind"] != "success") continue;
        ++successes;
        const double t = pulse["time"].get<double>();
        EXPECT_TRUE(std::any_of(presses.begin(), presses.end(), [t](double _p) { return std::abs(_p - t) < 1.5 / 60.0; }))
            << "a success pattern at " << t << " without a purchase pressed";
    }
    // A press short of coins, when the autopilot made one, is among the presses and plays nothing.
    EXPECT_LE(bought(final) - bought(start), presses.size());
    EXPECT_EQ(successes, bought(final) - bought(start));
    EXPECT_GT(soft, 0u) << "fruit was cut and coins came in";
}

// (e) A worker hired on the panel stocks the stall while the player stands still; analytics are written.
TEST_F(ScenarioTest, AHiredWorkerStocksTheStallWhileThePlayerStandsStill) {
    double last = 0.0;
    json events = Timeline(kWorker, last);
    bool hired = false;
    for (const json& e : events) hired = hired || (e.contains("press") && e["press"].get<std::string>().find("Hire") != std::string::npos);
    const std::string analytics = dir + "analytics.jsonl";
    ASSERT_TRUE(Replay(kWorker, Every(last, last + kWorker.tail, 2.0), "--analytics '" + analytics + "'")) << err;
    ASSERT_GE(snapshots.size(), 20u);

    const Vec3 still = PositionOf(snapshots.front().Player());
    bool carried = false, refilled = false;
    size_t previous = 0;
    for (size_t i = 0; i < snapshots.size(); ++i) {
        const Snapshot& s = snapshots[i];
        ASSERT_FALSE(s.All("WorkerScript").empty()) << "no worker at " << s.Time();
        EXPECT_LT(Distance(PositionOf(s.Player()), still), 1e-4f) << "the player moved at " << s.Time();
        // Whatever the player carries stays on its stack: it stands out of every stall's reach.
        EXPECT_EQ(s.PlayerFields()["items"], snapshots.front().PlayerFields()["items"]) << "the player's stack changed at " << s.Time();
        for (auto [o, f] : s.All("WorkerScript")) carried = carried || !(*f)["items"].empty();
        size_t shelf = 0;
        for (auto [o, f] : s.All("StallScript")) shelf += (*f)["items"].size();
        // Visitors only take from the shelves, so a fuller shelf was stocked by the worker.
        if (i > 0 && shelf > previous) refilled = true;
        previous = shelf;
    }
    EXPECT_TRUE(carried) << "the worker never carried a product";
    EXPECT_TRUE(refilled) << "no shelf filled up while the player stood still";
    EXPECT_TRUE(hired) << "the timeline hires through the panel's button";

    // The level progress events, one JSON object a line.
    std::istringstream lines(ReadFile(analytics));
    std::vector<json> read;
    for (std::string line; std::getline(lines, line);) read.push_back(json::parse(line));
    ASSERT_GE(read.size(), 2u);
    EXPECT_EQ(read[0]["event"], "level_start");
    EXPECT_EQ(read[0]["level"], "0");
    EXPECT_EQ(read[1]["event"], "level_finished");
    EXPECT_EQ(read[1]["level"], "0");
    // Each line carries the game time of its frame: the first at start-up, the finish 40 to 59 s later.
    EXPECT_EQ(read[0]["time"], 0.0);
    EXPECT_EQ(read[0]["frame"], 0);
    EXPECT_GE(read[1]["time"].get<double>(), 40.0);
    EXPECT_LE(read[1]["time"].get<double>(), 59.0 + 1.0 / 60.0);
    EXPECT_NEAR(read[1]["time"].get<double>(), read[1]["frame"].get<double>() / 60.0, 1e-3);
    if (read.size() > 2) {
        EXPECT_EQ(read[2]["time"], read[1]["time"]);
    }
}

// A fresh recording through the command line replays to the very same game.
TEST_F(ScenarioTest, RecordInputWritesATimelineThatReplaysTheSameGame) {
    auto run = [&](const std::string& _args, const std::string& _dump) {
        const std::string command = "'" + binary + "' --headless --seconds 40 --seed 5 --dump-state '" + dir + _dump +
                                    "' --dump-at 10,20,30,40 " + _args + " >'" + dir + "out.txt' 2>'" + dir + "err.txt'";
        const int status = std::system(command.c_str());
        err = ReadFile(dir + "err.txt");
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    ASSERT_TRUE(run("--autopilot --record-input '" + dir + "play.json'", "live.json")) << err;
    EXPECT_NE(ReadFile(dir + "out.txt").find("input events to"), std::string::npos);
    ASSERT_TRUE(run("--input '" + dir + "play.json'", "replay.json")) << err;
    EXPECT_EQ(err, "") << "every recorded event applies in the replay";
    EXPECT_TRUE(GameSnapshots(ReadFile(dir + "live.json")) == GameSnapshots(ReadFile(dir + "replay.json")));
}

// The autopilot needs a player; a scene without one stops before the first frame.
TEST_F(ScenarioTest, TheAutopilotInASceneWithoutAPlayerIsAClearFault) {
    std::ofstream(dir + "empty.json") << "{\"objects\": [{\"name\": \"Rock\"}]}\n";
    const std::string command = "'" + binary + "' --headless --autopilot --seconds 1 --scene '" + dir + "empty.json' >'" +
                                dir + "out.txt' 2>'" + dir + "err.txt'";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
    EXPECT_NE(ReadFile(dir + "err.txt").find("empty.json: --autopilot: the scene has no player (expected an object with a StickmanController)"),
              std::string::npos)
        << ReadFile(dir + "err.txt");
}

}  // namespace
}  // namespace orchard::test
