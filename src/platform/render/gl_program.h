#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace orchard {

// A linked GLSL program with its uniform locations looked up once. Needs a
// current GL context for every call.
class GlProgram {
public:
    GlProgram() = default;
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;
    ~GlProgram();

    // Compiles and links; on failure returns false with the driver's log in _error.
    bool Build(const std::string& _vertex, const std::string& _fragment, std::string* _error);
    void Use() const;
    unsigned Id() const { return program; }
    // -1 when the program has no such active uniform.
    int Location(const char* _name);

private:
    unsigned program = 0;
    std::unordered_map<std::string, int> locations;
};

}  // namespace orchard
