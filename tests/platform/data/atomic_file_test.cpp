/*
 * Tests replacing a file in one step, telling whether two paths mean one file, and reading with a
 * size limit, against a real folder that is made and removed around each test. AtomicFile goes
 * through Open, then Write or WriteAt, then Commit: the new text gathers in a temporary file
 * beside the target and takes its name at Commit. Without a Commit the target stays as it was.
 * Devices are the exception, being written directly. The tests count the folder's entries to catch
 * leftovers.
 */
#include "platform/data/atomic_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/data/file_identity.h"
#include "platform/data/text_file.h"

namespace orchard::test {
namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep tests running at the same time out of each
        // other's folders.
        dir = fs::temp_directory_path() / ("orchard_atomic_file_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that died earlier may have left a folder of this name, and its files would upset
        // the entry counts.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string Path(const std::string& _name) const { return (dir / _name).string(); }
    static std::string Read(const std::string& _path) {
        std::ifstream in(_path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The unnamed stream closes at the end of the statement, so the text is in the file before the
    // next step looks at it.
    static void Put(const std::string& _path, const std::string& _text) { std::ofstream(_path, std::ios::binary) << _text; }
    // Every name in the folder: a temporary file left behind shows here.
    size_t Entries() const { return size_t(std::distance(fs::directory_iterator(dir), fs::directory_iterator())); }

    fs::path dir;
};

TEST_F(AtomicFileTest, TheTargetKeepsItsOldTextUntilCommitAndTakesTheWholeNewOneThen) {
    const std::string target = Path("dump.json");
    Put(target, "old text\n");
    AtomicFile file;
    ASSERT_TRUE(file.Open(target)) << file.Error();
    std::string big(1 << 20, 'x');  // beyond the buffer: some of it is on the disk before Commit
    ASSERT_TRUE(file.Write(big));
    ASSERT_TRUE(file.Write("end\n"));
    EXPECT_EQ(Read(target), "old text\n");
    EXPECT_EQ(Entries(), 2u) << "the target and one temporary file beside it";
    ASSERT_TRUE(file.Commit()) << file.Error();
    EXPECT_EQ(Read(target), big + "end\n");
    EXPECT_EQ(Entries(), 1u) << "no temporary file is left";
}

// A header whose sizes are known only at the end (a WAV file's) is filled in before the file takes its name.
TEST_F(AtomicFileTest, AHeaderIsFilledInAtTheEnd) {
    const std::string target = Path("sound.wav");
    AtomicFile file;
    ASSERT_TRUE(file.Open(target));
    file.Write("size=????;");
    file.Write(std::string(300 * 1024, 's'));
    // Offset 5 is just past "size=", and the four bytes overwrite the four question marks without
    // moving what follows.
    ASSERT_TRUE(file.WriteAt(5, "0042")) << file.Error();
    ASSERT_TRUE(file.Commit()) << file.Error();
    EXPECT_EQ(Read(target), "size=0042;" + std::string(300 * 1024, 's'));
}

TEST_F(AtomicFileTest, AFileNeverCommittedLeavesTheOldOneAndNoTrace) {
    const std::string target = Path("record.json");
    Put(target, "kept");
    {
        // The inner scope ends the object's life without a Commit, so its destructor has to do the
        // tidying.
        AtomicFile file;
        ASSERT_TRUE(file.Open(target));
        file.Write("half a recording");
    }
    EXPECT_EQ(Read(target), "kept");
    EXPECT_EQ(Entries(), 1u);
    // Discard gives up explicitly while the object is still alive, here for a target that never
    // existed.
    AtomicFile never;
    ASSERT_TRUE(never.Open(Path("new.json")));
    never.Discard();
    EXPECT_FALSE(fs::exists(Path("new.json")));
    EXPECT_EQ(Entries(), 1u);
}

// A write that the system refuses half way (here a file size limit, as a full
// disk would) is reported with the path and the reason, and the old file stays whole.
TEST_F(AtomicFileTest, AWriteThatFailsHalfWayLeavesTheOldFileIntact) {
    const std::string target = Path("hashes.txt");
    Put(target, "the old hash log\n");
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ kills the process when a write crosses the limit; ignored, the write
    // fails with an error that can be reported.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Just the soft limit is lowered, so the process may raise it again afterwards. The 1 MB write
    // below is far past 64 KB.
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    AtomicFile file;
    // Results are kept in variables until the limit and the signal handler are restored: an ASSERT
    // here would return early and leave both changed for later tests.
    bool opened = file.Open(target);
    bool wrote = opened && file.Write(std::string(1 << 20, 'h'));
    bool committed = opened && file.Commit();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    ASSERT_TRUE(opened) << file.Error();
    // Buffering decides whether the refusal shows in Write or not until Commit, so either may
    // report it.
    EXPECT_FALSE(wrote && committed);
    EXPECT_TRUE(file.Failed());
    // rfind from position 0 matches at the very start or not at all, so this compares the
    // beginning of the message and lets more text follow.
    EXPECT_EQ(file.Error().rfind("cannot write " + target + ": File too large", 0), 0u) << file.Error();
    EXPECT_EQ(Read(target), "the old hash log\n");
    EXPECT_EQ(Entries(), 1u) << "the temporary file is removed";
    std::string error;
    EXPECT_FALSE(AtomicFile::WriteWhole(Path("missing/x.json"), "x", error));
    EXPECT_EQ(error.rfind("cannot write " + Path("missing/x.json") + ": No such file or directory", 0), 0u) << error;
}

TEST_F(AtomicFileTest, ADeviceIsWrittenDirectlyAndAFullOneIsReported) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this machine";
    AtomicFile full;
    ASSERT_TRUE(full.Open("/dev/full")) << full.Error();
    // The result is not checked, since so short a text may wait in the buffer; Commit has to bring
    // the error out.
    full.Write("{\"event\": \"level_start\"}\n");
    EXPECT_FALSE(full.Commit());
    EXPECT_EQ(full.Error(), "cannot write /dev/full: No space left on device");
    std::string error;
    EXPECT_TRUE(AtomicFile::WriteWhole("/dev/null", "anything", error)) << error;
    EXPECT_TRUE(fs::is_character_file("/dev/null")) << "a device is never replaced by a renamed file";
}

TEST_F(AtomicFileTest, ALinkStaysALinkAndPermissionsStay) {
    const std::string real = Path("real.json");
    Put(real, "old");
    ::chmod(real.c_str(), 0640);
    // The link's target is relative to the folder the link lies in, not to the working directory.
    fs::create_symlink("real.json", Path("link.json"));
    std::string error;
    // Renaming onto the link's own name would replace the link and leave real.json old, so the
    // write has to follow it first.
    ASSERT_TRUE(AtomicFile::WriteWhole(Path("link.json"), "new", error)) << error;
    EXPECT_TRUE(fs::is_symlink(Path("link.json")));
    EXPECT_EQ(Read(real), "new");
    EXPECT_EQ(fs::status(real).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(AtomicFileTest, OneFileIsKnownUnderEverySpelling) {
    const std::string s = Path("S.json");
    Put(s, "{}");
    fs::create_symlink(s, Path("alias.json"));
    // A hard link has a path of its own that resolves to nothing else, so comparing resolved paths
    // would miss it.
    fs::create_hard_link(s, Path("hard.json"));
    Put(Path("other.json"), "{}");
    fs::create_directories(dir / "sub");
    const FileIdentity id = FileIdentity::Of(s);
    EXPECT_TRUE(id.Exists());
    for (const std::string& same : {Path("./S.json"), Path("sub/../S.json"), Path("alias.json"), Path("hard.json")}) {
        SCOPED_TRACE(same);
        EXPECT_TRUE(FileIdentity::Of(same) == id);
    }
    EXPECT_FALSE(FileIdentity::Of(Path("other.json")) == id);
    // Files still to be written: the same folder and name, however spelled, or a link to nothing that names them.
    fs::create_symlink("later.json", Path("dangling.json"));
    // There is no file to ask yet, so the identity has to come from the folder and the name.
    // Nothing may create later.json before the comparisons below.
    const FileIdentity later = FileIdentity::Of(Path("later.json"));
    EXPECT_FALSE(later.Exists());
    EXPECT_TRUE(FileIdentity::Of(Path("sub/../later.json")) == later);
    EXPECT_TRUE(FileIdentity::Of(Path("dangling.json")) == later);
    // The same name in another folder is another file.
    EXPECT_FALSE(FileIdentity::Of(Path("sub/later.json")) == later);
    EXPECT_TRUE(FileIdentity::Of("/dev/null").IsStream());
    // A pipe has a name in the folder like a regular file, but counts as a stream.
    ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
    EXPECT_TRUE(FileIdentity::Of(Path("pipe")).IsStream());
    EXPECT_FALSE(id.IsStream());
}

TEST_F(AtomicFileTest, ReadingStopsAtTheLimitWhateverTheFile) {
    std::string text, error;
    // A sparse file of a gigabyte is refused from its size, without being read.
    const std::string sparse = Path("sparse.json");
    int fd = ::open(sparse.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    // ftruncate sets the length without writing data, so the gigabyte takes up next to no disk
    // space.
    ASSERT_EQ(::ftruncate(fd, off_t(1) << 30), 0);
    ::close(fd);
    EXPECT_FALSE(ReadTextFile(sparse, text, error, size_t(16) << 20));
    EXPECT_EQ(error, "the file is 1073741824 bytes long (expected at most 16777216 bytes, 16 MB)");
    // A device without an end is read up to one byte past the limit.
    EXPECT_FALSE(ReadTextFile("/dev/zero", text, error, size_t(1) << 20));
    EXPECT_EQ(error, "the file is more than 1048576 bytes long (expected at most 1048576 bytes, 1 MB)");
    // At the limit exactly it is read whole.
    Put(Path("edge.json"), std::string(4096, 'a'));
    ASSERT_TRUE(ReadTextFile(Path("edge.json"), text, error, 4096)) << error;
    EXPECT_EQ(text.size(), 4096u);
    // One byte less in the limit and the same file is refused, which pins the boundary from both
    // sides.
    EXPECT_FALSE(ReadTextFile(Path("edge.json"), text, error, 4095));
    ASSERT_TRUE(ReadTextFile("/dev/null", text, error, 10)) << error;
    // An earlier read filled text, so an empty source must count as a success and leave none of
    // that behind.
    EXPECT_TRUE(text.empty());
}

}  // namespace
}  // namespace orchard::test
