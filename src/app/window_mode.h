#pragma once

#include <cstdint>
#include <functional>

#include "app/app_options.h"

namespace orchard {

// Plays the game in a window until it is closed; the exit status.
int RunWindowed(const AppOptions& _options);

// Called before each pass of the play loop with the frames stepped so far
// (it may push window events for that pass); false closes the window. Lets a
// test drive a real window session.
using WindowDriver = std::function<bool(uint64_t _frame)>;
int RunWindowed(const AppOptions& _options, const WindowDriver& _driver);

}  // namespace orchard
