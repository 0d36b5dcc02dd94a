#pragma once

#include <cstdint>
#include <string>

namespace orchard {

// What names one file, whatever the spelling of its path ("r.html",
// "./r.html", a symbolic link, a hard link): the device and inode of a file
// that exists, else the canonical path of its folder and its own name.
class FileIdentity {
public:
    static FileIdentity Of(const std::string& _path);

    // Where a write to _path lands: the path with its symbolic links
    // followed (a link keeps pointing at the file it names). `direct` is set
    // for what cannot be replaced by a renamed file: a device, a pipe, a
    // socket, or a path through /proc (/dev/stdout, /proc/self/fd/N).
    static std::string WriteTarget(const std::string& _path, bool& _direct);

    bool Exists() const { return exists; }
    // Something that exists and is no regular file (/dev/null, /dev/full, a
    // terminal, a pipe): a stream, not a file that one output could spoil
    // for another or for an input.
    bool IsStream() const { return stream; }
    bool operator==(const FileIdentity& _other) const {
        return exists == _other.exists && (exists ? device == _other.device && inode == _other.inode : path == _other.path);
    }

private:
    bool exists = false;
    bool stream = false;
    uint64_t device = 0;
    uint64_t inode = 0;
    std::string path;  // when it does not exist: the canonical folder and the name
};

}  // namespace orchard
