#pragma once

#include <ostream>

#include "app/app_options.h"

namespace orchard {

// --validate-scene FILE: loads the file as a scene; every fault goes to _err
// as "file:line: ..." and the result is 1; a sound file gives 0 and one line on _out.
int RunValidate(const AppOptions& _options, std::ostream& _out, std::ostream& _err);

}  // namespace orchard
