/*
 * Keeps one callback for the whole page and runs it from the browser's leave events, which reach
 * C++ through an exported function.
 */
#include "platform/window/page_leave.h"

#include <emscripten.h>

#include <utility>

namespace orchard {
namespace {

std::function<void()>& Handler() {
    static std::function<void()> handler;
    return handler;
}

EM_JS(void, ListenForLeaving, (), {
    if (typeof document === 'undefined' || Module.orchardLeaving) return;
    Module.orchardLeaving = true;
    var leave = function () { Module.ccall('orchard_page_leaving', null, [], []); };
    document.addEventListener('visibilitychange', function () {
        if (document.visibilityState === 'hidden') leave();
    });
    window.addEventListener('pagehide', leave);
});

}  // namespace

void PageLeave::Listen(std::function<void()> _onLeave) {
    Handler() = std::move(_onLeave);
    ListenForLeaving();
}

}  // namespace orchard

// The page's script calls this by name, so it needs C linkage and must survive the linker's
// removal of unreferenced functions.
extern "C" EMSCRIPTEN_KEEPALIVE void orchard_page_leaving() {
    if (orchard::Handler()) orchard::Handler()();
}
