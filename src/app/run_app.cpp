/*
 * Turns the arguments into options and passes them to one mode's function, whose result is the
 * exit status. When ParseCommandLine returns a status, the run ends there, before components are
 * registered or a mode starts.
 */
#include "app/run_app.h"

#include <iostream>

#include "app/command_line.h"
#include "app/game_session.h"
#include "app/headless_mode.h"
#include "app/icon_mode.h"
#include "app/screenshot_mode.h"
#include "app/validate_mode.h"
#include "app/window_mode.h"
#include "platform/core/program_restart.h"

namespace orchard {

int RunApp(int _argc, const char* const* _argv) {
    // Comes first so that the arguments are already kept when window mode calls
    // ProgramRestart::Now.
    ProgramRestart::Remember(_argc, _argv);
    AppOptions options;
    if (std::optional<int> stop = ParseCommandLine(_argc, _argv, options, std::cout, std::cerr)) return *stop;
    RegisterAllComponents();
    switch (options.mode) {
        case RunMode::HEADLESS: return RunHeadless(options, std::cout, std::cerr);
        case RunMode::VALIDATE: return RunValidate(options, std::cout, std::cerr);
        case RunMode::SCREENSHOT: return RunScreenshot(options);
        case RunMode::WINDOW: return RunWindowed(options);
        case RunMode::ICON: return RunWriteIcon(options, std::cout, std::cerr);
    }
    return 1;
}

}  // namespace orchard
