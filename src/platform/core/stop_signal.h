#pragma once

namespace orchard {

// SIGINT (Ctrl+C) and SIGTERM ask a run to stop rather than end it: the
// handler only sets a flag, which the run's loop checks between frames; the
// run then writes what it has and exits with 128 + the signal's number. A
// second signal of the same kind ends the program at once, as by default.
class StopSignal {
public:
    // Before the loop (and before a window opens, so that SDL leaves the two signals to us).
    static void Install();
    // The number of the signal received, or 0.
    static int Received();
    // "SIGINT", "SIGTERM".
    static const char* Name(int _signal);
    // Forgets a signal received (for tests).
    static void Reset();
};

}  // namespace orchard
