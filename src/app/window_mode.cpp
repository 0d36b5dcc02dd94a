#include "app/window_mode.h"

#include <cstdio>

namespace orchard {

// Until the window arrives: say so, and how to run the game without one.
int RunWindowed(const AppOptions&) {
    std::fprintf(stderr,
                 "orchard: this build has no window yet.\n"
                 "Run the game headless instead, for example:\n"
                 "  orchard --headless --seconds 10 --seed 1\n"
                 "See orchard --help for every option.\n");
    return 1;
}

}  // namespace orchard
