#pragma once

#include <cstdlib>
#include <string>

namespace orchard::test {

// The scripted demonstration runs under tests/app/scenarios/. Each timeline
// ends with the stick at rest; a replay runs `tail` seconds past its last event.
struct Scenario {
    const char* name;
    double tail;  // seconds
};

inline constexpr Scenario kShore{"shore", 1.0};                    // drives, stops at the shore, turns
inline constexpr Scenario kHarvestBlend{"harvest_blend_carry", 2.0};  // harvests, feeds the blender, carries smoothies
inline constexpr Scenario kToCoins{"harvest_to_coins", 2.0};       // from the first fruit to coins in the wallet
inline constexpr Scenario kBuildUpgrade{"build_and_upgrade", 2.0}; // builds a zone, buys a vehicle upgrade on the panel
inline constexpr Scenario kWorker{"worker_carries", 60.0};         // hires a worker who stocks the stall
inline constexpr Scenario kMachineLevel{"machine_level", 2.0};     // plays until a machine's first level is bought

inline std::string ScenarioPath(const Scenario& _s) {
    const char* dir = std::getenv("ORCHARD_SOURCE_DIR");
    return std::string(dir ? dir : ".") + "/tests/app/scenarios/" + _s.name + ".json";
}

}  // namespace orchard::test
