#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace orchard::test {
namespace {

using nlohmann::json;

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
    std::string html;
    json figures;
};

std::string Read(const std::string& _path) {
    std::ifstream in(_path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Folder(const std::string& _name) {
    const std::string dir = ::testing::TempDir() + "orchard_report_test_" + _name + "/";
    std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
    return dir;
}

// Runs the game binary headless with the autopilot and both reports.
std::optional<Outcome> Play(const std::string& _dir, const std::string& _args) {
    const char* bin = std::getenv("ORCHARD_BIN");
    if (!bin) return std::nullopt;
    const std::string html = _dir + "r.html", figures = _dir + "r.json";
    std::system(("rm -f '" + html + "' '" + figures + "'").c_str());
    const std::string command = std::string("'") + bin + "' --headless --autopilot " + _args + " --report '" + html +
                                "' --report-json '" + figures + "' >'" + _dir + "out.txt' 2>'" + _dir + "err.txt' </dev/null";
    const int raw = std::system(command.c_str());
    Outcome o;
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    o.out = Read(_dir + "out.txt");
    o.err = Read(_dir + "err.txt");
    o.html = Read(html);
    const std::string text = Read(figures);
    o.figures = json::parse(text, nullptr, false);
    return o;
}

std::string SceneFile() {
    const char* dir = std::getenv("ORCHARD_SOURCE_DIR");
    return std::string(dir ? dir : ".") + "/assets/scenes/farm.json";
}

// The object of the scene document at a path of names ("A/B"), or nullptr.
json* FindObject(json& _objects, const std::string& _path) {
    const size_t slash = _path.find('/');
    const std::string head = _path.substr(0, slash);
    for (json& o : _objects) {
        if (o.value("name", "") != head) continue;
        if (slash == std::string::npos) return &o;
        if (o.contains("children"))
            if (json* found = FindObject(o["children"], _path.substr(slash + 1))) return found;
    }
    return nullptr;
}

// Every price of a zone in the scene document: build entries, zone prices and machine level prices.
int64_t HighestPrice(const json& _node) {
    int64_t most = 250;  // the price of a machine level without an entry
    if (_node.is_object()) {
        for (auto it = _node.begin(); it != _node.end(); ++it) {
            if (it.key() == "maxCapacity" && it->is_number_integer()) most = std::max(most, it->get<int64_t>());
            if (it.key() == "capacities" && it->is_array())
                for (const json& c : *it) most = std::max(most, c.get<int64_t>());
            most = std::max(most, HighestPrice(*it));
        }
    } else if (_node.is_array()) {
        for (const json& c : _node) most = std::max(most, HighestPrice(c));
    }
    return most;
}

// The build and upgrade zones of the scene document.
int64_t ZoneCount(const json& _node) {
    int64_t n = 0;
    if (_node.is_object()) {
        if (_node.value("type", "") == "BuildScript" || _node.value("type", "") == "UpgradeScript") ++n;
        for (const json& c : _node) n += ZoneCount(c);
    } else if (_node.is_array()) {
        for (const json& c : _node) n += ZoneCount(c);
    }
    return n;
}

// Coins earned by game time _t: the first sample at or after it.
int64_t EarnedBy(const json& _figures, double _t) {
    for (const json& s : _figures["samples"])
        if (s["time"].get<double>() + 1e-6 >= _t) return s["earned"].get<int64_t>();
    return _figures["totals"]["coinsEarned"].get<int64_t>();
}

// Nothing is bought before the coins for it were earned: at each milestone the
// starting coins and the coins earned so far cover the prices of it and all before it.
void ExpectEachMilestonePaidFor(const json& _figures) {
    int64_t prices = 0;
    const int64_t start = _figures["totals"]["startCoins"].get<int64_t>();
    for (const json& m : _figures["milestones"]) {
        prices += m["price"].get<int64_t>();
        EXPECT_LE(prices, start + EarnedBy(_figures, m["time"].get<double>())) << m.dump();
        EXPECT_GE(m["wallet"].get<int64_t>(), 0) << m.dump();
    }
}

std::optional<double> MilestoneTime(const json& _figures, const std::string& _what) {
    for (const json& m : _figures["milestones"])
        if (m["what"] == _what) return m["time"].get<double>();
    return std::nullopt;
}

// One run of the built-in scene, shared by the tests that read its report.
class EconomyReportTest : public ::testing::Test {
protected:
    static constexpr const char* kRun = "--seconds 200 --seed 4";
    static void SetUpTestSuite() {
        dir = new std::string(Folder("base"));
        std::optional<Outcome> o = Play(*dir, kRun);
        if (o) base = new Outcome(std::move(*o));
    }
    static void TearDownTestSuite() {
        delete base;
        delete dir;
        base = nullptr;
        dir = nullptr;
    }
    void SetUp() override {
        if (!base) GTEST_SKIP() << "ORCHARD_BIN is not set (run through ctest)";
        ASSERT_EQ(base->status, 0) << base->err;
        ASSERT_FALSE(base->figures.is_discarded()) << "the JSON report does not parse";
    }
    static Outcome* base;
    static std::string* dir;
};
Outcome* EconomyReportTest::base = nullptr;
std::string* EconomyReportTest::dir = nullptr;

TEST_F(EconomyReportTest, TheMilestoneTableListsEachPurchaseWithItsPriceFromTheScene) {
    const json& f = base->figures;
    // The cheapest zone of the built-in scene is paid long before 200 s at the
    // autopilot's income; the lead may tune this once the prices settle.
    ASSERT_FALSE(f["milestones"].empty()) << base->html;
    json scene = json::parse(Read(SceneFile()));
    // Other tables (the slices lost per container level) start their rows alike.
    const size_t table = base->html.find("<table id=\"milestones\">");
    ASSERT_NE(table, std::string::npos);
    int number = 0;
    for (const json& m : f["milestones"]) {
        const std::string what = m["what"].get<std::string>();
        ++number;
        // The row of the table: number, then time, then what it was.
        const std::string row = "<tr><td class=\"n\">" + std::to_string(number) + "</td>";
        const size_t at = base->html.find(row, table);
        ASSERT_NE(at, std::string::npos) << row;
        const size_t end = base->html.find("</tr>", at);
        const std::string cells = base->html.substr(at, end - at);
        EXPECT_NE(cells.find("<td>" + what + "</td>"), std::string::npos) << cells;
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "(%.2f s)", m["time"].get<double>());
        EXPECT_NE(cells.find(seconds), std::string::npos) << cells;
        EXPECT_NE(cells.find("<td class=\"n\">" + std::to_string(m["price"].get<int64_t>()) + "</td>"), std::string::npos)
            << cells;
        // A building costs what its zone asks for in the scene file.
        if (what.rfind("built ", 0) == 0) {
            json* zone = FindObject(scene["objects"], what.substr(6));
            ASSERT_NE(zone, nullptr) << what;
            for (const json& c : (*zone)["components"])
                if (c["type"] == "BuildScript") {
                    EXPECT_EQ(m["price"], c["maxCapacity"]) << what;
                }
        }
    }
    ExpectEachMilestonePaidFor(f);
    // The milestones' prices add up to what was spent, but for a zone still being paid into.
    int64_t prices = 0;
    for (const json& m : f["milestones"]) prices += m["price"].get<int64_t>();
    const int64_t spent = f["totals"]["coinsSpent"].get<int64_t>();
    EXPECT_GE(spent, prices);
    EXPECT_LE(spent - prices, HighestPrice(scene) * ZoneCount(scene)) << "more was spent than the unfinished zones hold";
}

TEST_F(EconomyReportTest, ThePageShowsTheFiguresOfTheJson) {
    const json& t = base->figures["totals"];
    auto card = [&](const std::string& _id) {
        const std::string open = "id=\"" + _id + "\">";
        const size_t at = base->html.find(open);
        if (at == std::string::npos) return std::string("(missing)");
        return base->html.substr(at + open.size(), base->html.find('<', at) - at - open.size());
    };
    EXPECT_EQ(card("coinsEarned"), std::to_string(t["coinsEarned"].get<int64_t>()));
    EXPECT_EQ(card("coinsSpent"), std::to_string(t["coinsSpent"].get<int64_t>()));
    EXPECT_EQ(card("wallet"), std::to_string(t["wallet"].get<int64_t>()));
    EXPECT_EQ(card("visitorsServed"), std::to_string(t["visitorsServed"].get<int64_t>()));
    EXPECT_EQ(card("smoothies"), std::to_string(t["products"]["smoothie"].get<int64_t>()));
    EXPECT_EQ(card("icecreams"), std::to_string(t["products"]["icecream"].get<int64_t>()));
    EXPECT_GT(t["products"]["smoothie"].get<int64_t>(), 0);
    EXPECT_GT(t["visitorsServed"].get<int64_t>(), 0);
    EXPECT_EQ(t["coinsEarned"].get<int64_t>(), 5 * t["cashCollected"].get<int64_t>());
    EXPECT_TRUE(base->figures["invariants"]["holds"].get<bool>()) << base->figures["invariants"].dump();
    EXPECT_NE(base->html.find("id=\"invariants\">Every invariant held"), std::string::npos);

    // Samples every 5 s of game time from 0 to the end, growing totals.
    const json& samples = base->figures["samples"];
    ASSERT_EQ(samples.size(), 41u);
    EXPECT_NEAR(samples.back()["time"].get<double>(), 200.0, 0.02);
    for (size_t i = 1; i < samples.size(); ++i) {
        EXPECT_GE(samples[i]["earned"], samples[i - 1]["earned"]);
        EXPECT_GE(samples[i]["spent"], samples[i - 1]["spent"]);
        EXPECT_EQ(samples[i]["wallet"].get<int64_t>() <= samples[i]["earned"].get<int64_t>() +
                                                          t["startCoins"].get<int64_t>() - samples[i]["spent"].get<int64_t>(),
                  true);
    }
    EXPECT_EQ(samples.back()["earned"], t["coinsEarned"]);

    // Each plot line has one point per sample, inside the plot's box.
    for (const char* id : {"wallet", "earned", "spent", "income"}) {
        const std::regex line(std::string("<polyline id=\"plot-") + id + "\"[^>]*points=\"([^\"]*)\"");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(base->html, m, line)) << id;
        std::istringstream points(m[1].str());
        std::string p;
        size_t count = 0;
        while (points >> p) {
            float x = -1, y = -1;
            ASSERT_EQ(std::sscanf(p.c_str(), "%f,%f", &x, &y), 2) << p;
            EXPECT_TRUE(x >= 0 && x <= 960 && y >= 0 && y <= 370) << id << " " << p;
            ++count;
        }
        EXPECT_EQ(count, samples.size()) << id;
    }
    // One marker per milestone on each of the two plots.
    size_t markers = 0;
    for (size_t at = base->html.find("<g><title>"); at != std::string::npos; at = base->html.find("<g><title>", at + 1))
        ++markers;
    EXPECT_EQ(markers, 2 * base->figures["milestones"].size());
}

// "m:ss" as the page writes a game time.
std::string Clock(double _seconds) {
    const long total = std::lround(std::max(0.0, _seconds));
    char b[32];
    std::snprintf(b, sizeof b, "%ld:%02ld", total / 60, total % 60);
    return b;
}

// The pace of the purchases: the first and the last, each wait since the
// purchase before it, the longest and the median; the page shows the same
// figures and draws one bar per wait inside the chart's box.
TEST_F(EconomyReportTest, ThePaceOfThePurchasesFollowsTheMilestones) {
    const json& f = base->figures;
    const json& p = f["pacing"];
    ASSERT_TRUE(p.is_object()) << "no pacing in the figures";
    const json& ms = f["milestones"];
    ASSERT_GE(ms.size(), 3u) << "too few purchases in the run to judge its waits";
    EXPECT_EQ(p["firstPurchase"], ms.front()["time"]);
    EXPECT_EQ(p["lastPurchase"], ms.back()["time"]);
    const json& waits = p["waits"];
    ASSERT_EQ(waits.size(), ms.size() - 1);
    std::vector<double> sorted;
    double longest = 0.0;
    std::string longestEnds;
    for (size_t i = 0; i < waits.size(); ++i) {
        EXPECT_EQ(waits[i]["what"], ms[i + 1]["what"]);
        EXPECT_NEAR(waits[i]["seconds"].get<double>(), ms[i + 1]["time"].get<double>() - ms[i]["time"].get<double>(), 1e-9);
        sorted.push_back(waits[i]["seconds"].get<double>());
        if (sorted.back() > longest) {
            longest = sorted.back();
            longestEnds = waits[i]["what"].get<std::string>();
        }
    }
    std::sort(sorted.begin(), sorted.end());
    const size_t mid = sorted.size() / 2;
    const double median = sorted.size() % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2.0;
    EXPECT_NEAR(p["longestWait"].get<double>(), longest, 1e-9);
    EXPECT_EQ(p["longestWaitEnds"], longestEnds);
    EXPECT_NEAR(p["medianWait"].get<double>(), median, 1e-9);
    // A run of 200 s ends before the income is judged.
    EXPECT_EQ(p["incomeJudgedFrom"].get<double>(), 300.0);
    EXPECT_EQ(p["longestIncomeFall"].get<double>(), 0.0);

    auto card = [&](const std::string& _id) {
        const std::string open = "id=\"" + _id + "\">";
        const size_t at = base->html.find(open);
        if (at == std::string::npos) return std::string("(missing)");
        return base->html.substr(at + open.size(), base->html.find('<', at) - at - open.size());
    };
    EXPECT_EQ(card("firstPurchase"), Clock(ms.front()["time"].get<double>()));
    EXPECT_EQ(card("lastPurchase"), Clock(ms.back()["time"].get<double>()));
    EXPECT_EQ(card("longestWait"), Clock(longest));
    EXPECT_EQ(card("medianWait"), Clock(median));
    EXPECT_EQ(card("longestIncomeFall"), "0:00");
    EXPECT_NE(base->html.find("The longest wait ends with " + longestEnds + "."), std::string::npos);

    // One bar per wait, standing on the chart's floor inside its box, the
    // longest wait the tallest; the median's line across the chart.
    const std::regex bar("<g class=\"bar\"><title>([0-9]+)\\. [^<]*</title><rect fill=\"#[0-9a-f]+\" x=\"([-0-9.]+)\" y=\"([-0-9.]+)\" "
                         "width=\"5\" height=\"([-0-9.]+)\"/></g>");
    std::vector<double> heights;
    int row = 1;
    for (std::sregex_iterator it(base->html.begin(), base->html.end(), bar), end; it != end; ++it) {
        const std::smatch& m = *it;
        EXPECT_EQ(std::stoi(m[1].str()), ++row) << "each bar is numbered as the milestone that ends its wait";
        const double x = std::stod(m[2].str()), y = std::stod(m[3].str()), height = std::stod(m[4].str());
        EXPECT_TRUE(x >= 0 && x <= 960 && y >= 0 && height >= 0) << m.str();
        EXPECT_NEAR(y + height, 324.0, 0.11) << "a bar stands on the chart's floor";
        heights.push_back(height);
    }
    ASSERT_EQ(heights.size(), waits.size());
    const size_t tallest = size_t(std::max_element(heights.begin(), heights.end()) - heights.begin());
    EXPECT_NEAR(waits[tallest]["seconds"].get<double>(), longest, 1.0) << "the tallest bar is the longest wait";
    EXPECT_NE(base->html.find("<line id=\"bars-level\""), std::string::npos);
}

TEST_F(EconomyReportTest, ThePageNeedsNothingFromOutside) {
    const std::string& h = base->html;
    EXPECT_EQ(h.rfind("<!DOCTYPE html>", 0), 0u);
    for (const char* outside : {"<script", "<link", "src=", "href=", "url(", "@import"})
        EXPECT_EQ(h.find(outside), std::string::npos) << outside;
    // The only address is the SVG namespace, which is a name and never fetched.
    std::string rest = h;
    for (size_t at; (at = rest.find("xmlns=\"http://www.w3.org/2000/svg\"")) != std::string::npos;) rest.erase(at, 34);
    EXPECT_EQ(rest.find("://"), std::string::npos);
    EXPECT_EQ(base->err.find('\r'), std::string::npos) << "a progress line went to a file";
}

// Every slice cut is accounted for, per container level: handed to a machine,
// lost, or still on its way at the end; the page shows the same figures.
TEST_F(EconomyReportTest, TheShareOfSlicesLostIsGivenPerContainerLevel) {
    const json& l = base->figures["sliceLoss"];
    const json& t = base->figures["totals"];
    ASSERT_TRUE(l.is_object()) << "no sliceLoss in the figures";
    ASSERT_FALSE(l["levels"].empty());
    int64_t cut = 0, fed = 0, lost = 0, level = 0;
    for (const json& r : l["levels"]) {
        EXPECT_EQ(r["containerLevel"].get<int64_t>(), level++);
        const int64_t c = r["cut"].get<int64_t>(), f = r["fed"].get<int64_t>(), x = r["lost"].get<int64_t>();
        EXPECT_LE(f + x, c) << r.dump();
        EXPECT_LE(r["turnedAway"].get<int64_t>(), x) << r.dump();
        EXPECT_NEAR(r["share"].get<double>(), c > 0 ? double(x) / double(c) : 0.0, 1e-12) << r.dump();
        char row[240];
        std::snprintf(row, sizeof row,
                      "<tr><td class=\"n\">%lld</td><td class=\"n\">%lld</td><td class=\"n\">%lld</td><td class=\"n\">%lld</td>"
                      "<td class=\"n\">%lld</td><td class=\"n\">%.2f %%</td></tr>",
                      (long long)r["containerLevel"].get<int64_t>(), (long long)c, (long long)f, (long long)x,
                      (long long)r["turnedAway"].get<int64_t>(), 100.0 * r["share"].get<double>());
        EXPECT_NE(base->html.find(row), std::string::npos) << row;
        cut += c;
        fed += f;
        lost += x;
    }
    EXPECT_EQ(l["cut"].get<int64_t>(), cut);
    EXPECT_EQ(l["lost"].get<int64_t>(), lost);
    EXPECT_EQ(cut, fed + lost + l["underway"].get<int64_t>());
    EXPECT_NEAR(l["share"].get<double>(), cut > 0 ? double(lost) / double(cut) : 0.0, 1e-12);
    EXPECT_EQ(t["slicesCut"].get<int64_t>(), cut);
    EXPECT_EQ(t["slicesLost"].get<int64_t>(), lost);
    EXPECT_EQ(t["slicesFed"].get<int64_t>(), fed) << "every slice fed to a machine was cut first";
    // The slices harvested are those that lay in the container; the cut ones
    // also count those that a full container turned away.
    EXPECT_GE(cut, t["slicesHarvested"].get<int64_t>());
    EXPECT_GT(fed, 0);
    EXPECT_NE(base->html.find("<p id=\"sliceLossShare\">" + std::to_string(lost) + " of " + std::to_string(cut) +
                              " slices cut never reached a machine"),
              std::string::npos);
    EXPECT_NE(base->html.find("id=\"slicesLost\">" + std::to_string(lost) + "<"), std::string::npos);
}

// A container without walls lets its slices fall to the ground: the report
// counts them lost at the level they were cut at, apart from those turned away.
TEST(EconomyReportSliceTest, SlicesFallingOutOfAContainerWithoutWallsAreLost) {
    const std::string dir = Folder("nowalls");
    json scene = json::parse(Read(SceneFile()));
    json* vehicle = FindObject(scene["objects"], "Player/Vehicle");
    ASSERT_NE(vehicle, nullptr);
    for (json& part : (*vehicle)["children"]) {
        const std::string name = part.value("name", "");
        if (name.rfind("ContainerModel", 0) == 0) part.erase("children");
        if (name == "Container") {
            json kept = json::array();
            for (json& c : part["children"])
                if (c.value("name", "") == "SliceTarget" || c.value("name", "") == "Floor") kept.push_back(c);
            part["children"] = kept;
            for (json& c : part["components"]) {
                c.erase("catchMin");
                c.erase("catchMax");
            }
        }
    }
    std::ofstream(dir + "farm.json") << scene.dump(1);
    std::optional<Outcome> o = Play(dir, "--seconds 40 --scene '" + dir + "farm.json'");
    if (!o) GTEST_SKIP() << "ORCHARD_BIN is not set (run through ctest)";
    ASSERT_EQ(o->status, 0) << o->err;
    const json& levels = o->figures["sliceLoss"]["levels"];
    ASSERT_FALSE(levels.empty());
    const json& first = levels[0];
    EXPECT_GT(first["lost"].get<int64_t>() - first["turnedAway"].get<int64_t>(), 10) << first.dump();
    EXPECT_GT(first["share"].get<double>(), 0.1) << first.dump();
    EXPECT_EQ(o->figures["totals"]["slicesLost"], o->figures["sliceLoss"]["lost"]);
}

TEST_F(EconomyReportTest, TheSameSeedGivesTheSameMilestonesAndSamples) {
    const std::string again = Folder("again");
    std::optional<Outcome> o = Play(again, kRun);
    ASSERT_TRUE(o && o->status == 0) << (o ? o->err : "");
    EXPECT_EQ(o->figures["milestones"], base->figures["milestones"]);
    EXPECT_EQ(o->figures["samples"], base->figures["samples"]);
    EXPECT_EQ(o->html, base->html);
}

// The first building with its price raised by a fifth comes later (or not at
// all within the run), no earlier than the coins for it could be earned, and
// every purchase stays paid for.
TEST_F(EconomyReportTest, ARaisedPriceShiftsItsMilestoneLater) {
    const json& f = base->figures;
    std::string first;
    for (const json& m : f["milestones"])
        if (m["what"].get<std::string>().rfind("built ", 0) == 0) {
            first = m["what"].get<std::string>();
            break;
        }
    ASSERT_FALSE(first.empty()) << "nothing was built";
    const double before = *MilestoneTime(f, first);

    json scene = json::parse(Read(SceneFile()));
    json* zone = FindObject(scene["objects"], first.substr(6));
    ASSERT_NE(zone, nullptr) << first;
    int64_t price = 0;
    for (json& c : (*zone)["components"]) {
        if (c["type"] != "BuildScript") continue;
        price = c["maxCapacity"].get<int64_t>() * 6 / 5 + 1;
        c["maxCapacity"] = price;
        for (json& entry : c["builds"]) entry["maxCapacity"] = price;
    }
    ASSERT_GT(price, 0);
    const std::string raised = Folder("raised");
    std::ofstream(raised + "farm.json") << scene.dump(1);
    std::optional<Outcome> o = Play(raised, std::string(kRun) + " --scene '" + raised + "farm.json'");
    ASSERT_TRUE(o && o->status == 0) << (o ? o->err : "");

    const std::optional<double> after = MilestoneTime(o->figures, first);
    if (after) {
        EXPECT_GT(*after, before);
        EXPECT_LE(price, o->figures["totals"]["startCoins"].get<int64_t>() + EarnedBy(o->figures, *after));
        for (const json& m : o->figures["milestones"])
            if (m["what"] == first) {
                EXPECT_EQ(m["price"].get<int64_t>(), price);
            }
    }
    ExpectEachMilestonePaidFor(o->figures);
    EXPECT_TRUE(o->figures["invariants"]["holds"].get<bool>()) << o->figures["invariants"].dump();
}

// Each stall that stood is listed with the time its shelf was empty while a
// visitor waited, over the run and over its last 20 minutes (here the whole
// run), and the page shows the same shares.
TEST_F(EconomyReportTest, EachStallCarriesItsShareOfTimeEmptyWithAQueue) {
    const json& e = base->figures["stallsEmptyWithQueue"];
    ASSERT_TRUE(e.is_object()) << base->figures.dump().substr(0, 400);
    EXPECT_EQ(e["lastSeconds"].get<double>(), 1200.0);
    EXPECT_EQ(e["lastFrom"].get<double>(), 0.0) << "a run shorter than 20 minutes is its own last 20 minutes";
    ASSERT_FALSE(e["stalls"].empty());
    const json& first = e["stalls"][0];
    EXPECT_EQ(first["stall"], "SmoothieStall");
    EXPECT_EQ(first["sells"], json::array({"smoothie"}));
    EXPECT_NEAR(first["overall"]["standing"].get<double>(), 200.0, 0.5) << "the first stall stands from the start";
    for (const json& r : e["stalls"]) {
        for (const char* span : {"overall", "last"}) {
            const json& s = r[span];
            EXPECT_GE(s["emptyWithQueue"].get<double>(), 0.0) << r.dump();
            EXPECT_LE(s["emptyWithQueue"].get<double>(), s["standing"].get<double>() + 1e-9) << r.dump();
            EXPECT_NEAR(s["share"].get<double>(), s["emptyWithQueue"].get<double>() / s["standing"].get<double>(), 1e-9);
        }
        EXPECT_EQ(r["last"], r["overall"]);
        char row[96];
        std::snprintf(row, sizeof row, "%.1f %%</td><td class=\"n\">%.1f %%</td></tr>",
                      100.0 * r["overall"]["share"].get<double>(), 100.0 * r["last"]["share"].get<double>());
        EXPECT_NE(base->html.find(row), std::string::npos) << row;
    }
    // The autopilot supplies the first stall early on: it is not empty all the time.
    EXPECT_LT(first["overall"]["share"].get<double>(), 0.9);
}

// A stall that sells what nothing makes stands empty with its queue waiting
// from the first visitor's arrival to the end; the longest worker stand-still
// is in the report too (no worker is hired in a minute and a half).
TEST(EconomyReportStallTest, AStallNobodyCanSupplyStandsEmptyWithItsQueue) {
    const std::string dir = Folder("unsupplied");
    json scene = json::parse(Read(SceneFile()));
    json* stall = FindObject(scene["objects"], "SmoothieStall");
    ASSERT_NE(stall, nullptr);
    for (json& c : (*stall)["components"])
        if (c["type"] == "StallScript") c["types"] = json::array({"ICECREAM"});
    std::ofstream(dir + "farm.json") << scene.dump(1);
    std::optional<Outcome> o = Play(dir, "--seconds 90 --scene '" + dir + "farm.json'");
    if (!o) GTEST_SKIP() << "ORCHARD_BIN is not set (run through ctest)";
    ASSERT_EQ(o->status, 0) << o->err;
    const json& rows = o->figures["stallsEmptyWithQueue"]["stalls"];
    ASSERT_EQ(rows.size(), 1u) << rows.dump();
    EXPECT_EQ(rows[0]["sells"], json::array({"icecream"}));
    const json& all = rows[0]["overall"];
    EXPECT_NEAR(all["standing"].get<double>(), 90.0, 0.5);
    // The first visitor walks 16 units to the stall: waiting within a few seconds.
    EXPECT_GT(all["emptyWithQueue"].get<double>(), 75.0) << all.dump();
    EXPECT_GT(all["share"].get<double>(), 0.83);
    EXPECT_NE(o->html.find("<table id=\"stalls\">"), std::string::npos);
    EXPECT_NE(o->html.find("<td>SmoothieStall at (7.0, -11.0)</td><td>icecream</td>"), std::string::npos);
    const json& still = o->figures["invariants"]["longestWorkerStandStill"];
    ASSERT_TRUE(still.is_object()) << o->figures["invariants"].dump();
    EXPECT_EQ(still["seconds"].get<double>(), 0.0);
    EXPECT_NE(o->html.find("id=\"standstill\">Longest a worker stood still"), std::string::npos);
}

// The player's component of the scene document, or nullptr.
json* PlayerComponent(json& _objects) {
    for (json& o : _objects) {
        if (o.contains("components"))
            for (json& c : o["components"])
                if (c.value("type", "") == "StickmanController") return &c;
        if (o.contains("children"))
            if (json* found = PlayerComponent(o["children"])) return found;
    }
    return nullptr;
}

// Without --seconds the run lasts until everything is bought: with a fortune
// in the wallet from the start, the autopilot buys the whole farm in minutes
// and the run ends there, every invariant holding (the starting coins count).
TEST(EconomyReportWholeGameTest, ARunWithoutSecondsEndsWhenEverythingIsBought) {
    const std::string dir = Folder("rich");
    json scene = json::parse(Read(SceneFile()));
    json* player = PlayerComponent(scene["objects"]);
    ASSERT_NE(player, nullptr);
    (*player)["coins"] = 1000000;
    std::ofstream(dir + "farm.json") << scene.dump(1);
    std::optional<Outcome> o = Play(dir, "--scene '" + dir + "farm.json'");
    if (!o) GTEST_SKIP() << "ORCHARD_BIN is not set (run through ctest)";
    ASSERT_EQ(o->status, 0) << o->err;
    EXPECT_NE(o->out.find("orchard: everything bought at "), std::string::npos) << o->out;
    const double seconds = o->figures["seconds"].get<double>();
    EXPECT_LT(seconds, 30.0 * 60.0) << "a full wallet should buy everything within half an hour";
    std::vector<std::string> bought;
    for (const json& m : o->figures["milestones"]) bought.push_back(m["what"].get<std::string>());
    for (const char* last : {"built PlumZone", "BlenderUpgradeZone level 2", "SpawnWorker 5", "UpgradeFarms 2"})
        EXPECT_NE(std::find(bought.begin(), bought.end(), last), bought.end()) << last;
    EXPECT_EQ(o->figures["totals"]["startCoins"].get<int64_t>(), 1000000);
    EXPECT_TRUE(o->figures["invariants"]["holds"].get<bool>()) << o->figures["invariants"].dump();
}

// A cash object that the scene places by hand lies on no stall's pile: the run
// reports it on stderr, in both reports, and exits with a non-zero status.
TEST(EconomyReportFailureTest, ABrokenInvariantFailsTheRunAndIsListed) {
    const std::string dir = Folder("stray");
    json scene = json::parse(Read(SceneFile()));
    scene["objects"].push_back({{"name", "StrayCash"}, {"position", {0, -40, 0}}, {"components", {{{"type", "CoinScript"}}}}});
    std::ofstream(dir + "farm.json") << scene.dump(1);
    std::optional<Outcome> o = Play(dir, "--seconds 3 --scene '" + dir + "farm.json'");
    if (!o) GTEST_SKIP() << "ORCHARD_BIN is not set (run through ctest)";
    EXPECT_EQ(o->status, 1) << o->err;
    EXPECT_NE(o->err.find("orchard: invariant failed at 0.00 s: no leak: StrayCash: a cash object on no stall's pile"),
              std::string::npos)
        << o->err;
    EXPECT_NE(o->err.find("invariant failure"), std::string::npos) << o->err;
    ASSERT_FALSE(o->figures.is_discarded());
    EXPECT_FALSE(o->figures["invariants"]["holds"].get<bool>());
    ASSERT_FALSE(o->figures["invariants"]["failures"].empty());
    EXPECT_EQ(o->figures["invariants"]["failures"][0]["invariant"], "no leak");
    EXPECT_NE(o->html.find("StrayCash: a cash object on no stall&#39;s pile"), std::string::npos);
}

}  // namespace
}  // namespace orchard::test
