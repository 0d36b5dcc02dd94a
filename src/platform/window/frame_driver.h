#pragma once

#include <functional>

namespace orchard {

// Calls _frame once a display frame until it returns false. On the desktop
// that loop runs here and the call returns true when it is over. In the
// browser the page's animation frames call _frame from now on, and the call
// returns false at once: _frame must then own everything it uses.
bool DriveFrames(std::function<bool()> _frame);

}  // namespace orchard
