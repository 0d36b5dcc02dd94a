#pragma once

#include "app/app_options.h"

namespace orchard {

// Plays the game in a window until it is closed; the exit status.
int RunWindowed(const AppOptions& _options);

}  // namespace orchard
