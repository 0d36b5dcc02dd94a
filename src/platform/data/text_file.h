#pragma once

#include <string>

namespace orchard {

// Reads a whole file; false with a message naming the file and the reason
// ("cannot read x.json: No such file or directory") in _error.
bool ReadTextFile(const std::string& _path, std::string& _text, std::string& _error);
// Writes _text as the whole file; false with "cannot write x.json: <reason>" in _error.
bool WriteTextFile(const std::string& _path, const std::string& _text, std::string& _error);

}  // namespace orchard
