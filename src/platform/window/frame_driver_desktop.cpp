/*
 * Blocks the caller, running frames back to back until one declines.
 */
#include "platform/window/frame_driver.h"

namespace orchard {

bool DriveFrames(std::function<bool()> _frame) {
    while (_frame()) {
    }
    return true;
}

}  // namespace orchard
