/*
 * Keeps saves as files: it picks their folder from the environment, reads them back under a size
 * limit and writes them once their parent folders exist.
 */
#include "platform/data/save_store.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/data/atomic_file.h"
#include "platform/data/text_file.h"

namespace orchard {

namespace {

// Makes every folder of _path's parent; false with _error.
bool MakeFolders(const std::string& _path, std::string& _error) {
    // The search starts at 1 to pass over the leading '/' of an absolute path. "/a/b/save.json"
    // makes "/a", then "/a/b"; the last part has no slash after it and is left for the file.
    for (size_t at = _path.find('/', 1); at != std::string::npos; at = _path.find('/', at + 1)) {
        const std::string folder = _path.substr(0, at);
        // A folder that is already there gives EEXIST and counts as made. New ones are open to
        // their owner alone.
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
            _error = "cannot make the folder " + folder + ": " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

}  // namespace

std::string SaveStore::DefaultFolder() {
    // Only an absolute XDG_DATA_HOME counts, as the base directory rules say.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/') return std::string(data) + "/orchard-rush";
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') return std::string(home) + "/.local/share/orchard-rush";
    return {};
}

SaveStore::Read SaveStore::Load(const std::string& _path, std::string& _text, std::string& _error) {
    struct stat st{};
    // Only ENOENT means that nothing was saved. Another stat error goes on to ReadTextFile, so a
    // save that cannot be read is not mistaken for a first start.
    if (::stat(_path.c_str(), &st) != 0 && errno == ENOENT) return Read::MISSING;
    return ReadTextFile(_path, _text, _error, kMaxBytes) ? Read::FOUND : Read::FAILED;
}

bool SaveStore::Store(const std::string& _path, std::string_view _text, std::string& _error) {
    return MakeFolders(_path, _error) && AtomicFile::WriteWhole(_path, _text, _error);
}

bool SaveStore::Exists(const std::string& _path) {
    struct stat st{};
    return ::stat(_path.c_str(), &st) == 0;
}

bool SaveStore::MoveAside(const std::string& _path, const std::string& _to, std::string& _error) {
    // rename replaces a file already at _to; it needs _to's folder to exist, on the same file
    // system.
    if (std::rename(_path.c_str(), _to.c_str()) == 0) return true;
    _error = "cannot move " + _path + " to " + _to + ": " + std::strerror(errno);
    return false;
}

}  // namespace orchard
