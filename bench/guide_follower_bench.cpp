// A whole game by the guide alone: the GuideFollower, a player who knows only
// what the guide has shown it, plays the built-in farm headless until
// everything is bought, and the autopilot plays the same seed for comparison.
// The goal: the follower buys everything within 1.5 times the autopilot's
// game time. Counters: game minutes to everything bought for each, their
// ratio, and the follower's pace (first purchase, longest and median wait).
// A whole game takes about two minutes of one core each; arg compare 0 plays
// the follower's game alone:
//   orchard_bench --benchmark_filter='GuideOnly.*seed:1/compare:1'
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/app_options.h"
#include "app/game_session.h"
#include "game/construction/purchase_checklist.h"
#include "game/guide/guide.h"
#include "game/player/stickman_controller.h"
#include "tooling/guide_follower/guide_follower.h"
#include "tooling/watch/economy_watch.h"
#include "tooling/watch/purchase_pacing.h"

namespace {

using namespace orchard;

constexpr double kLimitSeconds = 3.0 * 3600.0;  // a game that never finishes stops here
constexpr float kFrame = 1.0f / 60.0f;

struct Game {
    bool opened = false;
    double bought = -1.0;  // game seconds to everything bought; -1: not within the limit
    double first = -1.0, longestWait = 0.0, medianWait = 0.0, longestFall = 0.0;
    std::string report;    // the milestones
    std::string left;      // what was not bought
    std::map<std::string, double> doing;  // the follower's game seconds per task
    std::string learnt;                   // the places the follower learnt
};

Game Play(uint64_t _seed, bool _autopilot) {
    Game g;
    AppOptions options;
    options.mode = RunMode::HEADLESS;
    options.seed = _seed;
    options.autopilot = _autopilot;
    GameSession session;
    std::vector<std::string> errors;
    if (!session.Open(options, errors)) return g;
    g.opened = true;
    Scene& scene = session.GetScene();
    Guide* guide = scene.FindObjectOfType<Guide>();
    StickmanController* player = scene.FindObjectOfType<StickmanController>();
    if (!guide || !player) {
        g.opened = false;
        return g;
    }
    GuideFollower follower(scene);
    EconomyWatch watch;
    watch.Begin(scene);
    double checkedAt = 0.0;
    while (scene.GetTime().time < kLimitSeconds) {
        session.Frame(kFrame);
        if (!_autopilot) {
            follower.Act(*guide, *player);
            g.doing[follower.Doing()] += kFrame;
        }
        watch.Observe(scene);
        if (scene.GetTime().time >= checkedAt + 1.0) {
            checkedAt = scene.GetTime().time;
            if (LeftToBuy(scene).empty()) {
                g.bought = checkedAt;
                break;
            }
        }
    }
    watch.Finish(scene);
    if (!_autopilot) {
        char line[160];
        auto kind = [](ItemType _k) { return _k == ItemType::ICECREAM ? "ice cream" : "smoothie"; };
        for (const std::vector<Vec3>& f : follower.Fields()) {
            std::snprintf(line, sizeof line, "  field at (%.1f, %.1f), %zu fruit places\n", double(f.front().x),
                          double(f.front().z), f.size());
            g.learnt += line;
        }
        auto spots = [&](const char* _what, const std::vector<GuideFollower::Spot>& _spots) {
            for (const GuideFollower::Spot& s : _spots) {
                std::snprintf(line, sizeof line, "  %s (%s) at (%.1f, %.1f)\n", _what, kind(s.kind), double(s.point.x),
                              double(s.point.z));
                g.learnt += line;
            }
        };
        spots("intake", follower.Intakes());
        spots("line", follower.Lines());
        spots("stall", follower.Stalls());
        for (const Vec3& p : follower.CashPiles()) {
            std::snprintf(line, sizeof line, "  cash pile at (%.1f, %.1f)\n", double(p.x), double(p.z));
            g.learnt += line;
        }
    }
    for (const std::string& l : LeftToBuy(scene)) g.left += "  " + l + "\n";
    std::vector<double> bought, times;
    for (const EconomyWatch::Milestone& m : watch.Purchases()) bought.push_back(m.time);
    for (const EconomyWatch::Sample& s : watch.Samples()) times.push_back(s.time);
    const PurchasePacing pacing(bought, times, watch.IncomePerMinute(), watch.Completed());
    g.first = pacing.FirstPurchase().value_or(-1.0);
    g.longestWait = pacing.LongestWait();
    g.medianWait = pacing.MedianWait();
    g.longestFall = pacing.LongestIncomeFall();
    g.report = watch.Report();
    return g;
}

void Print(const char* _who, uint64_t _seed, const Game& _g) {
    std::fprintf(stderr,
                 "%s, seed %llu: everything bought at %.1f min; first purchase %.1f s, longest wait %.2f min, "
                 "median wait %.2f min, longest income fall %.0f min\n%s",
                 _who, static_cast<unsigned long long>(_seed), _g.bought / 60.0, _g.first, _g.longestWait / 60.0,
                 _g.medianWait / 60.0, _g.longestFall / 60.0, _g.report.c_str());
    if (!_g.left.empty()) std::fprintf(stderr, "not bought:\n%s", _g.left.c_str());
    for (const auto& [task, seconds] : _g.doing) std::fprintf(stderr, "  %s %.1f min\n", task.c_str(), seconds / 60.0);
    if (!_g.learnt.empty()) std::fprintf(stderr, "learnt:\n%s", _g.learnt.c_str());
}

void BM_GuideOnlyWholeGame(benchmark::State& _state) {
    const uint64_t seed = uint64_t(_state.range(0));
    for (auto _ : _state) {
        const bool compare = _state.range(1) != 0;
        const Game follower = Play(seed, false);
        const Game autopilot = compare ? Play(seed, true) : Game{.opened = true};
        if (!follower.opened || !autopilot.opened) {
            _state.SkipWithError("the built-in scene does not open, or has no guide or player");
            return;
        }
        Print("guide follower", seed, follower);
        if (compare) Print("autopilot", seed, autopilot);
        _state.counters["follower_min"] = follower.bought / 60.0;
        _state.counters["autopilot_min"] = autopilot.bought / 60.0;
        _state.counters["ratio"] = follower.bought > 0.0 && autopilot.bought > 0.0 ? follower.bought / autopilot.bought : 0.0;
        _state.counters["first_s"] = follower.first;
        _state.counters["longest_wait_min"] = follower.longestWait / 60.0;
        _state.counters["median_wait_min"] = follower.medianWait / 60.0;
    }
}
BENCHMARK(BM_GuideOnlyWholeGame)
    ->ArgsProduct({{1, 2, 3}, {1, 0}})
    ->ArgNames({"seed", "compare"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
