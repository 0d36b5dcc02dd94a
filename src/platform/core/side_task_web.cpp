/*
 * Runs both jobs in turn on the calling thread.
 */
#include "platform/core/side_task.h"

namespace orchard {

void RunBeside(const std::function<void()>& _background, const std::function<void()>& _foreground) {
    _background();
    _foreground();
}

}  // namespace orchard
