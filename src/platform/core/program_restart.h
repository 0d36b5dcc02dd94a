#pragma once

#include <string>

namespace orchard {

// Starts the program again from the beginning, with the command line it was
// started with: on the desktop the process becomes a fresh copy of itself,
// in the browser the page loads again. Main thread.
class ProgramRestart {
public:
    // The command line to start again with; once, in main.
    static void Remember(int _argc, const char* const* _argv);
    // On the desktop returns only when the restart failed, with _error; in
    // the browser the page is asked to load again and true comes back (the
    // page goes soon after).
    static bool Now(std::string& _error);
};

}  // namespace orchard
