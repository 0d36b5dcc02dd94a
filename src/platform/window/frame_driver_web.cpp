#include "platform/window/frame_driver.h"

#include <emscripten.h>

namespace orchard {
namespace {

void OneFrame(void* _frame) {
    if (!(*static_cast<std::function<bool()>*>(_frame))()) emscripten_cancel_main_loop();
}

}  // namespace

bool DriveFrames(std::function<bool()> _frame) {
    // Lives as long as the page: the loop may call it until the tab closes.
    auto* frame = new std::function<bool()>(std::move(_frame));
    // 0 frames a second: paced by requestAnimationFrame, which the browser
    // stops while the page is hidden.
    emscripten_set_main_loop_arg(OneFrame, frame, 0, 0);
    return false;
}

}  // namespace orchard
