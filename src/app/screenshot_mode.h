#pragma once

#include "app/app_options.h"

namespace orchard {

// --screenshot FILE: runs the scene for --seconds, renders one frame of the
// --window size into a PNG picture and exits; the exit status.
int RunScreenshot(const AppOptions& _options);

}  // namespace orchard
