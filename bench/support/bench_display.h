#pragma once

#include <string>

namespace orchard::bench {

// Makes sure that windows can open: true when DISPLAY or WAYLAND_DISPLAY is
// set, else starts a virtual display (Xvfb) of this process's own, sets
// DISPLAY to it and stops it when the process ends (even when killed). False
// with the reason in _error when there is none to be had. Main thread.
bool EnsureDisplay(std::string* _error);

}  // namespace orchard::bench
