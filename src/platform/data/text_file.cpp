/*
 * Reads a whole file into a string through POSIX calls under a size limit, and hands writing to
 * AtomicFile. The reader fills a local buffer and moves it into _text only at the end, so a failed
 * read leaves the caller's string as it was.
 */
#include "platform/data/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/data/atomic_file.h"

namespace orchard {

namespace {
// _size is text so that it can also say "more than N". The shift rounds down: a limit of 1500000
// is shown as 1 MB.
std::string TooLong(const std::string& _size, size_t _limit) {
    return "the file is " + _size + " bytes long (expected at most " + std::to_string(_limit) + " bytes, " +
           std::to_string(_limit >> 20) + " MB)";
}
}  // namespace

bool ReadTextFile(const std::string& _path, std::string& _text, std::string& _error, size_t _limit) {
    int fd = ::open(_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        _error = "cannot read " + _path + ": " + std::strerror(errno);
        return false;
    }
    // Zeroed so that after a failed fstat the file counts as not regular and is read by growing
    // the buffer.
    struct stat st{};
    if (::fstat(fd, &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            ::close(fd);
            _error = "cannot read " + _path + ": it is a directory";
            return false;
        }
        if (S_ISREG(st.st_mode) && uint64_t(st.st_size) > _limit) {
            ::close(fd);
            _error = TooLong(std::to_string(st.st_size), _limit);
            return false;
        }
    }
    std::string text;
    // A regular file's size is a good guess; others grow as they come, up to one byte past the limit.
    text.resize(S_ISREG(st.st_mode) ? size_t(st.st_size) + 1 : std::min<size_t>(_limit + 1, 64 * 1024));
    size_t got = 0;
    while (got <= _limit) {
        // Growing keeps room for at least one byte; a read of zero bytes would return 0 and look
        // like the end of the file.
        if (got == text.size()) text.resize(std::min(_limit + 1, text.size() * 2));
        ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Saved first, because close may overwrite errno.
            int why = errno;
            ::close(fd);
            _error = "cannot read " + _path + ": " + std::strerror(why);
            return false;
        }
        if (n == 0) break;
        got += size_t(n);
    }
    ::close(fd);
    if (got > _limit) {
        _error = TooLong("more than " + std::to_string(_limit), _limit);
        return false;
    }
    text.resize(got);
    _text = std::move(text);
    return true;
}

bool WriteTextFile(const std::string& _path, const std::string& _text, std::string& _error) {
    return AtomicFile::WriteWhole(_path, _text, _error);
}

}  // namespace orchard
