#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orchard {

// Writes a file so that it appears whole or not at all: the bytes go to a
// temporary file beside the target, which takes the target's name only in
// Commit; until then (and after a failure) the old file stays as it was. A
// target that cannot be replaced by renaming (a device such as /dev/null or
// /dev/full, a pipe, /dev/stdout) is written directly instead. Every write is
// checked; the first failure is kept as Error() and later writes do nothing.
class AtomicFile {
public:
    AtomicFile() = default;
    // Removes the temporary file unless it was committed.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file beside _path (or opens a device); false with Error().
    bool Open(const std::string& _path);
    // Appends _bytes (buffered); false once anything has failed.
    bool Write(std::string_view _bytes);
    // Hands the buffered bytes to the system, so that a full disk shows now.
    bool Flush();
    // Overwrites what was written at _offset with _bytes (a header whose sizes
    // are known only at the end); false on a target that cannot seek (a pipe).
    bool WriteAt(uint64_t _offset, std::string_view _bytes);
    // Writes out the rest, closes, and renames the temporary file over the
    // target; false with Error() (the target then keeps its old content).
    bool Commit();
    // Drops the temporary file; the target stays as it was.
    void Discard();

    bool IsOpen() const { return fd >= 0; }
    bool Failed() const { return !error.empty(); }
    // "cannot write PATH: reason"
    const std::string& Error() const { return error; }
    const std::string& Path() const { return path; }

    // The whole of _bytes as the file _path; false with the message in _error.
    static bool WriteWhole(const std::string& _path, std::string_view _bytes, std::string& _error);

private:
    bool Fail(const std::string& _why);
    bool FailErrno();
    bool WriteOut(const char* _data, size_t _size);

    std::string path;     // as given, for messages
    std::string target;   // where the file lands: _path with its links followed
    std::string temporary;  // empty when writing directly
    std::string buffer;
    std::string error;
    int fd = -1;
};

}  // namespace orchard
