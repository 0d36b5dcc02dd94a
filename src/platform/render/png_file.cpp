/*
 * Converts between Image and PNG files through the stb libraries, whose code is compiled into this
 * file as static functions. Both directions report failure by return value and fill _error only if
 * the caller passed one.
 */
#include "platform/render/png_file.h"

#include <string>

#include "platform/data/atomic_file.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

namespace orchard {

bool PngFile::Write(const std::string& _path, const Image& _image, std::string* _error) {
    // The encoder reads width x height x 4 bytes from the buffer, so a shorter one would be read
    // past its end.
    if (_image.width <= 0 || _image.height <= 0 ||
        _image.rgba.size() != size_t(_image.width) * size_t(_image.height) * 4) {
        if (_error) *_error = "the picture is empty or its size does not match its pixels";
        return false;
    }
    // Encoded in memory, then written whole (or not at all) and checked.
    std::string bytes;
    // The encoder hands its output to this callback, which must append, as data may come in
    // several pieces.
    auto append = [](void* _to, void* _data, int _size) {
        static_cast<std::string*>(_to)->append(static_cast<const char*>(_data), size_t(_size));
    };
    if (!stbi_write_png_to_func(append, &bytes, _image.width, _image.height, 4, _image.rgba.data(), _image.width * 4)) {
        if (_error) *_error = _path + ": cannot encode the PNG";
        return false;
    }
    std::string error;
    if (!AtomicFile::WriteWhole(_path, bytes, error)) {
        if (_error) *_error = error;
        return false;
    }
    return true;
}

std::optional<Image> PngFile::Read(const std::string& _path, std::string* _error) {
    int w = 0, h = 0, n = 0;
    // The final 4 asks for RGBA whatever the file holds; n receives the file's own channel count.
    unsigned char* data = stbi_load(_path.c_str(), &w, &h, &n, 4);
    if (!data) {
        if (_error) *_error = _path + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "cannot read the PNG");
        return std::nullopt;
    }
    Image img;
    img.width = w;
    img.height = h;
    img.rgba.assign(data, data + size_t(w) * size_t(h) * 4);
    // The pixels were copied into the image above, so stb's buffer can go.
    stbi_image_free(data);
    return img;
}

}  // namespace orchard
