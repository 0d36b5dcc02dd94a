/*
 * Runs the program through the shell: SetUp finds it and makes a private folder, Run sends its
 * output and errors to files there and reads them back, and TearDown deletes the folder.
 */
#include "support/binary_test.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace orchard::test {

std::string ReadFile(const std::string& _path) {
    std::ifstream in(_path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void BinaryTest::SetUp() {
    const char* bin = std::getenv("ORCHARD_BIN");
    if (!bin) GTEST_SKIP() << "ORCHARD_BIN is not set (run through ctest)";
    binary = bin;
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps apart two builds' suites run at once.
    dir = ::testing::TempDir() + "orchard_" + info->test_suite_name() + "_" + info->name() + "_" + std::to_string(getpid()) + "/";
    std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
}

void BinaryTest::TearDown() {
    // dir is still empty when SetUp skipped the test.
    if (!dir.empty()) std::system(("rm -rf '" + dir + "'").c_str());
}

BinaryTest::Outcome BinaryTest::Run(const std::string& _args, const std::string& _env) const {
    // _env and _args reach the shell unquoted, so callers must quote values with spaces.
    const std::string command =
        _env + " '" + binary + "' " + _args + " >'" + dir + "out.txt' 2>'" + dir + "err.txt' </dev/null";
    const int raw = std::system(command.c_str());
    Outcome r;
    // std::system returns a wait status, from which the exit code must be unpacked.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = ReadFile(dir + "out.txt");
    r.err = ReadFile(dir + "err.txt");
    return r;
}

}  // namespace orchard::test
