/*
 * Turns GLSL source into a linked program and remembers its uniform locations by name. Build
 * compiles both stages, links them and swaps the result in only once the link has worked; Location
 * then asks the driver once per name. When a step fails, the driver's log goes into the error
 * string and the GL objects made so far are deleted.
 */
#include "platform/render/gl_program.h"

#include "platform/render/gl_api.h"

#include <vector>

namespace orchard {
namespace {

GLuint Compile(GLenum _stage, const std::string& _source, std::string* _error) {
    GLuint s = glCreateShader(_stage);
    const char* src = _source.c_str();
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (ok) return s;
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    // At least one zeroed byte, so an empty log still reads as an empty string.
    std::vector<char> log(size_t(std::max(len, 1)));
    glGetShaderInfoLog(s, len, nullptr, log.data());
    if (_error) *_error = std::string(_stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
    glDeleteShader(s);
    return 0;
}

}  // namespace

GlProgram::~GlProgram() {
    if (program) glDeleteProgram(program);
}

bool GlProgram::Build(const std::string& _vertex, const std::string& _fragment, std::string* _error) {
    GLuint vs = Compile(GL_VERTEX_SHADER, _vertex, _error);
    if (!vs) return false;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, _fragment, _error);
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(size_t(std::max(len, 1)));
        glGetProgramInfoLog(p, len, nullptr, log.data());
        if (_error) *_error = std::string("link: ") + log.data();
        glDeleteProgram(p);
        return false;
    }
    // The old program goes only now, so a failed rebuild leaves it usable; its locations mean
    // nothing in the new one.
    if (program) glDeleteProgram(program);
    program = p;
    locations.clear();
    return true;
}

void GlProgram::Use() const { glUseProgram(program); }

// A missing uniform's -1 is kept too and not asked for again.
int GlProgram::Location(const char* _name) {
    auto it = locations.find(_name);
    if (it != locations.end()) return it->second;
    int loc = glGetUniformLocation(program, _name);
    locations.emplace(_name, loc);
    return loc;
}

}  // namespace orchard
