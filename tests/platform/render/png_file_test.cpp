#include "platform/render/png_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace orchard::test {
namespace {

Image Checker(int _size) {
    Image img;
    img.width = img.height = _size;
    img.rgba.resize(size_t(_size) * size_t(_size) * 4);
    for (size_t i = 0; i < img.rgba.size(); ++i) img.rgba[i] = uint8_t((i * 37) & 0xff);
    return img;
}

TEST(PngFileTest, APictureReadsBackAndAFailedWriteIsReportedWithThePath) {
    const std::string path = ::testing::TempDir() + "orchard_png_" + std::to_string(::getpid()) + ".png";
    const Image picture = Checker(16);
    std::string error;
    ASSERT_TRUE(PngFile::Write(path, picture, &error)) << error;
    std::optional<Image> back = PngFile::Read(path, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->rgba, picture.rgba);
    std::remove(path.c_str());
    // A full disk is a failed write, not a picture written.
    if (std::filesystem::exists("/dev/full")) {
        EXPECT_FALSE(PngFile::Write("/dev/full", picture, &error));
        EXPECT_EQ(error, "cannot write /dev/full: No space left on device");
    }
    EXPECT_FALSE(PngFile::Write("/nonexistent/dir/shot.png", picture, &error));
    EXPECT_EQ(error, "cannot write /nonexistent/dir/shot.png: No such file or directory");
}

}  // namespace
}  // namespace orchard::test
