/*
 * Runs an endless chain of timed levels, in which each run of LevelRaiser reports one level and
 * starts the next run as its last step.
 */
#include "game/reporting/integration_handler.h"

#include <string>

#include "platform/services/analytics.h"
#include "platform/services/service_set.h"

namespace orchard {

namespace {
// A level lasts a whole number of seconds from 40 up to but excluding 60.
constexpr int kShortestLevel = 40;
constexpr int kLongestLevelBound = 60;
}  // namespace

void IntegrationHandler::Fields(FieldVisitor& _v) { _v.Data("ID", ID, Between(0, 1000000000)); }

void IntegrationHandler::OnStart() { StartRoutine(LevelRaiser()); }

Routine IntegrationHandler::LevelRaiser() {
    int seconds = Rand().Range(kShortestLevel, kLongestLevelBound);
    // The name is fixed before the wait, so start and finish report the same level: with ID 7 both
    // say "7", and the next run says "8".
    const std::string level = std::to_string(ID);
    GetScene().Services().GetAnalytics().LevelStart(level, true, "", "idle");
    co_await Wait(static_cast<float>(seconds));
    GetScene().Services().GetAnalytics().LevelFinished(level, LevelResult::WIN, "", "", "");
    ID += 1;
    StartRoutine(LevelRaiser());
}

}  // namespace orchard
