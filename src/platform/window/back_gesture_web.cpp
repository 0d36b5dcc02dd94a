#include "platform/window/back_gesture.h"

#include <emscripten.h>

namespace orchard {
namespace {

// Each back lands on the entry below the page's own and pushes it again, so
// the next back also stays on the page; the presses are counted for Take.
EM_JS(void, ListenForBack, (), {
    if (typeof window === 'undefined' || !window.history || Module.orchardBack !== undefined) return;
    Module.orchardBack = 0;
    try { history.pushState({ orchard: true }, ""); } catch (e) {}
    window.addEventListener('popstate', function () {
        Module.orchardBack += 1;
        try { history.pushState({ orchard: true }, ""); } catch (e) {}
    });
});

EM_JS(int, TakeBackPresses, (), {
    var n = Module.orchardBack || 0;
    Module.orchardBack = 0;
    return n;
});

}  // namespace

void BackGesture::Listen() { ListenForBack(); }

bool BackGesture::Take() {
    // Presses since the last frame count as one: two backs in one frame do
    // not open and close the panel again.
    return TakeBackPresses() > 0;
}

}  // namespace orchard
