#pragma once

namespace orchard {

// The whole program: reads the command line and runs the chosen mode; the exit status.
int RunApp(int _argc, const char* const* _argv);

}  // namespace orchard
