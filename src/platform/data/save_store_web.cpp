/*
 * Keeps saves as items of the browser's local storage, with the path as the key. Small JavaScript
 * functions do the storage work and turn exceptions into 0, and the SaveStore methods wrap them,
 * adding the error messages.
 */
#include "platform/data/save_store.h"

#include <emscripten.h>

#include <cstdlib>

namespace orchard {

namespace {

// The item's text (malloc'd, for the caller to free), or null when there is none or storage is barred.
EM_JS(char*, SaveStoreGet, (const char* _key), {
    try {
        const text = window.localStorage.getItem(UTF8ToString(_key));
        // An empty item is not null: it comes back as an allocated empty string, so an empty save
        // is still FOUND.
        return text === null ? 0 : stringToNewUTF8(text);
    } catch (e) {
        return 0;
    }
});

// 1 when stored; 0 when the browser refused (storage full or barred).
EM_JS(int, SaveStoreSet, (const char* _key, const char* _text, int _size), {
    try {
        window.localStorage.setItem(UTF8ToString(_key), UTF8ToString(_text, _size));
        return 1;
    } catch (e) {
        return 0;
    }
});

// 1 when moved; 0 when there is nothing at _from or the browser refused.
EM_JS(int, SaveStoreMove, (const char* _from, const char* _to), {
    try {
        const from = UTF8ToString(_from);
        const text = window.localStorage.getItem(from);
        if (text === null) return 0;
        // The copy is written before the original is removed, so a refused write leaves the text
        // where it was. Storage must have room for both for a moment.
        window.localStorage.setItem(UTF8ToString(_to), text);
        window.localStorage.removeItem(from);
        return 1;
    } catch (e) {
        return 0;
    }
});

}  // namespace

std::string SaveStore::DefaultFolder() { return "orchard-rush"; }

SaveStore::Read SaveStore::Load(const std::string& _path, std::string& _text, std::string& _error) {
    char* text = SaveStoreGet(_path.c_str());
    // Barred storage also gives null and so reads as MISSING; FAILED is left for a text that is
    // too long.
    if (!text) return Read::MISSING;
    _text = text;
    std::free(text);
    // The length is checked after the copy, so on FAILED _text already holds the long text.
    if (_text.size() > kMaxBytes) {
        _error = "cannot read " + _path + ": longer than a save can be";
        return Read::FAILED;
    }
    return Read::FOUND;
}

bool SaveStore::Store(const std::string& _path, std::string_view _text, std::string& _error) {
    // A string_view need not end in a zero byte, which c_str() guarantees, hence the copy.
    const std::string text(_text);
    if (SaveStoreSet(_path.c_str(), text.c_str(), int(text.size()))) return true;
    _error = "cannot write " + _path + ": the browser's storage refused it";
    return false;
}

bool SaveStore::Exists(const std::string& _path) {
    char* text = SaveStoreGet(_path.c_str());
    // Free accepts null, so a missing item needs no branch.
    std::free(text);
    return text != nullptr;
}

bool SaveStore::MoveAside(const std::string& _path, const std::string& _to, std::string& _error) {
    if (SaveStoreMove(_path.c_str(), _to.c_str())) return true;
    _error = "cannot move " + _path + " to " + _to + " in the browser's storage";
    return false;
}

}  // namespace orchard
