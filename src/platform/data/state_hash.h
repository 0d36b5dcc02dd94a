#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace orchard {

class Scene;

// A 64-bit fingerprint of a running scene: the game time and frame count, and
// for every live object in creation order its name, tag, layer, active flag,
// local placement and every component with all its fields (the same walk as
// StateDump). Two runs that hash alike frame for frame played the same game.
// References and parents count by the place of what they point at in
// creation order, so runs in one process (whose handle slots differ) compare
// with runs in another, and two objects of the same name stay apart. Floats count by
// value (-0 as 0, every NaN alike). Allowed between frames.
class StateHash {
public:
    // _leaveOut: component type names that do not count (a driver such as the
    // autopilot, so that a game it played hashes like the replay of its input).
    static uint64_t Of(const Scene& _scene, std::span<const std::string_view> _leaveOut = {});
};

}  // namespace orchard
