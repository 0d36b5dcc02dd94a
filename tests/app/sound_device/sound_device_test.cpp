// The sound of a window game on SDL's audio devices (runs under a virtual display).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "support/binary_test.h"

namespace orchard::test {
namespace {


class SoundDeviceTest : public BinaryTest {
protected:
    // A window game of _frames frames with the given SDL audio driver.
    int Play(const std::string& _driver, int _frames, const std::string& _more = "") {
        const Outcome r = Run("--window 270x480 --no-save " + _more, "SDL_AUDIODRIVER=" + _driver + " SDL_DISKAUDIOFILE='" + dir +
                                                               "disk.raw' ORCHARD_BENCH_FRAMES=" + std::to_string(_frames));
        err = r.err;
        return r.status;
    }
    std::string err;
};

// Without a device the game plays on, silent, and says so in one line.
TEST_F(SoundDeviceTest, NoDeviceIsSaidOnceAndTheGamePlays) {
    ASSERT_EQ(Play("no-such-driver", 30), 0) << err;
    EXPECT_EQ(err.rfind("orchard: no audio device (", 0), 0u) << err;
    EXPECT_EQ(err.find("no audio device", 10), std::string::npos) << err;  // said once
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(ReadFile(dir + "out.txt").find("start-up: first frame shown"), std::string::npos);
}

// The real device path: SDL's disk driver writes what the device played, 32-bit floats in stereo.
TEST_F(SoundDeviceTest, DiskDriverPlaysTheMix) {
    ASSERT_EQ(Play("disk", 90), 0) << err;
    std::string raw = ReadFile(dir + "disk.raw");
    ASSERT_GE(raw.size(), 48000u * 8u / 2u) << "under half a second played";
    std::vector<float> s(raw.size() / sizeof(float));
    std::memcpy(s.data(), raw.data(), s.size() * sizeof(float));
    float peak = 0.0f;
    for (float x : s) peak = std::max(peak, std::fabs(x));
    EXPECT_GT(peak, 0.02f);   // the music at least
    EXPECT_LT(peak, 0.891f);  // under -1 dBFS
    // Muted from the start, the device plays silence.
    ASSERT_EQ(Play("disk", 60, "--mute"), 0) << err;
    raw = ReadFile(dir + "disk.raw");
    s.assign(raw.size() / sizeof(float), 0.0f);
    std::memcpy(s.data(), raw.data(), s.size() * sizeof(float));
    peak = 0.0f;
    for (float x : s) peak = std::max(peak, std::fabs(x));
    EXPECT_EQ(peak, 0.0f);
}

}  // namespace
}  // namespace orchard::test
