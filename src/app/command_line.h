#pragma once

#include <optional>
#include <ostream>

#include "app/app_options.h"

namespace orchard {

// Reads and checks the command line into _options. Returns the exit code when
// the program should stop now: 0 after --help (printed to _out), non-zero
// after a bad value (a message on _err naming the option and what it expects).
std::optional<int> ParseCommandLine(int _argc, const char* const* _argv, AppOptions& _options, std::ostream& _out,
                                    std::ostream& _err);

}  // namespace orchard
