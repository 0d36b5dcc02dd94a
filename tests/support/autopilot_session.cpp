/*
 * Opens a headless game session for tests, joining any faults from opening into one text, and
 * filters state dumps so that two runs can be compared.
 */
#include "support/autopilot_session.h"

#include <nlohmann/json.hpp>

namespace orchard::test {

AppOptions AutopilotSession::Options(uint64_t _seed, bool _autopilot) {
    AppOptions o;
    o.mode = RunMode::HEADLESS;
    o.seed = _seed;
    o.autopilot = _autopilot;
    return o;
}

AutopilotSession::AutopilotSession(AppOptions _options) : dt(_options.dt) {
    std::vector<std::string> faults;
    ok = session.Open(_options, faults);
    for (const std::string& f : faults) errors += f + "\n";
}

// Throws on text that is not JSON and on a component without a type.
std::string GameSnapshots(const std::string& _dumpText) {
    nlohmann::json doc = nlohmann::json::parse(_dumpText);
    for (nlohmann::json& snapshot : doc["snapshots"]) {
        // Taken by reference, so that the filtered list replaces the one inside doc.
        for (nlohmann::json& object : snapshot["objects"]) {
            nlohmann::json kept = nlohmann::json::array();
            for (const nlohmann::json& c : object["components"])
                if (c.at("type").get<std::string>() != "Autopilot") kept.push_back(c);
            object["components"] = std::move(kept);
        }
    }
    return doc["snapshots"].dump(1);
}

}  // namespace orchard::test
