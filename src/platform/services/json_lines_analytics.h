#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "platform/data/atomic_file.h"
#include "platform/services/analytics.h"

namespace orchard {

struct Time;

// Writes each event as one JSON object on its own line of a file, e.g.
// {"time":0.0,"frame":0,"event":"level_start","level":"0","fps":true,"skin":"","game_type":"idle"}
// (the game time in seconds and the frame of the scene's clock when it was
// sent), handed to the system at once (a full disk shows at the event that
// meets it). The lines go to a temporary file beside _path that takes its name in
// Finish, at the end of play; until then an older file stays as it was.
// When the file cannot be opened or written, the fault is reported once on
// _errors and every later event is dropped; the game goes on.
class JsonLinesAnalytics final : public Analytics {
public:
    // Creates the temporary file beside _path. _errors must outlive the sink.
    JsonLinesAnalytics(std::string _path, std::ostream& _errors);
    // Without Finish the events written are dropped and _path stays as it was.
    ~JsonLinesAnalytics() override;

    // The clock whose game time each line carries (the scene's, which must
    // outlive the events); without one the lines carry no time.
    void SetClock(const Time* _time) { clock = _time; }

    // Once play is over: the file takes its name. False when the file could
    // not be written (then or before; reported once on _errors either way).
    bool Finish();

    void LevelStart(std::string_view _levelId, bool _measureFrameRate, std::string_view _skin,
                    std::string_view _gameType) override;
    void LevelFinished(std::string_view _levelId, LevelResult _result, std::string_view _reason,
                       std::string_view _opponent, std::string_view _gameType) override;

    // False once a write has failed (or the file never opened).
    bool Healthy() const { return !failed; }
    const std::string& Path() const { return path; }

private:
    void WriteLine(const std::string& _line);
    void Fail(const std::string& _error);  // "cannot write PATH: reason"

    std::string path;
    std::ostream* errors;
    AtomicFile file;
    const Time* clock = nullptr;
    bool failed = false;
};

// The sink for --analytics: a JsonLinesAnalytics on _path, or a NullAnalytics
// when _path is empty. Faults go to _errors (std::cerr by default).
std::shared_ptr<Analytics> MakeAnalytics(const std::string& _path);
std::shared_ptr<Analytics> MakeAnalytics(const std::string& _path, std::ostream& _errors);

// The text of a result as the sink writes it: "win", "lose", "manual_restart".
std::string_view LevelResultName(LevelResult _result);

}  // namespace orchard
