/*
 * Condenses what the watches gathered during a run into one JSON document and renders it as JSON
 * text or as an HTML page with its styles and charts inline. The constructor does the gathering
 * and keeps the serialized text; Html() parses that text again instead of going back to the
 * watches, so both outputs show the same figures. Each key is therefore shared: renaming it in the
 * constructor means renaming it in Html() too. Plot and Bars draw the charts on a common
 * ChartFrame, which holds the scales, and Write puts finished text into a file.
 */
#include "app/economy_report.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/data/text_file.h"
#include "tooling/watch/economy_watch.h"
#include "tooling/watch/invariant_watch.h"
#include "tooling/watch/purchase_pacing.h"

namespace orchard {

namespace {

using nlohmann::json;

// Game seconds at the end of a run over which the stalls' empty shelves are judged apart.
constexpr double kLastSpanSeconds = 20.0 * 60.0;

// null stands for something that did not happen during the run. A 0 would not do, since it is a
// valid game time.
json OptionalTime(const std::optional<double>& _t) { return _t ? json(*_t) : json(nullptr); }

// Serves element content and quoted attributes alike, which is why both quote characters are
// replaced. The input is walked once, so the ampersand of an inserted entity is not replaced
// again.
std::string Escape(const std::string& _text) {
    std::string out;
    out.reserve(_text.size());
    for (char c : _text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

// _digits is the number of decimals: Fixed(2.345, 1) gives "2.3". Text longer than the buffer is
// cut at 63 characters instead of running over.
std::string Fixed(double _v, int _digits) {
    char b[64];
    std::snprintf(b, sizeof b, "%.*f", _digits, _v);
    return b;
}

// "12:34" for a game time in seconds.
std::string Clock(double _seconds) {
    // Rounded before the split, so 59.6 becomes "1:00" and not "0:60". Negative times show as
    // "0:00". Minutes are not carried into hours: 3725 s is "62:05".
    const long total = std::lround(std::max(0.0, _seconds));
    char b[32];
    std::snprintf(b, sizeof b, "%ld:%02ld", total / 60, total % 60);
    return b;
}

// A round step that splits _range into at most _most parts: 1, 2 or 5 times a power of ten.
double NiceStep(double _range, int _most) {
    if (_range <= 0) return 1.0;
    const double raw = _range / _most;
    // The power of ten at or below the raw step. For a range of 1234 in at most 5 parts raw is
    // 246.8 and power 100; 100 and 200 are too small, so the step is 500 and three parts cover the
    // range.
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= raw) return m * power;
    // Ten times the power exceeds raw by construction, so this is a fallback against rounding.
    return 10.0 * power;
}

// One line of a Plot. Entry i of values belongs to entry i of the times passed beside it. id and
// color go into the markup unescaped and must be plain attribute text, as the constants in Html()
// are; label is escaped.
struct Series {
    std::string id;     // element id of its polyline
    std::string label;
    std::string color;
    std::vector<double> values;  // one per time
};

// A milestone to mark on a Plot. Its number must be counted in the same order as the table's rows.
struct Marker {
    double time = 0.0;
    int number = 0;     // the milestone's row in the table
    std::string title;
};

// The frame of a chart as inline SVG, left open for its marks: the title,
// the y grid with its labels, whole-minute ticks along x up to _tMax seconds,
// both axis labels and the axes. Plot and Bars draw in it.
struct ChartFrame {
    // In units of the viewBox, which the page scales to its width. The plot area comes to 960 - 72
    // - 24 = 864 by 370 - 80 - 46 = 244. The 80 on top leaves room for the title, the legend and
    // four rows of milestone numbers.
    static constexpr double width = 960, height = 370, left = 72, right = 24, top = 80, bottom = 46;
    static constexpr double plotW = width - left - right, plotH = height - top - bottom;
    // Set by Open and read by X and Y, so Open has to come first. Open keeps both from being 0, as
    // each is a divisor.
    double tMax = 1.0, yMax = 1.0;

    // Time 0 falls on 72 and tMax on 936. Later times are held at the right edge instead of
    // leaving the plot.
    double X(double _t) const { return left + plotW * std::min(_t, tMax) / tMax; }
    // SVG counts y downwards, hence the 1 minus: value 0 falls on 324, the bottom axis, and yMax
    // on 80. Nothing is clamped here, so Open must be given the largest value that will be drawn.
    double Y(double _v) const { return top + plotH * (1.0 - _v / yMax); }

    // Sets yMax to a round value at or above _yMax; the chart so far.
    std::string Open(const std::string& _title, const std::string& _xLabel, const std::string& _yLabel, double _tMax,
                     double _yMax) {
        tMax = std::max(1.0, _tMax);
        // The floor of 1 gives a chart of zeros a usable scale. With a largest value of 1234 the
        // step is 500 and yMax becomes 1500, so the topmost grid line lies on the edge of the
        // plot.
        const double yStep = NiceStep(std::max(1.0, _yMax), 5);
        yMax = std::ceil(std::max(1.0, _yMax) / yStep) * yStep;
        std::string svg;
        // The viewBox and the white background repeat width and height as literals, so they must
        // change together with the constants. The svg element stays open for the caller, who adds
        // the marks and closes it.
        svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 960 370\" class=\"plot\" font-family=\"system-ui, sans-serif\" role=\"img\" aria-label=\"" +
               Escape(_title) + "\">\n";
        svg += "<rect width=\"960\" height=\"370\" fill=\"#fff\"/>\n";
        svg += "<text x=\"" + Fixed(left, 0) + "\" y=\"22\" font-size=\"15\" font-weight=\"600\" fill=\"#243\">" + Escape(_title) + "</text>\n";
        // Grid and y labels.
        for (double v = 0; v <= yMax + 1e-9; v += yStep) {
            const std::string y = Fixed(Y(v), 1);
            svg += "<line x1=\"" + Fixed(left, 1) + "\" y1=\"" + y + "\" x2=\"" + Fixed(left + plotW, 1) + "\" y2=\"" + y +
                   "\" stroke=\"#e8ebe3\"/>\n";
            // One decimal is enough for steps below 1, since the smallest possible is 0.2, from a
            // range of 1 in five parts.
            svg += "<text x=\"" + Fixed(left - 8, 1) + "\" y=\"" + Fixed(Y(v) + 4, 1) + "\" font-size=\"12\" fill=\"#556\" text-anchor=\"end\">" +
                   Fixed(v, yStep < 1 ? 1 : 0) + "</text>\n";
        }
        // Time ticks in whole minutes.
        const double minutes = tMax / 60.0;
        // At least one minute, because the labels have no decimals and smaller steps would repeat
        // them. A run of 30 minutes gets a tick every 5, one of 90 seconds gets ticks at 0 and 1.
        const double mStep = std::max(1.0, NiceStep(minutes, 10));
        for (double m = 0; m * 60.0 <= tMax + 1e-9; m += mStep) {
            const std::string x = Fixed(X(m * 60.0), 1);
            svg += "<line x1=\"" + x + "\" y1=\"" + Fixed(top + plotH, 1) + "\" x2=\"" + x + "\" y2=\"" +
                   Fixed(top + plotH + 5, 1) + "\" stroke=\"#889\"/>\n";
            svg += "<text x=\"" + x + "\" y=\"" + Fixed(top + plotH + 20, 1) + "\" font-size=\"12\" fill=\"#556\" text-anchor=\"middle\">" + Fixed(m, 0) +
                   "</text>\n";
        }
        svg += "<text x=\"" + Fixed(left + plotW / 2, 1) + "\" y=\"" + Fixed(height - 6, 1) +
               "\" font-size=\"12\" fill=\"#556\" text-anchor=\"middle\">" + Escape(_xLabel) + "</text>\n";
        svg += "<text x=\"16\" y=\"" + Fixed(top + plotH / 2, 1) + "\" font-size=\"12\" fill=\"#556\" text-anchor=\"middle\" transform=\"rotate(-90 16 " +
               Fixed(top + plotH / 2, 1) + ")\">" + Escape(_yLabel) + "</text>\n";
        svg += "<line x1=\"" + Fixed(left, 1) + "\" y1=\"" + Fixed(top + plotH, 1) + "\" x2=\"" + Fixed(left + plotW, 1) +
               "\" y2=\"" + Fixed(top + plotH, 1) + "\" stroke=\"#889\"/>\n";
        svg += "<line x1=\"" + Fixed(left, 1) + "\" y1=\"" + Fixed(top, 1) + "\" x2=\"" + Fixed(left, 1) + "\" y2=\"" +
               Fixed(top + plotH, 1) + "\" stroke=\"#889\"/>\n";
        return svg;
    }
};

// One line plot as inline SVG: time in minutes along x, _series up y, and
// numbered vertical markers for the milestones.
std::string Plot(const std::string& _title, const std::string& _yLabel, const std::vector<double>& _times,
                 const std::vector<Series>& _series, const std::vector<Marker>& _markers) {
    // All series of a plot share one scale, so the largest value among them sets it; 1 remains for
    // empty or all-zero series.
    double yMax = 1.0;
    for (const Series& s : _series)
        for (double v : s.values) yMax = std::max(yMax, v);
    ChartFrame f;
    std::string svg = f.Open(_title, "game time, minutes", _yLabel, _times.empty() ? 1.0 : _times.back(), yMax);
    const double left = f.left, top = f.top, plotW = f.plotW, plotH = f.plotH;
    auto X = [&](double _t) { return f.X(_t); };
    auto Y = [&](double _v) { return f.Y(_v); };
    // Milestones: a thin line each, numbered as in the table; each number goes
    // on the lowest of four rows where it clears the number before it.
    constexpr int kRows = 4;
    constexpr double kLabelGap = 16.0;  // px between neighbouring numbers of a row
    // Holds the x of the last number placed on each row. The start value lies so far left that
    // each row begins free.
    double rowEnd[kRows];
    for (double& e : rowEnd) e = -1e9;
    // Numbers at x 100, 110, 120 and 130 go on rows 0, 1, 0 and 1: 110 is too near to 100 and
    // moves up, while 120 is 20 past it and fits below again. When no row is free the topmost is
    // used anyway. The scheme counts on markers that come in order of time.
    for (const Marker& m : _markers) {
        const std::string x = Fixed(X(m.time), 1);
        int row = 0;
        while (row + 1 < kRows && X(m.time) - rowEnd[row] < kLabelGap) ++row;
        rowEnd[row] = X(m.time);
        // Rows stack upwards from just above the plot, so the fourth sits at y 36, still below the
        // title.
        const double labelY = top - 8 - 12.0 * row;
        svg += "<g><title>" + std::to_string(m.number) + ". " + Escape(m.title) + " at " + Clock(m.time) +
               "</title><line stroke=\"#c9a227\" stroke-dasharray=\"3 3\" x1=\"" + x + "\" y1=\"" + Fixed(top, 1) + "\" x2=\"" + x + "\" y2=\"" +
               Fixed(top + plotH, 1) + "\"/><text font-size=\"10\" fill=\"#8a6d00\" text-anchor=\"middle\" x=\"" + x + "\" y=\"" + Fixed(labelY, 1) + "\">" +
               std::to_string(m.number) + "</text></g>\n";
    }
    for (const Series& s : _series) {
        svg += "<polyline id=\"" + s.id + "\" fill=\"none\" stroke=\"" + s.color + "\" stroke-width=\"2.2\" points=\"";
        // Stops at the shorter of the two lists, so a series of another length loses points
        // instead of reading past an end.
        for (size_t i = 0; i < s.values.size() && i < _times.size(); ++i) {
            if (i) svg += ' ';
            svg += Fixed(X(_times[i]), 1) + "," + Fixed(Y(s.values[i]), 1);
        }
        svg += "\"/>\n";
    }
    // Legend in the title's row, to the right.
    double lx = left + plotW - 140.0 * double(_series.size());
    for (const Series& s : _series) {
        svg += "<rect x=\"" + Fixed(lx, 1) + "\" y=\"14\" width=\"16\" height=\"5\" fill=\"" + s.color +
               "\"/><text x=\"" + Fixed(lx + 22, 1) + "\" y=\"21\" font-size=\"13\" fill=\"#556\">" +
               Escape(s.label) + "</text>\n";
        lx += 150;
    }
    svg += "</svg>\n";
    return svg;
}

struct Bar {
    double time = 0.0;   // game seconds where the bar stands (the purchase that ends the wait)
    double value = 0.0;  // its height, in the y axis's unit
    int number = 0;      // the milestone's row in the table
    std::string title;
};

// A bar chart as inline SVG in the style of Plot: time in minutes along x, one
// thin bar per entry up y, and a dashed level line (the median) with its label.
std::string Bars(const std::string& _title, const std::string& _yLabel, double _tMax, const std::vector<Bar>& _bars,
                 double _level, const std::string& _levelLabel) {
    // The level takes part in the scale because its line is drawn even without bars, and Y does
    // not clamp.
    double yMax = std::max(1.0, _level);
    for (const Bar& b : _bars) yMax = std::max(yMax, b.value);
    ChartFrame f;
    std::string svg = f.Open(_title, "game time of the purchase that ends the wait, minutes", _yLabel, _tMax, yMax);
    const double left = f.left, top = f.top, plotW = f.plotW, plotH = f.plotH;
    auto X = [&](double _t) { return f.X(_t); };
    auto Y = [&](double _v) { return f.Y(_v); };
    for (const Bar& b : _bars) {
        const double x = X(b.time), y = Y(b.value);
        // Values are in minutes while Clock wants seconds, hence the 60. The rectangle starts 2.5
        // to the left so that its width of 5 is centred on the time, and its height reaches from
        // the value down to the axis.
        svg += "<g class=\"bar\"><title>" + std::to_string(b.number) + ". " + Escape(b.title) + " at " + Clock(b.time) + ": waited " +
               Clock(b.value * 60.0) + "</title><rect fill=\"#2a7fd4\" x=\"" + Fixed(x - 2.5, 1) + "\" y=\"" + Fixed(y, 1) +
               "\" width=\"5\" height=\"" + Fixed(top + plotH - y, 1) + "\"/></g>\n";
    }
    const std::string ly = Fixed(Y(_level), 1);
    svg += "<line id=\"bars-level\" stroke=\"#d9622b\" stroke-dasharray=\"5 4\" x1=\"" + Fixed(left, 1) + "\" y1=\"" + ly + "\" x2=\"" +
           Fixed(left + plotW, 1) + "\" y2=\"" + ly + "\"/>\n";
    svg += "<rect x=\"" + Fixed(left + plotW - 140.0, 1) + "\" y=\"14\" width=\"16\" height=\"5\" fill=\"#d9622b\"/><text x=\"" +
           Fixed(left + plotW - 118.0, 1) + "\" y=\"21\" font-size=\"13\" fill=\"#556\">" + Escape(_levelLabel) + "</text>\n";
    svg += "</svg>\n";
    return svg;
}

// Placed in the page's style element, so the report needs no second file. The class names are used
// by the markup in Html() and ChartFrame and have to change in both places.
const char* kStyle = R"(
body { font-family: system-ui, -apple-system, "Segoe UI", Roboto, sans-serif; margin: 24px auto; max-width: 1000px;
       color: #243; background: #fbfaf5; }
h1 { font-size: 26px; margin: 0 0 4px; } h2 { font-size: 19px; margin: 28px 0 8px; }
.run { color: #667; margin-bottom: 16px; }
.cards { display: flex; flex-wrap: wrap; gap: 10px; }
.card { background: #fff; border: 1px solid #dde3d6; border-radius: 10px; padding: 10px 14px; min-width: 130px; }
.card .v { font-size: 22px; font-weight: 600; } .card .k { color: #667; font-size: 13px; }
table { border-collapse: collapse; width: 100%; background: #fff; font-size: 14px; }
th, td { text-align: left; padding: 5px 10px; border-bottom: 1px solid #e6e9e0; }
th { background: #eef2e6; } td.n { text-align: right; font-variant-numeric: tabular-nums; }
.ok { color: #1f7a3a; font-weight: 600; } .bad { color: #b3261e; font-weight: 600; }
.plot { width: 100%; height: auto; background: #fff; border: 1px solid #dde3d6; border-radius: 10px; margin: 6px 0; }
)";

}  // namespace

// Reads the watches as they stand at this moment; later changes do not reach the report.
// _invariants may be null for a run without invariant checks, which the document records under
// "checked".
EconomyReport::EconomyReport(const Run& _run, const EconomyWatch& _watch, const InvariantWatch* _invariants) {
    json doc;
    doc["scene"] = _run.sceneFile;
    doc["seed"] = _run.seed;
    doc["dt"] = _run.dt;
    doc["seconds"] = _run.seconds;
    const std::vector<EconomyWatch::Sample>& samples = _watch.Samples();
    // back() needs at least one sample; without any, the wallet is taken to be the starting coins.
    const int64_t wallet = samples.empty() ? _watch.StartCoins() : samples.back().wallet;
    doc["totals"] = {
        {"startCoins", _watch.StartCoins()},
        {"coinsEarned", _watch.CoinsEarned()},
        {"coinsSpent", _watch.CoinsSpent()},
        {"wallet", wallet},
        {"cashCollected", _watch.CashArrived()},
        {"visitorsServed", _watch.VisitorsServed()},
        {"slicesHarvested", _watch.SlicesHarvested()},
        {"slicesFed", _watch.SlicesFed()},
        {"slicesCut", _watch.SliceLoss().Cut()},
        {"slicesLost", _watch.SliceLoss().Lost()},
        {"products", {{"smoothie", _watch.SmoothiesMade()}, {"icecream", _watch.IcecreamsMade()}}},
    };
    doc["firsts"] = {{"slice", OptionalTime(_watch.firstSlice)},     {"product", OptionalTime(_watch.firstSmoothie)},
                     {"sale", OptionalTime(_watch.firstSale)},       {"coins", OptionalTime(_watch.firstCoin)},
                     {"building", OptionalTime(_watch.firstBuilt)}};
    json milestones = json::array();
    // Rows keep the order of Purchases(), and their position becomes the number shown in the table
    // and beside the marker lines.
    for (const EconomyWatch::Milestone& m : _watch.Purchases())
        milestones.push_back({{"time", m.time}, {"what", m.what}, {"kind", m.kind}, {"price", m.price}, {"wallet", m.wallet}});
    doc["milestones"] = std::move(milestones);
    const std::vector<double> income = _watch.IncomePerMinute();
    json rows = json::array();
    // Income is matched to the samples by index, with 0 for a sample that has no entry.
    for (size_t i = 0; i < samples.size(); ++i) {
        const EconomyWatch::Sample& s = samples[i];
        rows.push_back({{"time", s.time},           {"wallet", s.wallet},       {"earned", s.earned},
                        {"spent", s.spent},         {"smoothies", s.smoothies}, {"icecreams", s.icecreams},
                        {"served", s.served},       {"incomePerMinute", i < income.size() ? income[i] : 0.0}});
    }
    doc["samples"] = std::move(rows);
    // The pace of the purchases: first and last, the waits between them, and the income's longest fall.
    std::vector<const EconomyWatch::Milestone*> inOrder;
    for (const EconomyWatch::Milestone& m : _watch.Purchases()) inOrder.push_back(&m);
    // Waits make sense only in order of time. Sorting pointers leaves the milestone rows above
    // untouched, and the stable sort keeps purchases of the same moment in their recorded order.
    std::stable_sort(inOrder.begin(), inOrder.end(),
                     [](const EconomyWatch::Milestone* _a, const EconomyWatch::Milestone* _b) { return _a->time < _b->time; });
    std::vector<double> bought, times;
    for (const EconomyWatch::Milestone* m : inOrder) bought.push_back(m->time);
    for (const EconomyWatch::Sample& s : samples) times.push_back(s.time);
    const PurchasePacing pacing(bought, times, income, _watch.Completed());
    json waits = json::array();
    // Wait i lies between purchases i and i + 1 and is listed under the one that ends it: three
    // purchases give two waits, ending at inOrder[1] and inOrder[2].
    for (size_t i = 0; i < pacing.Waits().size(); ++i)
        waits.push_back({{"time", inOrder[i + 1]->time}, {"what", inOrder[i + 1]->what}, {"seconds", pacing.Waits()[i]}});
    // An index into inOrder, negative when there is no wait. The name is then written as null,
    // which the page turns into a sentence of its own.
    const int longest = pacing.LongestWaitEnds();
    doc["pacing"] = {{"firstPurchase", OptionalTime(pacing.FirstPurchase())},
                     {"lastPurchase", OptionalTime(pacing.LastPurchase())},
                     {"longestWait", pacing.LongestWait()},
                     {"longestWaitEnds", longest >= 0 ? json(inOrder[size_t(longest)]->what) : json(nullptr)},
                     {"medianWait", pacing.MedianWait()},
                     {"waits", std::move(waits)},
                     {"incomeJudgedFrom", PurchasePacing::kIncomeJudgedFrom},
                     {"everythingBought", OptionalTime(_watch.Completed())},
                     {"longestIncomeFall", pacing.LongestIncomeFall()},
                     {"longestIncomeFallFrom", pacing.LongestIncomeFallFrom()}};
    json inv;
    inv["checked"] = _invariants != nullptr;
    // Without a watch "holds" is true although nothing was tested, so a reader has to look at
    // "checked" first.
    inv["holds"] = _invariants ? _invariants->Holds() : true;
    json failures = json::array();
    if (_invariants)
        for (const InvariantFailure& f : _invariants->Failures())
            failures.push_back({{"time", f.time}, {"invariant", f.invariant}, {"figures", f.figures}, {"repeats", f.repeats}});
    inv["failures"] = std::move(failures);
    if (_invariants) {
        const InvariantWatch::StandStill& still = _invariants->LongestStandStill();
        inv["longestWorkerStandStill"] = {{"seconds", still.seconds}, {"since", still.since},
                                          {"worker", still.worker}, {"figures", still.figures}};
    }
    doc["invariants"] = std::move(inv);
    // Each stall's share of its standing time with an empty shelf and a visitor
    // waiting: over the whole run and over its last minutes.
    json stallRows = json::array();
    // For a run of 3600 s the last span starts at 2400. A run of less than 20 minutes starts at 0,
    // so both figures then cover all of it.
    const double lastFrom = std::max(0.0, _watch.LastObserved() - kLastSpanSeconds);
    const std::vector<EconomyWatch::StallIdle> overall = _watch.EmptyWithQueue(0.0);
    const std::vector<EconomyWatch::StallIdle> last = _watch.EmptyWithQueue(lastFrom);
    // Pairs the two results by index, which relies on EmptyWithQueue listing the stalls in the
    // same order for both start times.
    for (size_t i = 0; i < overall.size() && i < last.size(); ++i) {
        json sells = json::array();
        // A two-way choice: a kind other than ICECREAM is written as smoothie, so a further
        // product needs a branch of its own here.
        for (ItemType kind : overall[i].sells) sells.push_back(kind == ItemType::ICECREAM ? "icecream" : "smoothie");
        auto span = [](const EconomyWatch::StallIdle& _s) {
            return json{{"standing", _s.standing}, {"emptyWithQueue", _s.emptyWithQueue}, {"share", _s.Share()}};
        };
        stallRows.push_back({{"stall", overall[i].stall},
                             {"position", {overall[i].position.x, overall[i].position.z}},
                             {"sells", std::move(sells)},
                             {"overall", span(overall[i])},
                             {"last", span(last[i])}});
    }
    doc["stallsEmptyWithQueue"] = {{"lastFrom", lastFrom}, {"lastSeconds", kLastSpanSeconds}, {"stalls", std::move(stallRows)}};
    // Slices cut and never handed to a machine, by the container level they were cut at.
    const SliceLossWatch& loss = _watch.SliceLoss();
    json lossRows = json::array();
    for (const SliceLossWatch::Level& l : loss.ByLevel())
        lossRows.push_back({{"containerLevel", l.level}, {"cut", l.cut},           {"fed", l.fed},
                            {"lost", l.lost},            {"turnedAway", l.turnedAway}, {"share", l.LostShare()}});
    // The share is guarded because 0 / 0 is NaN, which the JSON library writes as null, while
    // Html() reads a number.
    doc["sliceLoss"] = {{"cut", loss.Cut()},
                        {"lost", loss.Lost()},
                        {"underway", loss.Underway()},
                        {"share", loss.Cut() > 0 ? double(loss.Lost()) / double(loss.Cut()) : 0.0},
                        {"levels", std::move(lossRows)}};
    document = doc.dump(1);
}

std::string EconomyReport::Json() const { return document + "\n"; }

std::string EconomyReport::Html() const {
    // doc is const, and operator[] on a const object requires the key to exist. Sections tested
    // with contains may be absent; the others have to be written by the constructor in each case,
    // even when their list is empty.
    const nlohmann::json doc = nlohmann::json::parse(document);
    const nlohmann::json& t = doc["totals"];
    std::string h;
    h += "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n<title>Orchard Rush economy: " +
         Escape(doc["scene"].get<std::string>()) + "</title>\n<style>" + kStyle + "</style></head><body>\n";
    h += "<h1>Economy of an autopilot run</h1>\n<div class=\"run\">" + Escape(doc["scene"].get<std::string>()) +
         ", seed " + std::to_string(doc["seed"].get<uint64_t>()) + ", " + Clock(doc["seconds"].get<double>()) +
         " of game time at frames of " + Fixed(doc["dt"].get<double>() * 1000.0, 2) + " ms</div>\n";

    // Appends at the current end of h, so calls belong between the opening and the closing of a
    // cards block. _value goes in unescaped: the callers pass formatted numbers, times or "never".
    auto card = [&](const std::string& _key, const std::string& _value, const char* _id) {
        h += "<div class=\"card\"><div class=\"v\" id=\"" + std::string(_id) + "\">" + _value + "</div><div class=\"k\">" +
             _key + "</div></div>\n";
    };
    h += "<div class=\"cards\">\n";
    card("coins earned", std::to_string(t["coinsEarned"].get<int64_t>()), "coinsEarned");
    card("coins spent", std::to_string(t["coinsSpent"].get<int64_t>()), "coinsSpent");
    card("wallet at the end", std::to_string(t["wallet"].get<int64_t>()), "wallet");
    card("visitors served", std::to_string(t["visitorsServed"].get<int64_t>()), "visitorsServed");
    card("smoothies made", std::to_string(t["products"]["smoothie"].get<int64_t>()), "smoothies");
    card("ice creams made", std::to_string(t["products"]["icecream"].get<int64_t>()), "icecreams");
    card("slices harvested", std::to_string(t["slicesHarvested"].get<int64_t>()), "slicesHarvested");
    if (t.contains("slicesLost")) card("slices lost", std::to_string(t["slicesLost"].get<int64_t>()), "slicesLost");
    h += "</div>\n";

    // Invariants.
    const nlohmann::json& inv = doc["invariants"];
    h += "<h2>Invariants</h2>\n";
    // The test for "checked" has to come first, because the failures are empty both in a run that
    // was not checked and in one where all held.
    if (!inv["checked"].get<bool>()) {
        h += "<p>Not checked in this run.</p>\n";
    } else if (inv["failures"].empty()) {
        h += "<p class=\"ok\" id=\"invariants\">Every invariant held: wallet never negative, coins accounted, nothing "
             "lost, no leak, finite transforms, no worker stuck.</p>\n";
    } else {
        h += "<p class=\"bad\" id=\"invariants\">" + std::to_string(inv["failures"].size()) +
             " invariant failures.</p>\n<table><tr><th>game time</th><th>invariant</th><th>figures</th><th>again</th></tr>\n";
        for (const nlohmann::json& f : inv["failures"])
            h += "<tr><td class=\"n\">" + Fixed(f["time"].get<double>(), 2) + " s</td><td>" +
                 Escape(f["invariant"].get<std::string>()) + "</td><td>" + Escape(f["figures"].get<std::string>()) +
                 "</td><td class=\"n\">" + std::to_string(f["repeats"].get<int64_t>()) + "</td></tr>\n";
        h += "</table>\n";
    }

    // Stalls standing empty while visitors wait.
    if (doc.contains("stallsEmptyWithQueue")) {
        const nlohmann::json& e = doc["stallsEmptyWithQueue"];
        // Taken from the stored span, so the column heading follows kLastSpanSeconds: 1200 s reads
        // as 20 min.
        const double lastMinutes = e["lastSeconds"].get<double>() / 60.0;
        h += "<h2>Stalls empty with a queue waiting</h2>\n<p>Share of the time each stall stood with nothing on its "
             "shelf while a visitor waited in its queue.</p>\n<table id=\"stalls\"><tr><th>stall</th><th>sells</th>"
             "<th>stood</th><th>empty with a queue</th><th>share</th><th>share in the last " +
             Fixed(lastMinutes, 0) + " min</th></tr>\n";
        for (const nlohmann::json& r : e["stalls"]) {
            std::string sells;
            for (const nlohmann::json& k : r["sells"]) sells += (sells.empty() ? "" : ", ") + k.get<std::string>();
            const nlohmann::json& o = r["overall"];
            const nlohmann::json& l = r["last"];
            h += "<tr><td>" + Escape(r["stall"].get<std::string>()) + " at (" + Fixed(r["position"][0].get<double>(), 1) +
                 ", " + Fixed(r["position"][1].get<double>(), 1) + ")</td><td>" + Escape(sells) + "</td><td class=\"n\">" +
                 Clock(o["standing"].get<double>()) + "</td><td class=\"n\">" + Clock(o["emptyWithQueue"].get<double>()) +
                 "</td><td class=\"n\">" + Fixed(100.0 * o["share"].get<double>(), 1) + " %</td><td class=\"n\">" +
                 Fixed(100.0 * l["share"].get<double>(), 1) + " %</td></tr>\n";
        }
        // Says in words that the list was empty. The colspan equals the number of columns and has
        // to follow when one is added.
        if (e["stalls"].empty()) h += "<tr><td colspan=\"6\">No stall stood.</td></tr>\n";
        h += "</table>\n";
    }
    if (inv.contains("longestWorkerStandStill")) {
        // The constructor writes this key only when it had an invariant watch. With an empty
        // worker name the bracket with the figures is left out.
        const nlohmann::json& w = inv["longestWorkerStandStill"];
        h += "<p id=\"standstill\">Longest a worker stood still while it could deliver or fetch: " +
             Fixed(w["seconds"].get<double>(), 1) + " s" +
             (w["worker"].get<std::string>().empty() ? std::string() : " (" + Escape(w["figures"].get<std::string>()) + ")") +
             ".</p>\n";
    }

    // Slices lost on the way from the roller to a machine.
    if (doc.contains("sliceLoss")) {
        // Shares are stored as fractions and shown as percentages, here with two decimals: 3 lost
        // of 200 cut gives 1.50 %.
        const nlohmann::json& l = doc["sliceLoss"];
        h += "<h2>Slices lost</h2>\n<p id=\"sliceLossShare\">" + std::to_string(l["lost"].get<int64_t>()) + " of " +
             std::to_string(l["cut"].get<int64_t>()) + " slices cut never reached a machine: " +
             Fixed(100.0 * l["share"].get<double>(), 2) + " %; " + std::to_string(l["underway"].get<int64_t>()) +
             " were still on their way at the end.</p>\n<table id=\"sliceLoss\"><tr><th>container level</th><th>cut</th>"
             "<th>fed to machines</th><th>lost</th><th>turned away by a full container</th><th>share lost</th></tr>\n";
        for (const nlohmann::json& r : l["levels"])
            h += "<tr><td class=\"n\">" + std::to_string(r["containerLevel"].get<int64_t>()) + "</td><td class=\"n\">" +
                 std::to_string(r["cut"].get<int64_t>()) + "</td><td class=\"n\">" + std::to_string(r["fed"].get<int64_t>()) +
                 "</td><td class=\"n\">" + std::to_string(r["lost"].get<int64_t>()) + "</td><td class=\"n\">" +
                 std::to_string(r["turnedAway"].get<int64_t>()) + "</td><td class=\"n\">" +
                 Fixed(100.0 * r["share"].get<double>(), 2) + " %</td></tr>\n";
        if (l["levels"].empty()) h += "<tr><td colspan=\"6\">No slice was cut.</td></tr>\n";
        h += "</table>\n";
    }

    // Plots.
    std::vector<double> times;
    Series wallet{"plot-wallet", "wallet", "#2a7fd4", {}}, earned{"plot-earned", "earned so far", "#2e9e4f", {}},
        spent{"plot-spent", "spent so far", "#d9622b", {}}, income{"plot-income", "coins per minute", "#2e9e4f", {}};
    // One pass fills the times and all four series, which keeps them equally long, as Plot
    // expects.
    for (const nlohmann::json& s : doc["samples"]) {
        times.push_back(s["time"].get<double>());
        wallet.values.push_back(double(s["wallet"].get<int64_t>()));
        earned.values.push_back(double(s["earned"].get<int64_t>()));
        spent.values.push_back(double(s["spent"].get<int64_t>()));
        income.values.push_back(s["incomePerMinute"].get<double>());
    }
    std::vector<Marker> markers;
    // Counts through the milestones in array order, as the table does later from 0 again, so a
    // number means the same purchase in both.
    int number = 0;
    for (const nlohmann::json& m : doc["milestones"])
        markers.push_back({m["time"].get<double>(), ++number, m["what"].get<std::string>()});
    h += "<h2>Coins over time</h2>\n";
    // The three series share an axis because all are coin totals; the income per minute is a rate
    // and gets a plot of its own.
    h += Plot("Coins: in the wallet, earned and spent so far", "coins", times, {wallet, earned, spent}, markers);
    h += "<h2>Income per minute</h2>\n";
    h += Plot("Coins earned per minute (over the minute before each sample)", "coins per minute", times, {income}, markers);

    // The pace of the purchases.
    if (doc.contains("pacing")) {
        const nlohmann::json& p = doc["pacing"];
        auto when = [](const nlohmann::json& _t) { return _t.is_null() ? std::string("never") : Clock(_t.get<double>()); };
        h += "<h2>Waits between purchases</h2>\n<div class=\"cards\">\n";
        card("first purchase", when(p["firstPurchase"]), "firstPurchase");
        card("longest wait", Clock(p["longestWait"].get<double>()), "longestWait");
        card("median wait", Clock(p["medianWait"].get<double>()), "medianWait");
        card("last purchase", when(p["lastPurchase"]), "lastPurchase");
        card("longest fall of the income", Clock(p["longestIncomeFall"].get<double>()), "longestIncomeFall");
        h += "</div>\n<p id=\"pacing\">";
        if (p["longestWaitEnds"].is_null())
            h += "Fewer than two purchases: no wait between two.";
        else
            h += "The longest wait ends with " + Escape(p["longestWaitEnds"].get<std::string>()) + ". ";
        // One sentence put together from pieces: the start of the fall is named only if there was
        // one, and the end only if everything was bought.
        h += "The income per minute falls for at most " + Clock(p["longestIncomeFall"].get<double>()) + " in a row from minute " +
             Fixed(p["incomeJudgedFrom"].get<double>() / 60.0, 0) +
             (p["longestIncomeFall"].get<double>() > 0 ? " on (from " + Clock(p["longestIncomeFallFrom"].get<double>()) + ")" : std::string(" on")) +
             (p["everythingBought"].is_null() ? std::string() : " until everything is bought at " + Clock(p["everythingBought"].get<double>())) +
             ".</p>\n";
        std::vector<Bar> bars;
        // Raised before use, so the first wait gets number 2, as it ends with the second purchase.
        // This agrees with the milestones table as long as that is in order of time.
        int row = 1;
        for (const nlohmann::json& w : p["waits"])
            bars.push_back({w["time"].get<double>(), w["seconds"].get<double>() / 60.0, ++row, w["what"].get<std::string>()});
        // The axis runs to the end of the run and not just to the last purchase. Waits and median
        // are both divided by 60, so bars and line share one unit.
        h += Bars("Minutes waited for each purchase since the one before", "minutes waited", doc["seconds"].get<double>(), bars,
                  p["medianWait"].get<double>() / 60.0, "median wait");
    }

    // Milestones.
    h += "<h2>Milestones</h2>\n<table id=\"milestones\"><tr><th>#</th><th>game time</th><th>what</th><th>kind</th>"
         "<th>price</th><th>wallet after</th></tr>\n";
    number = 0;
    for (const nlohmann::json& m : doc["milestones"])
        h += "<tr><td class=\"n\">" + std::to_string(++number) + "</td><td class=\"n\">" +
             Clock(m["time"].get<double>()) + " (" + Fixed(m["time"].get<double>(), 2) + " s)</td><td>" +
             Escape(m["what"].get<std::string>()) + "</td><td>" + Escape(m["kind"].get<std::string>()) +
             "</td><td class=\"n\">" + std::to_string(m["price"].get<int64_t>()) + "</td><td class=\"n\">" +
             std::to_string(m["wallet"].get<int64_t>()) + "</td></tr>\n";
    if (doc["milestones"].empty()) h += "<tr><td colspan=\"6\">Nothing was bought.</td></tr>\n";
    h += "</table>\n";

    // Firsts and totals.
    h += "<h2>Firsts</h2>\n<table id=\"firsts\"><tr><th>first</th><th>game time</th></tr>\n";
    // A fixed list instead of a loop over the object, because the JSON library keeps keys in
    // alphabetical order and would lose this sequence. The names must match the keys the
    // constructor writes under "firsts".
    for (const char* k : {"slice", "product", "sale", "coins", "building"}) {
        const nlohmann::json& v = doc["firsts"][k];
        h += std::string("<tr><td>") + k + "</td><td class=\"n\">" +
             (v.is_null() ? std::string("never") : Fixed(v.get<double>(), 2) + " s") + "</td></tr>\n";
    }
    h += "</table>\n<h2>Totals</h2>\n<table id=\"totals\"><tr><th>figure</th><th>value</th></tr>\n";
    auto row = [&](const char* _name, int64_t _v) {
        h += std::string("<tr><td>") + _name + "</td><td class=\"n\">" + std::to_string(_v) + "</td></tr>\n";
    };
    row("starting coins", t["startCoins"].get<int64_t>());
    row("cash objects collected", t["cashCollected"].get<int64_t>());
    row("coins earned", t["coinsEarned"].get<int64_t>());
    row("coins spent", t["coinsSpent"].get<int64_t>());
    row("wallet at the end", t["wallet"].get<int64_t>());
    row("visitors served", t["visitorsServed"].get<int64_t>());
    row("slices harvested", t["slicesHarvested"].get<int64_t>());
    row("slices fed to machines", t["slicesFed"].get<int64_t>());
    row("smoothies made", t["products"]["smoothie"].get<int64_t>());
    row("ice creams made", t["products"]["icecream"].get<int64_t>());
    h += "</table>\n</body></html>\n";
    return h;
}

// Takes finished text, so the caller chooses between Json() and Html(). The result and _error come
// from WriteTextFile.
bool EconomyReport::Write(const std::string& _path, const std::string& _text, std::string& _error) {
    return WriteTextFile(_path, _text, _error);
}

}  // namespace orchard
