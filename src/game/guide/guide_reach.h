#pragma once

namespace orchard::guide_reach {

// How near counts as there, units: over a fruit, in a zone or spot, at a
// product, by a stall, at a cash pile.
inline constexpr float kFruit = 0.8f;
inline constexpr float kZone = 0.6f;
inline constexpr float kProduct = 1.5f;
inline constexpr float kStall = 4.5f;
inline constexpr float kCash = 2.0f;

}  // namespace orchard::guide_reach
