#pragma once

#include <string>

namespace orchard {

// One fault of a scene or input file: where it is and what is wrong.
struct SceneFault {
    std::string file;
    int line = 0;
    std::string message;  // "what is wrong (what was expected)"

    // "file:line: message"
    std::string Text() const { return file + ":" + std::to_string(line) + ": " + message; }
};

}  // namespace orchard
