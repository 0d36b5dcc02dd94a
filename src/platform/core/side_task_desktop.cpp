/*
 * Starts the background job on a second thread and runs the foreground job on the caller's.
 */
#include "platform/core/side_task.h"

#include <thread>

namespace orchard {

void RunBeside(const std::function<void()>& _background, const std::function<void()>& _foreground) {
    // The jthread joins in its destructor, so the function waits here even if _foreground throws.
    std::jthread side(_background);
    _foreground();
}

}  // namespace orchard
