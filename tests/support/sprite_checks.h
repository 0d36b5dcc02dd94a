#pragma once

#include <cstddef>
#include <string_view>

#include "platform/render/image.h"

namespace orchard::test {

// How a picture's alpha covers it.
struct Coverage {
    size_t clear = 0, painted = 0, alphaLevels = 0;
};
Coverage Measure(const Image& _img);

// A picture painted twice as large and shrunk back, against the cached one.
struct Difference {
    float mean = 0.0f;   // over every channel of every pixel, 0..1
    float share = 0.0f;  // of pixels with a channel off by more than 0.25
};
// The difference for the named picture of SpriteLibrary::Global(); false when it has no such picture.
bool DoubleSizeDifference(std::string_view _name, Difference& _out);

}  // namespace orchard::test
