#pragma once

#include <string>

namespace orchard {

class Scene;

// The first live object of _scene whose local placement holds a NaN or an
// infinity, described ("Player: position (nan, 0, 1), ..."); empty when every
// one is finite. A scan of every object: call it now and then, not every frame.
std::string FirstNonFiniteTransform(const Scene& _scene);

}  // namespace orchard
