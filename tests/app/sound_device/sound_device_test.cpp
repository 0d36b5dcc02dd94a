// The sound of a window game on SDL's audio devices (runs under a virtual display).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace orchard::test {
namespace {

std::string Read(const std::string& _path) {
    std::ifstream in(_path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class SoundDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* bin = std::getenv("ORCHARD_BIN");
        if (!bin) GTEST_SKIP() << "ORCHARD_BIN is not set (run through ctest)";
        binary = bin;
        dir = ::testing::TempDir() + "orchard_sound_device_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
    // A window game of _frames frames with the given SDL audio driver.
    int Play(const std::string& _driver, int _frames, const std::string& _more = "") {
        std::string command = "SDL_AUDIODRIVER=" + _driver + " SDL_DISKAUDIOFILE='" + dir + "disk.raw' ORCHARD_BENCH_FRAMES=" +
                              std::to_string(_frames) + " '" + binary + "' --window 270x480 " + _more + " >'" + dir +
                              "out.txt' 2>'" + dir + "err.txt' </dev/null";
        int raw = std::system(command.c_str());
        err = Read(dir + "err.txt");
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    std::string binary, dir, err;
};

// Without a device the game plays on, silent, and says so in one line.
TEST_F(SoundDeviceTest, NoDeviceIsSaidOnceAndTheGamePlays) {
    ASSERT_EQ(Play("no-such-driver", 30), 0) << err;
    EXPECT_EQ(err.rfind("orchard: no audio device (", 0), 0u) << err;
    EXPECT_EQ(err.find("no audio device", 10), std::string::npos) << err;  // said once
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(Read(dir + "out.txt").find("start-up: first frame shown"), std::string::npos);
}

// The real device path: SDL's disk driver writes what the device played, 32-bit floats in stereo.
TEST_F(SoundDeviceTest, DiskDriverPlaysTheMix) {
    ASSERT_EQ(Play("disk", 90), 0) << err;
    std::string raw = Read(dir + "disk.raw");
    ASSERT_GE(raw.size(), 48000u * 8u / 2u) << "under half a second played";
    std::vector<float> s(raw.size() / sizeof(float));
    std::memcpy(s.data(), raw.data(), s.size() * sizeof(float));
    float peak = 0.0f;
    for (float x : s) peak = std::max(peak, std::fabs(x));
    EXPECT_GT(peak, 0.02f);   // the music at least
    EXPECT_LT(peak, 0.891f);  // under -1 dBFS
    // Muted from the start, the device plays silence.
    ASSERT_EQ(Play("disk", 60, "--mute"), 0) << err;
    raw = Read(dir + "disk.raw");
    s.assign(raw.size() / sizeof(float), 0.0f);
    std::memcpy(s.data(), raw.data(), s.size() * sizeof(float));
    peak = 0.0f;
    for (float x : s) peak = std::max(peak, std::fabs(x));
    EXPECT_EQ(peak, 0.0f);
}

}  // namespace
}  // namespace orchard::test
