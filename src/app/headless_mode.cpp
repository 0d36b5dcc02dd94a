#include "app/headless_mode.h"

#include <chrono>
#include <cstdio>
#include <optional>

#include "app/game_session.h"
#include "platform/data/state_dump.h"

namespace orchard {

namespace {
// Game times within this margin count as reached (as for delayed calls).
constexpr double kSlack = 1e-6;
}  // namespace

int RunHeadless(const AppOptions& _options, std::ostream& _out, std::ostream& _err) {
    GameSession session;
    std::vector<std::string> errors;
    if (!session.Open(_options, errors)) {
        for (const std::string& e : errors) _err << e << "\n";
        _err << "orchard: cannot run: " << errors.size() << (errors.size() == 1 ? " fault" : " faults") << "\n";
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

    auto start = std::chrono::steady_clock::now();
    captureDue();
    uint64_t frames = 0;
    while (scene.GetTime().time + kSlack < _options.seconds) {
        session.Frame(_options.dt);
        ++frames;
        for (const std::string& p : session.TakeInputProblems()) _err << p << "\n";
        captureDue();
    }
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
    char line[256];
    std::snprintf(line, sizeof line, "%llu frames, %.3f s of game time, %zu objects, seed %llu, %.3f s wall time",
                  static_cast<unsigned long long>(frames), scene.GetTime().time, scene.ObjectCount(),
                  static_cast<unsigned long long>(_options.seed), wall);
    _out << "orchard: " << session.SceneFile() << ": " << line << "\n";
    if (const TimelineRecorder* r = session.Recorder())
        _out << "orchard: recorded " << r->EventCount() << " input events to " << _options.recordPath << "\n";
    if (const InvariantWatch* w = session.Invariants(); w && !w->Holds()) {
        for (const InvariantFailure& f : w->Failures()) {
            char at[48];
            std::snprintf(at, sizeof at, "%.2f s", f.time);
            _err << "orchard: invariant failed at " << at << ": " << f.invariant << ": " << f.figures;
            if (f.repeats > 0) _err << " (found again " << f.repeats << " times)";
            _err << "\n";
        }
        _err << "orchard: " << w->Failures().size() << " invariant " << (w->Failures().size() == 1 ? "failure" : "failures")
             << "\n";
        return 1;
    }
    return 0;
}

}  // namespace orchard
