#pragma once

#include <functional>

namespace orchard {

// Runs _background and _foreground at once and returns when both are done.
// On the desktop _background gets a thread of its own; the browser has one
// thread, so there it runs first. Neither may touch what the other writes.
void RunBeside(const std::function<void()>& _background, const std::function<void()>& _foreground);

}  // namespace orchard
