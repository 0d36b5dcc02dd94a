#pragma once

#include <string>
#include <vector>

namespace orchard::bench {

// The game binary beside this benchmark program.
std::string GameBinary();

// One run of the game binary as a separate process.
struct GameRun {
    bool started = false;     // the process could be spawned and waited for
    bool succeeded = false;   // it exited with status 0
    std::string out;          // its standard output, when asked for
    double startMs = 0.0;     // CLOCK_MONOTONIC, ms, just before the spawn
    double wallMs = 0.0;      // spawn to exit
    double cpuMs = 0.0;       // its user and system time
    double maxRssMb = 0.0;    // wait4's peak resident size (Linux carries in this process's own from before exec)
};

// Runs the game with _args; _env entries ("NAME=value") are added to this
// process's environment, replacing the same names. Standard error goes to
// /dev/null, standard output too unless _captureOut.
GameRun RunGame(const std::vector<std::string>& _args, const std::vector<std::string>& _env = {},
                bool _captureOut = false);

}  // namespace orchard::bench
