#pragma once

#include <string>
#include <string_view>

namespace orchard {

// Where saved progress lives: files on the desktop; on the web the browser's
// local storage, one item per path, each written in one call so that a tab
// closed at any moment keeps the old text or the new one. A file is written
// to a temporary beside it, flushed and renamed over the old one.
class SaveStore {
public:
    enum class Read { FOUND, MISSING, FAILED };

    // The folder of the player's saves: $XDG_DATA_HOME/orchard-rush, else
    // ~/.local/share/orchard-rush; empty when neither can be told (no HOME).
    static std::string DefaultFolder();
    // At most this many bytes are read back: a save is a few kilobytes.
    static constexpr size_t kMaxBytes = 4u << 20;

    // The text at _path; MISSING when nothing was saved there, FAILED with _error.
    static Read Load(const std::string& _path, std::string& _text, std::string& _error);
    // The whole of _text at _path, the folders made first; false with _error.
    static bool Store(const std::string& _path, std::string_view _text, std::string& _error);
    static bool Exists(const std::string& _path);
    // Moves the text at _path to _to (never deleting it); false with _error.
    static bool MoveAside(const std::string& _path, const std::string& _to, std::string& _error);
};

}  // namespace orchard
