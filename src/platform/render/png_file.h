#pragma once

#include <optional>
#include <string>

#include "platform/render/image.h"

namespace orchard {

// PNG files of RGBA images (screenshots).
class PngFile {
public:
    // Writes _image to _path; false with the reason in _error.
    static bool Write(const std::string& _path, const Image& _image, std::string* _error);
    // Reads a PNG as RGBA; nullopt with the reason in _error.
    static std::optional<Image> Read(const std::string& _path, std::string* _error);
};

}  // namespace orchard
