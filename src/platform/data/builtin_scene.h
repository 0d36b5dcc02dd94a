#pragma once

#include <string_view>

namespace orchard {

// The text of assets/scenes/farm.json, compiled into the program (generated
// by cmake/EmbedScene.cmake).
std::string_view BuiltinSceneText();

// The file name that messages about the built-in scene give.
inline constexpr std::string_view kBuiltinSceneFileName = "farm.json (built-in)";

}  // namespace orchard
