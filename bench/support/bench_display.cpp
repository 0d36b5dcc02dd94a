#include "support/bench_display.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace orchard::bench {
namespace {

pid_t gXvfb = 0;

void StopXvfb() {
    if (gXvfb > 0) {
        kill(gXvfb, SIGTERM);
        waitpid(gXvfb, nullptr, 0);
        gXvfb = 0;
    }
}

// Registered before main, so that the server stops only after the destructors
// of every static made later have run: the render benches keep their window in
// a function's static, and a window closed after its display went ends the
// process with Xlib's "XIO: fatal IO error".
[[maybe_unused]] const int gStopRegistered = std::atexit(StopXvfb);

}  // namespace

bool EnsureDisplay(std::string* _error) {
    if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) return true;
    static bool tried = false;
    static std::string failure;
    if (tried) {
        if (_error) *_error = failure;
        return failure.empty();
    }
    tried = true;
    int fds[2];
    if (pipe(fds) != 0) {
        failure = "no pipe for Xvfb";
        if (_error) *_error = failure;
        return false;
    }
    std::string fd = std::to_string(fds[1]);
    std::vector<std::string> args{"Xvfb", "-displayfd", fd, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Forked rather than spawned, so that the server goes with this process
    // even when it is killed and its exit handler never runs.
    pid_t parent = getpid();
    gXvfb = fork();
    if (gXvfb == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(1);
        close(fds[0]);
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, 2);
        execvp("Xvfb", argv.data());
        _exit(127);
    }
    int rc = gXvfb > 0 ? 0 : -1;
    close(fds[1]);
    std::string number;
    char c = 0;
    // Xvfb writes the display's number once it accepts connections.
    while (rc == 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (rc != 0 || number.empty()) {
        failure = "no display, and Xvfb did not start (install xvfb, or run under xvfb-run -a)";
        StopXvfb();
        if (_error) *_error = failure;
        return false;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return true;
}


}  // namespace orchard::bench
