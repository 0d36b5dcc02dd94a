#include "platform/data/text_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>
#include <filesystem>

namespace orchard {

bool ReadTextFile(const std::string& _path, std::string& _text, std::string& _error) {
    std::error_code ec;
    if (std::filesystem::is_directory(_path, ec)) {
        _error = "cannot read " + _path + ": it is a directory";
        return false;
    }
    std::ifstream in(_path, std::ios::binary);
    if (!in) {
        _error = "cannot read " + _path + ": " + std::strerror(errno);
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) {
        _error = "cannot read " + _path + ": " + std::strerror(errno);
        return false;
    }
    _text = std::move(buffer).str();
    return true;
}

bool WriteTextFile(const std::string& _path, const std::string& _text, std::string& _error) {
    std::ofstream out(_path, std::ios::binary | std::ios::trunc);
    if (out) {
        out << _text;
        out.close();
    }
    if (!out) {
        _error = "cannot write " + _path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace orchard
