#include "platform/core/stop_signal.h"

#include <csignal>
#include <initializer_list>

namespace orchard {

namespace {
volatile std::sig_atomic_t received = 0;

extern "C" void OnStopSignal(int _signal) { received = _signal; }
}  // namespace

void StopSignal::Install() {
    for (int s : {SIGINT, SIGTERM}) {
        struct sigaction action{};
        action.sa_handler = OnStopSignal;
        sigemptyset(&action.sa_mask);
        // Reads and writes under way go on; the next signal of the kind is the default one again.
        action.sa_flags = SA_RESTART | SA_RESETHAND;
        sigaction(s, &action, nullptr);
    }
}

int StopSignal::Received() { return received; }

const char* StopSignal::Name(int _signal) {
    switch (_signal) {
        case SIGINT: return "SIGINT";
        case SIGTERM: return "SIGTERM";
        default: return "a signal";
    }
}

void StopSignal::Reset() { received = 0; }

}  // namespace orchard
