#include "platform/data/file_identity.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace orchard {

namespace {
constexpr int kMaxLinks = 40;  // as the system's own limit on a chain of symbolic links

bool ThroughProc(const std::string& _path) { return _path.rfind("/proc/", 0) == 0; }
}  // namespace

std::string FileIdentity::WriteTarget(const std::string& _path, bool& _direct) {
    _direct = false;
    std::string p = _path;
    for (int i = 0; i < kMaxLinks; ++i) {
        if (ThroughProc(p)) {
            _direct = true;
            return p;
        }
        struct stat st{};
        if (::lstat(p.c_str(), &st) != 0) return p;  // a new file (or an error that opening will name)
        if (S_ISREG(st.st_mode)) return p;
        if (!S_ISLNK(st.st_mode)) {
            _direct = true;  // a device, a pipe, a socket; a folder fails when opened
            return p;
        }
        std::error_code ec;
        std::filesystem::path link = std::filesystem::read_symlink(p, ec);
        if (ec) return p;
        p = link.is_absolute() ? link.string() : (std::filesystem::path(p).parent_path() / link).string();
    }
    return p;
}

FileIdentity FileIdentity::Of(const std::string& _path) {
    FileIdentity id;
    struct stat st{};
    if (::stat(_path.c_str(), &st) == 0) {
        id.exists = true;
        id.stream = !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
        id.device = uint64_t(st.st_dev);
        id.inode = uint64_t(st.st_ino);
        return id;
    }
    // Not there yet (or a link to nothing): the file that writing would create.
    bool direct = false;
    std::filesystem::path target(WriteTarget(_path, direct));
    std::filesystem::path folder = target.parent_path();
    std::error_code ec;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(folder.empty() ? "." : folder, ec);
    id.path = ((ec ? std::filesystem::absolute(folder, ec) : canonical) / target.filename()).lexically_normal().string();
    return id;
}

}  // namespace orchard
