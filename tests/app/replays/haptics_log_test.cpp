// The haptics log of a replayed scenario on the built-in farm, read beside
// state dumps taken at the very frames of its pulses: the objects' ids show
// which product joined the player's stack and which fruit was cut, pulse by pulse.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "scenarios.h"
#include "support/binary_test.h"

namespace orchard::test {
namespace {

using nlohmann::json;

struct Pulse {
    double time;
    uint64_t frame;
    std::string kind;
};

// The ids of what one snapshot shows: the products on the player's stack and the fruit on the plots.
struct Seen {
    std::vector<uint64_t> stack;
    std::set<uint64_t> fruit;
};

Seen SeenIn(const json& _snapshot) {
    Seen seen;
    for (const json& o : _snapshot["objects"])
        for (const json& c : o["components"]) {
            if (c["type"] == "ItemScript") seen.fruit.insert(o["id"].get<uint64_t>());
            if (c["type"] == "StickmanController")
                for (const json& id : c["refIds"].value("items", json::array())) seen.stack.push_back(id.get<uint64_t>());
        }
    return seen;
}

class HapticsLogTest : public BinaryTest {
protected:
    // Replays _scenario with --haptics-log (and _extra); false when the run fails.
    bool Replay(const Scenario& _scenario, const std::string& _extra) {
        const std::string timeline = ReadFile(ScenarioPath(_scenario));
        json t = json::parse(timeline, nullptr, false);
        if (t.is_discarded()) return false;
        double last = 0.0;
        for (const json& e : t["events"]) last = std::max(last, e["t"].get<double>());
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.17g", last + _scenario.tail);
        outcome = Run("--headless --seconds " + std::string(seconds) + " --input '" + ScenarioPath(_scenario) +
                      "' --haptics-log '" + dir + "pulses.jsonl' " + _extra);
        if (outcome.status != 0) return false;
        pulses.clear();
        std::istringstream lines(ReadFile(dir + "pulses.jsonl"));
        for (std::string line; std::getline(lines, line);) {
            json p = json::parse(line);
            pulses.push_back({p["time"].get<double>(), p["frame"].get<uint64_t>(), p["kind"].get<std::string>()});
        }
        return true;
    }

    Outcome outcome;
    std::vector<Pulse> pulses;
};

TEST_F(HapticsLogTest, EverySoftPulseOfAHarvestIsAFruitCutOrAProductStacked) {
    ASSERT_TRUE(Replay(kHarvestBlend, "")) << outcome.err;
    const std::vector<Pulse> first = pulses;
    ASSERT_FALSE(first.empty());
    // Snapshots at the end of each pulse's frame and of the frame before it.
    std::map<uint64_t, int> perFrame;
    std::string at;
    for (const Pulse& p : first) {
        if (perFrame[p.frame]++ > 0) continue;
        char b[80];
        // A snapshot goes at the first frame whose time reaches its own: half a
        // frame before the pulse's time is its frame, one and a half the frame before.
        std::snprintf(b, sizeof b, "%s%.17g,%.17g", at.empty() ? "" : ",", p.time - 1.5 / 60.0, p.time - 0.5 / 60.0);
        at += b;
    }
    ASSERT_TRUE(Replay(kHarvestBlend, "--dump-state '" + dir + "dump.json' --dump-at " + at)) << outcome.err;
    ASSERT_EQ(pulses.size(), first.size()) << "the same input gives the same pulses";
    for (size_t i = 0; i < pulses.size(); ++i) {
        EXPECT_EQ(pulses[i].frame, first[i].frame) << i;
        EXPECT_EQ(pulses[i].kind, first[i].kind) << i;
    }

    const json dump = json::parse(ReadFile(dir + "dump.json"));
    ASSERT_EQ(dump["snapshots"].size(), 2 * perFrame.size());
    std::set<uint64_t> stacked;
    size_t cut = 0;
    for (size_t s = 0; s + 1 < dump["snapshots"].size(); s += 2) {
        const json& before = dump["snapshots"][s];
        const json& after = dump["snapshots"][s + 1];
        const uint64_t frame = after["frame"].get<uint64_t>();
        ASSERT_EQ(before["frame"].get<uint64_t>() + 1, frame);
        ASSERT_EQ(perFrame.count(frame), 1u) << "a snapshot at the pulse's own frame " << frame;
        const Seen was = SeenIn(before), is = SeenIn(after);
        int events = 0;
        for (uint64_t id : is.stack)
            if (std::find(was.stack.begin(), was.stack.end(), id) == was.stack.end()) {
                EXPECT_TRUE(stacked.insert(id).second) << "product " << id << " was stacked twice";
                ++events;
            }
        for (uint64_t id : was.fruit)
            if (!is.fruit.count(id)) {
                ++cut;
                ++events;
            }
        EXPECT_EQ(events, perFrame[frame]) << "pulses in frame " << frame << " against products stacked and fruit cut";
    }
    for (const Pulse& p : first) EXPECT_EQ(p.kind, "soft_impact") << "nothing is bought in a harvest";
    EXPECT_GE(cut, 3u);
    EXPECT_GE(stacked.size(), 3u);
    // Every product that the player carries at the end came with a pulse of its own.
    const Seen end = SeenIn(dump["snapshots"].back());
    for (uint64_t id : end.stack) EXPECT_EQ(stacked.count(id), 1u) << "product " << id << " joined the stack without a pulse";
}

}  // namespace
}  // namespace orchard::test
