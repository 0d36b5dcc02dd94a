#pragma once

#include <cstdint>
#include <vector>

namespace orchard {

// An RGBA8 picture in memory (glyph atlases, icons drawn by the program).
// Bump `version` after changing the pixels so the renderer uploads them again.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes, rows top to bottom
    uint64_t version = 1;
};

}  // namespace orchard
