#pragma once
// A file descriptor closed with its owner. Plain C++, no Qt.

#include <cstddef>
#include <string>
#include <utility>

#include "shared/file_stamp.h"

namespace kelvo {

class OpenFile {
public:
    OpenFile() = default;
    explicit OpenFile(int fd) : fd_(fd) {}
    OpenFile(OpenFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    OpenFile& operator=(OpenFile&& other) noexcept;
    ~OpenFile();

    // The regular file at `path` opened for reading, with its stamp; an empty OpenFile when it
    // cannot be opened or is no regular file.
    static OpenFile ForReading(const std::string& path, FileStamp* stamp = nullptr);
    // The folder at `path`, for the calls that take a folder and a leaf name (fstatat, linkat);
    // empty when it cannot be opened.
    static OpenFile Folder(const std::string& path);

    int fd() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Copies exactly `n` bytes from the file open at `fromFd` (at its offset) to the one open at
// `toFd`, in the kernel where the two files allow it, through a buffer otherwise. False when
// fewer could be read or written.
bool CopyBytes(int fromFd, int toFd, std::size_t n);

}  // namespace kelvo
