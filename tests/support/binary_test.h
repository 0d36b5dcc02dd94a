#pragma once

#include <gtest/gtest.h>

#include <string>

namespace orchard::test {

// The whole of a file; empty when it cannot be read.
std::string ReadFile(const std::string& _path);

// A test that runs the orchard binary (ORCHARD_BIN, which ctest sets; skipped
// without it) with a fresh temporary folder of its own, `dir` (ending in '/'),
// removed after the test.
class BinaryTest : public ::testing::Test {
protected:
    struct Outcome {
        int status = -1;  // the exit status; -1 when the program did not exit
        std::string out, err;
    };

    void SetUp() override;
    void TearDown() override;
    // Runs "_env binary _args" with no input, its output and errors captured.
    Outcome Run(const std::string& _args, const std::string& _env = "") const;

    std::string binary, dir;
};

}  // namespace orchard::test
