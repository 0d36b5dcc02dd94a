#pragma once

#include <cstddef>
#include <string>

namespace orchard {

// Reads a whole file of at most _limit bytes; false with a message naming the
// file and the reason ("cannot read x.json: No such file or directory") in
// _error. A regular file's size is checked before reading; anything else (a
// pipe, /dev/zero) is read only up to _limit + 1 bytes, so a file too long is
// told apart without holding more than that.
bool ReadTextFile(const std::string& _path, std::string& _text, std::string& _error, size_t _limit);
// Writes _text as the whole file, through an AtomicFile (whole or not at
// all); false with "cannot write x.json: <reason>" in _error.
bool WriteTextFile(const std::string& _path, const std::string& _text, std::string& _error);

}  // namespace orchard
