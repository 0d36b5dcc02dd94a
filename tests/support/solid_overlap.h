#pragma once

#include <string>

namespace orchard {
class Scene;
}

namespace orchard::test {

// How deep the player's box stands in the deepest solid (a box or cylinder
// collider on layer "Solid"), judged from above with the transforms as they
// are; 0 or less when it stands clear. _which names that solid's object.
double DeepestSolidOverlap(const Scene& _scene, std::string* _which = nullptr);

}  // namespace orchard::test
