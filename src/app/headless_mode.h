#pragma once

#include <ostream>

#include "app/app_options.h"

namespace orchard {

// --headless: runs the scene for --seconds of game time at the fixed frame
// duration --dt, as fast as the machine allows, writes the --dump-state
// snapshots and prints a one-line summary on _out. Faults go to _err with a
// non-zero result.
int RunHeadless(const AppOptions& _options, std::ostream& _out, std::ostream& _err);

}  // namespace orchard
