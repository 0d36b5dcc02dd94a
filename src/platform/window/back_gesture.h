#pragma once

namespace orchard {

// The phone's back gesture in the browser: the page keeps a history entry of
// its own, so going back stays on the page and arrives here instead (the
// page's popstate). Nothing on the desktop, where Escape serves. Main thread.
class BackGesture {
public:
    // Pushes the page's own history entry and starts listening; once.
    static void Listen();
    // Whether the player went back since the last call (the entry is pushed again each time).
    static bool Take();
};

}  // namespace orchard
