#include "platform/core/program_restart.h"

#include <emscripten.h>

namespace orchard {

namespace {

EM_JS(void, ReloadPage, (), { window.location.reload(); });

}  // namespace

void ProgramRestart::Remember(int /*_argc*/, const char* const* /*_argv*/) {}

bool ProgramRestart::Now(std::string& /*_error*/) {
    // The page's address holds its options: the same game loads again.
    ReloadPage();
    return true;
}

}  // namespace orchard
