/*
 * Parses a window size by splitting the text at its first x and checking both halves before
 * storing either.
 */
#include "platform/window/window_options.h"

#include <charconv>

namespace orchard {

bool WindowOptions::ParseSize(std::string_view _text, std::string* _error) {
    size_t x = _text.find_first_of("xX");
    int w = 0, h = 0;
    bool ok = x != std::string_view::npos && x > 0 && x + 1 < _text.size();
    if (ok) {
        auto [pw, ew] = std::from_chars(_text.data(), _text.data() + x, w);
        auto [ph, eh] = std::from_chars(_text.data() + x + 1, _text.data() + _text.size(), h);
        // Each number must fill its half: "540x960p" stops before the p and fails, as does a
        // second x.
        ok = ew == std::errc() && eh == std::errc() && pw == _text.data() + x && ph == _text.data() + _text.size();
    }
    if (!ok || w < 64 || h < 64 || w > 16384 || h > 16384) {
        if (_error)
            *_error = "window size \"" + std::string(_text) + "\" (expected WIDTHxHEIGHT, each 64 to 16384, e.g. 540x960)";
        return false;
    }
    // Reached only after every check, so refused text leaves the earlier size unchanged.
    width = w;
    height = h;
    return true;
}

}  // namespace orchard
