#pragma once

#include <string_view>

namespace orchard {

enum class LevelResult { WIN, LOSE, MANUAL_RESTART };

// Receives the level progress events.
class Analytics {
public:
    virtual ~Analytics() = default;
    virtual void LevelStart(std::string_view _levelId, bool _measureFrameRate, std::string_view _skin,
                            std::string_view _gameType) = 0;
    virtual void LevelFinished(std::string_view _levelId, LevelResult _result, std::string_view _reason,
                               std::string_view _opponent, std::string_view _gameType) = 0;
};

// Accepts events and does nothing with them: the default sink.
class NullAnalytics final : public Analytics {
public:
    void LevelStart(std::string_view, bool, std::string_view, std::string_view) override {}
    void LevelFinished(std::string_view, LevelResult, std::string_view, std::string_view, std::string_view) override {}
};

}  // namespace orchard
