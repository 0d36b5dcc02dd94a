#pragma once

#include <string_view>

// The names by which game code finds and tests scene objects; the scene provides them.
namespace orchard::names {

// Tags
inline constexpr std::string_view PLAYER = "Player";
inline constexpr std::string_view ROLLER = "Roller";
inline constexpr std::string_view STOCK = "Stock";
inline constexpr std::string_view UPGRADE = "Upgrade";
inline constexpr std::string_view WORKER_UPGRADE = "Workerupgrade";
inline constexpr std::string_view FARM_UPGRADE = "Farmupgrade";

// Layers
inline constexpr const char* LOCATION_LAYER = "Location";
inline constexpr const char* WATER_LAYER = "Water";

// Object names
inline constexpr std::string_view MAIN_UI = "MainUI";
inline constexpr std::string_view FINISH = "Finish";
inline constexpr std::string_view CAPACITY = "Capacity";
inline constexpr std::string_view STRAWBERRY = "strawberry";

// Scene name of the free, fast build mode
inline constexpr std::string_view CREO_SCENE = "CreoScene";

// Animation states
inline constexpr std::string_view RUN = "Run";
inline constexpr std::string_view IDLE = "Idle";
inline constexpr std::string_view JOY = "Joy";
inline constexpr std::string_view RUN_HOLD = "RunHold";
inline constexpr std::string_view IDLE_HOLD = "idle_hold";

}  // namespace orchard::names
