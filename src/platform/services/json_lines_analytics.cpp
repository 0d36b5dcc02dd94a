/*
 * Turns level events into JSON lines and chooses between that sink and one that ignores events.
 * LevelStart and LevelFinished build an object through Event and pass its text to WriteLine, which
 * writes and flushes it. An error in opening, writing or committing ends in Fail, which sets the
 * flag that shuts off later writes. Finish comes last, since it commits the lines written so far.
 */
#include "platform/services/json_lines_analytics.h"

#include <iostream>

#include <nlohmann/json.hpp>

#include "platform/time/time.h"

namespace orchard {

namespace {

// An event's line: the game time and frame when it was sent (when there is a clock), then its values.
nlohmann::ordered_json Event(const Time* _clock, std::string_view _name) {
    // ordered_json keeps keys in the order they are set, so the clock's values lead the line;
    // plain json would sort them.
    nlohmann::ordered_json e;
    if (_clock) {
        e["time"] = _clock->time;
        e["frame"] = _clock->frameCount;
    }
    e["event"] = std::string(_name);
    return e;
}

}  // namespace

std::string_view LevelResultName(LevelResult _result) {
    switch (_result) {
        case LevelResult::WIN: return "win";
        case LevelResult::LOSE: return "lose";
        case LevelResult::MANUAL_RESTART: return "manual_restart";
    }
    // Reached only by a value outside the enum, as the switch covers its three results.
    return "unknown";
}

JsonLinesAnalytics::JsonLinesAnalytics(std::string _path, std::ostream& _errors)
    : path(std::move(_path)), errors(&_errors) {
    if (!file.Open(path)) Fail(file.Error());
}

JsonLinesAnalytics::~JsonLinesAnalytics() = default;

bool JsonLinesAnalytics::Finish() {
    if (failed) return false;
    if (!file.Commit()) {
        Fail(file.Error());
        return false;
    }
    return true;
}

void JsonLinesAnalytics::LevelStart(std::string_view _levelId, bool _measureFrameRate, std::string_view _skin,
                                    std::string_view _gameType) {
    nlohmann::ordered_json e = Event(clock, "level_start");
    e["level"] = std::string(_levelId);
    e["fps"] = _measureFrameRate;
    e["skin"] = std::string(_skin);
    e["game_type"] = std::string(_gameType);
    // dump() without an indent gives a single line, with line breaks inside strings escaped; it
    // throws on text that is not valid UTF-8.
    WriteLine(e.dump());
}

void JsonLinesAnalytics::LevelFinished(std::string_view _levelId, LevelResult _result, std::string_view _reason,
                                       std::string_view _opponent, std::string_view _gameType) {
    nlohmann::ordered_json e = Event(clock, "level_finished");
    e["level"] = std::string(_levelId);
    e["result"] = std::string(LevelResultName(_result));
    e["reason"] = std::string(_reason);
    e["opponent"] = std::string(_opponent);
    e["game_type"] = std::string(_gameType);
    WriteLine(e.dump());
}

void JsonLinesAnalytics::WriteLine(const std::string& _line) {
    if (failed || !file.IsOpen()) return;
    // The chain stops at the first step that fails, so Error() is read right after it.
    if (!file.Write(_line) || !file.Write("\n") || !file.Flush()) Fail(file.Error());
}

void JsonLinesAnalytics::Fail(const std::string& _error) {
    // The first fault wins, so later ones print nothing.
    if (failed) return;
    failed = true;
    // Events are dropped from now on; the game itself does not depend on them.
    *errors << "orchard: analytics: " << _error << "; analytics events are dropped from now on\n";
    file.Discard();
}

std::shared_ptr<Analytics> MakeAnalytics(const std::string& _path) { return MakeAnalytics(_path, std::cerr); }

std::shared_ptr<Analytics> MakeAnalytics(const std::string& _path, std::ostream& _errors) {
    if (_path.empty()) return std::make_shared<NullAnalytics>();
    return std::make_shared<JsonLinesAnalytics>(_path, _errors);
}

}  // namespace orchard
