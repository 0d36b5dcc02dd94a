#include "app/headless_mode.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>

#include "app/economy_report.h"
#include "app/fault_list.h"
#include "app/game_session.h"
#include "app/progress_line.h"
#include "game/reporting/economy_watch.h"
#include "game/reporting/purchase_checklist.h"
#include "platform/data/state_dump.h"

namespace orchard {

namespace {
// Game times within this margin count as reached (as for delayed calls).
constexpr double kSlack = 1e-6;

void PrintFailures(const InvariantWatch& _watch, std::ostream& _err) {
    for (const InvariantFailure& f : _watch.Failures()) {
        char at[48];
        std::snprintf(at, sizeof at, "%.2f s", f.time);
        _err << "orchard: invariant failed at " << at << ": " << f.invariant << ": " << f.figures;
        if (f.repeats > 0) _err << " (found again " << f.repeats << " times)";
        _err << "\n";
    }
    const size_t n = _watch.Failures().size();
    _err << "orchard: " << n << " invariant " << (n == 1 ? "failure" : "failures") << "\n";
}
}  // namespace

int RunHeadless(const AppOptions& _options, std::ostream& _out, std::ostream& _err) {
    GameSession session;
    std::vector<std::string> errors;
    if (!session.Open(_options, errors)) {
        WriteFaults(_err, errors, "cannot run");
        return 1;
    }
    Scene& scene = session.GetScene();
    std::optional<StateDump> dump;
    if (!_options.dumpPath.empty()) dump.emplace(session.SceneFile(), _options.seed, _options.dt);
    size_t nextDump = 0;
    // A snapshot goes at the first frame whose game time reaches its time (0: before the first frame).
    auto captureDue = [&] {
        while (dump && nextDump < _options.dumpTimes.size() && _options.dumpTimes[nextDump] <= scene.GetTime().time + kSlack)
            dump->Capture(scene, _options.dumpTimes[nextDump++]);
    };

    // The progress line goes to a terminal only, never into a file or a pipe.
    ProgressLine progress(_err, &_err == &std::cerr && ProgressLine::IsTerminal(STDERR_FILENO));
    const bool report = !_options.reportPath.empty() || !_options.reportJsonPath.empty();
    std::optional<EconomyWatch> economy;
    if (report || _options.autopilot) {
        economy.emplace();
        economy->Begin(scene);
    }
    const InvariantWatch* invariants = session.Invariants();
    auto failures = [&] { return invariants ? int64_t(invariants->Failures().size()) : 0; };
    auto milestones = [&] { return economy ? int64_t(economy->Purchases().size()) : 0; };

    auto start = std::chrono::steady_clock::now();
    captureDue();
    uint64_t frames = 0;
    bool bought = false;
    double checkedAt = 0.0;  // game time of the last look at what is left to buy
    while (!bought && scene.GetTime().time + kSlack < _options.seconds) {
        session.Frame(_options.dt);
        ++frames;
        // Once a game second is enough: a purchase ends the run a second late at most.
        if (_options.untilBought && scene.GetTime().time >= checkedAt + 1.0) {
            checkedAt = scene.GetTime().time;
            bought = LeftToBuy(scene).empty();
        }
        if (economy) economy->Observe(scene);
        for (const std::string& p : session.TakeInputProblems()) _err << p << "\n";
        captureDue();
        progress.Update(scene.GetTime().time, _options.seconds, milestones(), failures());
    }
    if (economy) economy->Finish(scene);
    progress.Finish(scene.GetTime().time, _options.seconds, milestones(), failures());
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    if (std::string error; !session.WriteRecording(error)) {
        _err << "orchard: " << error << "\n";
        return 1;
    }
    if (dump) {
        std::string error;
        if (!dump->Write(_options.dumpPath, error)) {
            _err << "orchard: " << error << "\n";
            return 1;
        }
    }
    if (report) {
        EconomyReport::Run run{session.SceneFile(), _options.seed, _options.dt, scene.GetTime().time};
        EconomyReport economyReport(run, *economy, invariants);
        std::string error;
        if (!_options.reportPath.empty() && !EconomyReport::Write(_options.reportPath, economyReport.Html(), error)) {
            _err << "orchard: --report: " << error << "\n";
            return 1;
        }
        if (!_options.reportJsonPath.empty() &&
            !EconomyReport::Write(_options.reportJsonPath, economyReport.Json(), error)) {
            _err << "orchard: --report-json: " << error << "\n";
            return 1;
        }
    }
    char line[256];
    std::snprintf(line, sizeof line, "%llu frames, %.3f s of game time, %zu objects, seed %llu, %.3f s wall time",
                  static_cast<unsigned long long>(frames), scene.GetTime().time, scene.ObjectCount(),
                  static_cast<unsigned long long>(_options.seed), wall);
    _out << "orchard: " << session.SceneFile() << ": " << line << "\n";
    if (const TimelineRecorder* r = session.Recorder())
        _out << "orchard: recorded " << r->EventCount() << " input events to " << _options.recordPath << "\n";
    if (!_options.reportPath.empty()) _out << "orchard: economy report written to " << _options.reportPath << "\n";
    if (!_options.reportJsonPath.empty()) _out << "orchard: economy figures written to " << _options.reportJsonPath << "\n";
    int status = 0;
    if (_options.untilBought) {
        if (bought) {
            std::snprintf(line, sizeof line, "%.1f s (%.1f min)", scene.GetTime().time, scene.GetTime().time / 60.0);
            _out << "orchard: everything bought at " << line << " of game time\n";
        } else {
            _err << "orchard: not everything was bought within " << kWholeGameLimit / 3600.0 << " hours of game time; left:\n";
            for (const std::string& l : LeftToBuy(scene)) _err << "  " << l << "\n";
            status = 1;
        }
    }
    if (invariants && !invariants->Holds()) {
        PrintFailures(*invariants, _err);
        status = 1;
    }
    return status;
}

}  // namespace orchard
