#include "app/screenshot_mode.h"

#include <cstdio>

namespace orchard {

// Until the renderer arrives: say so, and what works already.
int RunScreenshot(const AppOptions&) {
    std::fprintf(stderr,
                 "orchard: this build cannot render yet, so --screenshot has nothing to draw.\n"
                 "Inspect the scene headless instead, for example:\n"
                 "  orchard --headless --seconds 10 --dump-state state.json --dump-at 10\n");
    return 1;
}

}  // namespace orchard
