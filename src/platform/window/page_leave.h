#pragma once

#include <functional>

namespace orchard {

// The browser page being hidden or closed: a phone gives a hidden page no
// more animation frames and may close it without a word, so what must be
// kept is kept during the page's own event (visibilitychange to hidden,
// pagehide). Nothing on the desktop, where the play loop sees the focus go.
// Main thread.
class PageLeave {
public:
    // _onLeave runs each time the page is hidden or closed; the last call wins.
    static void Listen(std::function<void()> _onLeave);
};

}  // namespace orchard
