#pragma once
// What identifies a file's bytes without reading them. Plain C++, no Qt.

#include <cstdint>
#include <string>

namespace kelvo {

struct FileStamp {
    uint64_t device = 0, inode = 0;
    int64_t size = 0, mtimeNs = 0, ctimeNs = 0;
    bool operator==(const FileStamp&) const = default;
};

// The same file with the same bytes: device, inode, size and modification time agree. The
// change time is left out, as linking the file changes it.
inline bool SameFileBytes(const FileStamp& a, const FileStamp& b) {
    return a.device == b.device && a.inode == b.inode && a.size == b.size && a.mtimeNs == b.mtimeNs;
}

// The stamp of a regular file (a symbolic link is not followed); false for anything else or
// when the file cannot be looked at.
bool StampOf(const std::string& path, FileStamp& out);
// The same for a file held open, and for the entry `leaf` of the folder open at `folderFd`.
bool StampOfOpen(int fd, FileStamp& out);
bool StampAt(int folderFd, const std::string& leaf, FileStamp& out);

// The wall clock as file times count it, in nanoseconds.
int64_t NowNs();

// A file written within this span of being looked at may still change within the same tick of
// the file system's clock without its stamp changing: what was learnt of its bytes earlier
// than this after its last change cannot be trusted later.
inline constexpr int64_t StampSettleNs = 100'000'000;

}  // namespace kelvo
