/*
 * Runs the game binary as a child process and measures it: wall time by the monotonic clock, CPU
 * time and peak memory from the usage that wait4 reports. RunGame prepares arguments and
 * environment, spawns, drains the output if asked, then waits. A failure on the way returns early,
 * without the figures of the later steps.
 */
#include "support/game_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <string_view>

extern char** environ;

namespace orchard::bench {

namespace {
double MonotonicMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}
double Ms(const timeval& _t) { return 1e3 * double(_t.tv_sec) + 1e-3 * double(_t.tv_usec); }
}  // namespace

std::string GameBinary() {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    // The game is expected beside the running executable; if the link can't be read, the path is
    // just "orchard", relative to the working directory.
    return (self.parent_path() / "orchard").string();
}

GameRun RunGame(const std::vector<std::string>& _args, const std::vector<std::string>& _env, bool _captureOut) {
    GameRun run;
    const std::string binary = GameBinary();
    std::vector<std::string> args{binary};
    args.insert(args.end(), _args.begin(), _args.end());
    std::vector<char*> argv;
    // These pointers go into the strings of args, which must not change or grow until the spawn is
    // done.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string_view entry(*e);
        bool replaced = false;
        // Names are compared with their '=' included, so A=1 replaces A=2 but leaves AB=2 alone.
        for (const std::string& mine : _env)
            replaced = replaced || entry.substr(0, entry.find('=') + 1) == mine.substr(0, mine.find('=') + 1);
        if (!replaced) env.emplace_back(entry);
    }
    env.insert(env.end(), _env.begin(), _env.end());
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    int out[2] = {-1, -1};
    if (_captureOut && pipe(out) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (_captureOut) {
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    run.startMs = MonotonicMs();
    const int rc = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (_captureOut) {
        // The parent's write end must go first, or the read below would never see the end of the
        // output.
        close(out[1]);
        char buf[512];
        // Read to the end before waiting: a child blocked on a full pipe would never exit.
        for (ssize_t n; rc == 0 && (n = read(out[0], buf, sizeof buf)) > 0;) run.out.append(buf, size_t(n));
        close(out[0]);
    }
    if (rc != 0) return run;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return run;
    run.wallMs = MonotonicMs() - run.startMs;
    run.cpuMs = Ms(usage.ru_utime) + Ms(usage.ru_stime);
    run.maxRssMb = double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
    run.started = true;
    // A child ended by a signal, or with a code other than 0, counts as started but not succeeded.
    run.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

}  // namespace orchard::bench
