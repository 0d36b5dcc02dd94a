/*
 * Collects bytes in memory, hands them to a file descriptor in large pieces and, for an ordinary
 * target, swaps the finished file in by rename. Open chooses between two modes, and an empty
 * temporary name marks the direct one, for which Commit skips the sync and the rename and Discard
 * only closes. The first error stays until the next Open and makes Write, Flush and WriteAt refuse
 * further work.
 */
#include "platform/data/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/data/file_identity.h"

namespace orchard {

namespace {
constexpr size_t kBufferBytes = 256 * 1024;
// Shared by all AtomicFile objects, so two of them writing the same target in one process get
// different temporary names.
std::atomic<unsigned> temporaryCount{0};
}  // namespace

AtomicFile::~AtomicFile() { Discard(); }

bool AtomicFile::Fail(const std::string& _why) {
    // Keeps the first reason; later failures are usually its consequences.
    if (error.empty()) error = "cannot write " + path + ": " + _why;
    return false;
}

bool AtomicFile::FailErrno() { return Fail(errno ? std::strerror(errno) : "write failed"); }

bool AtomicFile::Open(const std::string& _path) {
    // An object may be opened again: whatever an earlier Open left uncommitted is dropped first.
    Discard();
    path = _path;
    error.clear();
    buffer.clear();
    if (path.empty()) return Fail("no file name");
    bool direct = false;
    // Links are resolved here because rename would otherwise replace the link itself rather than
    // the file it names.
    target = FileIdentity::WriteTarget(path, direct);
    struct stat st{};
    if (direct) {
        // Appending: a regular file reached through /dev/stdout keeps what is already in it.
        fd = ::open(target.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        if (fd < 0) return FailErrno();
        if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
            Discard();
            return Fail("it is a directory");
        }
        return true;
    }
    std::filesystem::path t(target);
    if (t.filename().empty()) return Fail("expected a file name");
    bool replacing = ::stat(target.c_str(), &st) == 0;
    if (replacing && S_ISDIR(st.st_mode)) return Fail("it is a directory");
    std::filesystem::path folder = t.parent_path();
    // For farm.json in process 812 the first name tried is .farm.json.tmp.812.0. O_EXCL refuses a
    // name that exists, and only that error leads to another try with the next number.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        std::string name = ".";
        name.append(t.filename().string()).append(".tmp.").append(std::to_string(::getpid()));
        name.append(".").append(std::to_string(temporaryCount.fetch_add(1)));
        temporary = (folder / name).string();
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        // The last name tried was not created here, so it is forgotten before Discard could delete
        // it.
        temporary.clear();
        return FailErrno();
    }
    // The new file keeps the permissions of the one it replaces.
    if (replacing) (void)::fchmod(fd, st.st_mode & 07777);
    return true;
}

bool AtomicFile::WriteOut(const char* _data, size_t _size) {
    while (_size > 0) {
        // write may take only part of the data: if 600 of 1000 bytes go out, the loop continues
        // with the other 400.
        ssize_t n = ::write(fd, _data, _size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno, so one is supplied for the message, and stopping
            // here avoids an endless loop.
            if (n == 0) errno = EIO;
            return FailErrno();
        }
        _data += n;
        _size -= size_t(n);
    }
    return true;
}

bool AtomicFile::Write(std::string_view _bytes) {
    if (Failed()) return false;
    if (fd < 0) return Fail("the file is not open");
    buffer.append(_bytes);
    if (buffer.size() >= kBufferBytes) return Flush();
    return true;
}

bool AtomicFile::Flush() {
    if (Failed()) return false;
    if (fd < 0) return Fail("the file is not open");
    bool ok = WriteOut(buffer.data(), buffer.size());
    buffer.clear();
    return ok;
}

bool AtomicFile::WriteAt(uint64_t _offset, std::string_view _bytes) {
    // The buffered bytes must reach the file first, so that the offset refers to data already
    // there. pwrite leaves the file position alone, and later writes continue where they were.
    if (!Flush()) return false;
    const char* data = _bytes.data();
    size_t size = _bytes.size();
    while (size > 0) {
        ssize_t n = ::pwrite(fd, data, size, off_t(_offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return FailErrno();
        }
        data += n;
        size -= size_t(n);
        _offset += uint64_t(n);
    }
    return true;
}

bool AtomicFile::Commit() {
    if (!Flush()) {
        Discard();
        return false;
    }
    if (!temporary.empty()) {
        // On the disk before it takes the name, so a crash leaves the old file or the new one.
        if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
            FailErrno();
            Discard();
            return false;
        }
    }
    // fd is cleared before closing, so that Discard cannot close the same number twice; by then it
    // might belong to another file.
    int closing = fd;
    fd = -1;
    if (::close(closing) != 0 && errno != EINTR) {
        // The message is made before Discard, whose own system calls could change errno.
        FailErrno();
        Discard();
        return false;
    }
    if (!temporary.empty()) {
        if (::rename(temporary.c_str(), target.c_str()) != 0) {
            FailErrno();
            Discard();
            return false;
        }
        // The name now belongs to the target, so nothing is left for Discard to delete.
        temporary.clear();
    }
    return true;
}

void AtomicFile::Discard() {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
    if (!temporary.empty()) {
        ::unlink(temporary.c_str());
        temporary.clear();
    }
    buffer.clear();
}

bool AtomicFile::WriteWhole(const std::string& _path, std::string_view _bytes, std::string& _error) {
    AtomicFile file;
    // The first step that fails ends the chain; file's destructor then removes what was left
    // behind.
    if (!file.Open(_path) || !file.Write(_bytes) || !file.Commit()) {
        _error = file.Error();
        return false;
    }
    return true;
}

}  // namespace orchard
