/*
 * Keeps a copy of the command line and replaces the running process with a new one given the same
 * arguments. Remember has to come before Now.
 */
#include "platform/core/program_restart.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace orchard {

namespace {

std::vector<std::string>& Arguments() {
    static std::vector<std::string> arguments;
    return arguments;
}

}  // namespace

void ProgramRestart::Remember(int _argc, const char* const* _argv) {
    Arguments().assign(_argv, _argv + _argc);
}

bool ProgramRestart::Now(std::string& _error) {
    std::vector<char*> argv;
    // These pointers borrow the static strings' storage; execv wants the list closed by a null.
    for (std::string& a : Arguments()) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (argv.size() < 2) {
        _error = "cannot start again: the command line is not known";
        return false;
    }
    // The running program's own file, whatever the command line called it.
    ::execv("/proc/self/exe", argv.data());
    // Reached only when execv failed, since success never returns.
    _error = std::string("cannot start again: ") + std::strerror(errno);
    return false;
}

}  // namespace orchard
