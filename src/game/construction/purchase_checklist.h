#pragma once

#include <string>
#include <vector>

namespace orchard {

class Scene;

// What a player can still buy: every build zone not yet built, every machine
// upgrade zone below its top level, and every panel purchase below its top
// (or at its top while its label does not read "MAX"). One line each, such as
// "IcecreamStallZone2 not built" or "workers at 3 of 5"; empty once the whole
// game is bought. A scene without zones or without the player and the upgrade
// panels says so in a line, so it never counts as finished.
std::vector<std::string> LeftToBuy(const Scene& _scene);

}  // namespace orchard
