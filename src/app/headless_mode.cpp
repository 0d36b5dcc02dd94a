/*
 * Plays one game without a window, then writes the outputs asked for and returns a status. Each
 * frame moves the scene first; the sound, the farm keeper, the watches and the snapshots then
 * follow the state it left. The loop ends at the time limit, when everything is bought, on a
 * signal, or when the scene breaks down. The status is 0 or 1 from the writing, or 128 plus the
 * signal number after a stop, and the checks at the end can raise it but not lower it.
 */
#include "app/headless_mode.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>

#include "app/economy_report.h"
#include "app/farm_keeper.h"
#include "app/fault_list.h"
#include "app/game_audio.h"
#include "app/game_session.h"
#include "app/progress_line.h"
#include "game/construction/purchase_checklist.h"
#include "platform/core/stop_signal.h"
#include "platform/data/state_dump.h"
#include "platform/scene/finite_check.h"
#include "tooling/watch/economy_watch.h"

namespace orchard {

namespace {
// Game times within this margin count as reached (as for delayed calls).
constexpr double kSlack = 1e-6;

// The closing number counts entries, not sightings: one failure with repeats at 4 prints "found
// again 4 times" and still adds one to the total.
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
    // Ctrl+C or a TERM (from the loading on) ends the run before the next frame, with everything played so far written.
    StopSignal::Install();
    // Declared before audio and so destroyed after it: the audio's destructor may still have to
    // put a service back into this session's scene.
    GameSession session;
    std::vector<std::string> errors;
    GameAudio audio;
    std::string audioError;
    FarmKeeper keeper;
    // The order matters, since Start needs the scene that OpenSession made and the library that
    // Load read. The first failure skips the rest. No device is opened here, so only an
    // --audio-out file can make the mixer run.
    if (!keeper.OpenSession(session, _options, errors) || !audio.Load(_options, errors) ||
        !audio.Start(session.GetScene(), false, audioError)) {
        if (!audioError.empty()) errors.push_back(audioError);
        WriteFaults(_err, errors, "cannot run");
        return 1;
    }
    Scene& scene = session.GetScene();
    std::optional<StateDump> dump;
    if (!_options.dumpPath.empty()) {
        dump.emplace(session.SceneFile(), _options.seed, _options.dt);
        // Each snapshot goes to the file as it is taken, not held until the end.
        if (std::string error; !dump->Stream(_options.dumpPath, error)) {
            _err << "orchard: --dump-state: " << error << "\n";
            return 1;
        }
    }
    size_t nextDump = 0;
    // A snapshot goes at the first frame whose game time reaches its time (0: before the first frame).
    auto captureDue = [&] {
        // The index only moves forward, so the times must be in ascending order. One frame can
        // serve several: with times 1.0 and 1.1, a step from 0.9 to 1.2 captures both, each under
        // the time asked for. The margin lets a clock that rounding left at 0.9999999 count as
        // 1.0.
        while (dump && nextDump < _options.dumpTimes.size() && _options.dumpTimes[nextDump] <= scene.GetTime().time + kSlack)
            dump->Capture(scene, _options.dumpTimes[nextDump++]);
    };

    // The progress line goes to a terminal only, never into a file or a pipe.
    ProgressLine progress(_err, &_err == &std::cerr && ProgressLine::IsTerminal(STDERR_FILENO));
    const bool report = !_options.reportPath.empty() || !_options.reportJsonPath.empty();
    std::optional<EconomyWatch> economy;
    // An autopilot run needs the watch even without a report, because the progress line takes its
    // count of purchases from it.
    if (report || _options.autopilot) {
        economy.emplace();
        economy->Begin(scene);
    }
    const InvariantWatch* invariants = session.Invariants();
    auto failures = [&] { return invariants ? int64_t(invariants->Failures().size()) : 0; };
    auto milestones = [&] { return economy ? int64_t(economy->Purchases().size()) : 0; };

    auto start = std::chrono::steady_clock::now();
    // Serves the snapshots due at time 0, before any frame has changed the scene.
    captureDue();
    uint64_t frames = 0;
    bool bought = false;
    double checkedAt = 0.0;  // game time of the last look at what is left to buy
    // Every run looks for a placement gone to NaN or infinity once a game
    // second (an autopilot run's invariants look every frame): the run stops there.
    std::string nonFinite;
    double finiteAt = 0.0;
    // A copy that found the scene full stops the run as well.
    while (!bought && nonFinite.empty() && scene.RunawayCopy().empty() && scene.GetTime().time + kSlack < _options.seconds &&
           !StopSignal::Received()) {
        // The session may replace this duration with the one its input timeline recorded, so the
        // loop goes by the scene's clock and not by frames times dt.
        session.Frame(_options.dt);
        audio.AfterFrame(scene);
        keeper.AfterFrame(scene);
        ++frames;
        // Once a game second is enough: a purchase ends the run a second late at most.
        if (_options.untilBought && scene.GetTime().time >= checkedAt + 1.0) {
            // Set to the clock, not raised by one second: with steps of 0.3 s the looks fall at
            // 1.2 and 2.4, and one very long frame causes a single look, not a series.
            checkedAt = scene.GetTime().time;
            bought = LeftToBuy(scene).empty();
        }
        if (!invariants && scene.GetTime().time >= finiteAt + 1.0) {
            finiteAt = scene.GetTime().time;
            nonFinite = FirstNonFiniteTransform(scene);
        }
        if (economy) economy->Observe(scene);
        for (const std::string& p : session.TakeInputProblems()) _err << p << "\n";
        captureDue();
        progress.Update(scene.GetTime().time, _options.seconds, milestones(), failures());
    }
    // Closes the watch's account before the last progress line and the reports read it.
    if (economy) economy->Finish(scene);
    progress.Finish(scene.GetTime().time, _options.seconds, milestones(), failures());
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    // Read once, so that the message and the exit status agree even if another signal arrives
    // during the writing.
    const int stoppedBy = StopSignal::Received();
    if (stoppedBy) {
        char at[64];
        std::snprintf(at, sizeof at, "%.3f s", scene.GetTime().time);
        _err << "orchard: stopped by " << StopSignal::Name(stoppedBy) << " at " << at
             << " of game time; what was played is written\n";
    }

    // Every output is written (each whole or not at all) even when another fails.
    std::vector<std::string> writeErrors;
    // The result is kept apart from the messages because it can be false without adding one: an
    // analytics failure was already reported when it happened.
    bool written = session.WriteOutputs(writeErrors);
    if (!keeper.Save(scene)) writeErrors.push_back("--save: " + keeper.Error());
    if (std::string error; !audio.Finish(error)) writeErrors.push_back(error);
    bool dumpWritten = false;
    if (dump) {
        std::string error;
        dumpWritten = dump->Finish(error);
        if (!dumpWritten) writeErrors.push_back("--dump-state: " + error);
    }
    bool reportWritten = false, reportJsonWritten = false;
    if (report) {
        EconomyReport::Run run{session.SceneFile(), _options.seed, _options.dt, scene.GetTime().time};
        // The watch exists whenever a report was asked for, so it can be dereferenced here;
        // invariants may be null.
        EconomyReport economyReport(run, *economy, invariants);
        std::string error;
        if (!_options.reportPath.empty()) {
            reportWritten = EconomyReport::Write(_options.reportPath, economyReport.Html(), error);
            if (!reportWritten) writeErrors.push_back("--report: " + error);
        }
        if (!_options.reportJsonPath.empty()) {
            reportJsonWritten = EconomyReport::Write(_options.reportJsonPath, economyReport.Json(), error);
            if (!reportJsonWritten) writeErrors.push_back("--report-json: " + error);
        }
    }
    for (const std::string& e : writeErrors) _err << "orchard: " << e << "\n";
    // Fails on either sign: a false result from the session, or a message from any of the other
    // writers.
    written = written && writeErrors.empty();

    char line[256];
    std::snprintf(line, sizeof line, "%llu frames, %.3f s of game time, %zu objects, seed %llu, %.3f s wall time",
                  static_cast<unsigned long long>(frames), scene.GetTime().time, scene.ObjectCount(),
                  static_cast<unsigned long long>(_options.seed), wall);
    _out << "orchard: " << session.SceneFile() << ": " << line << "\n";
    if (const TimelineRecorder* r = session.Recorder(); r && session.RecordingWritten())
        _out << "orchard: recorded " << r->EventCount() << " input events to " << _options.recordPath << "\n";
    if (dumpWritten)
        _out << "orchard: " << dump->SnapshotCount() << " state snapshots written to " << _options.dumpPath << "\n";
    if (reportWritten) _out << "orchard: economy report written to " << _options.reportPath << "\n";
    if (reportJsonWritten) _out << "orchard: economy figures written to " << _options.reportJsonPath << "\n";
    int status = written ? 0 : 1;
    // Follows the shell's convention: an interrupt (2) gives 130 and a TERM (15) gives 143. This
    // replaces a 1 from failed writing, whose messages are already printed.
    if (stoppedBy) status = 128 + stoppedBy;
    // A stopped run is not blamed for what it had no time to buy.
    if (_options.untilBought && !stoppedBy) {
        if (bought) {
            std::snprintf(line, sizeof line, "%.1f s (%.1f min)", scene.GetTime().time, scene.GetTime().time / 60.0);
            _out << "orchard: everything bought at " << line << " of game time\n";
        } else {
            _err << "orchard: not everything was bought within " << kWholeGameLimit / 3600.0 << " hours of game time; left:\n";
            for (const std::string& l : LeftToBuy(scene)) _err << "  " << l << "\n";
            status = std::max(status, 1);
        }
    }
    // The loop looks only once a game second, so a run ending at 10.5 s may have been checked last
    // at 10.0; this covers the remainder.
    if (!invariants && nonFinite.empty()) nonFinite = FirstNonFiniteTransform(scene);
    if (!scene.RunawayCopy().empty()) {
        std::snprintf(line, sizeof line, "%.2f s", scene.GetTime().time);
        _err << "orchard: " << session.SceneFile() << ": copies ran away (" << scene.RunawayCopy() << "): the scene reached "
             << scene.Settings().maxObjects << " objects (settings.maxObjects) at " << line << " of game time; the run stops\n";
        // The larger value wins, so a run stopped by an interrupt still returns 130 here.
        status = std::max(status, 1);
    }
    if (!nonFinite.empty()) {
        std::snprintf(line, sizeof line, "%.2f s", scene.GetTime().time);
        _err << "orchard: a placement is no longer a finite number at " << line << " of game time: " << nonFinite << "\n";
        status = std::max(status, 1);
    }
    // Reported last, so the list of failures stands at the end of the error output.
    if (invariants && !invariants->Holds()) {
        PrintFailures(*invariants, _err);
        status = std::max(status, 1);
    }
    return status;
}

}  // namespace orchard
