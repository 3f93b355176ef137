/*
 * Owns one descriptor: a move hands it over and leaves -1 behind, and the destructor or a move
 * assignment closes the old one. ForReading and Folder open with close-on-exec. CopyBytes moves
 * bytes between two descriptors at their current offsets.
 */
#include "shared/open_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace kelvo {

OpenFile& OpenFile::operator=(OpenFile&& other) noexcept {
    // The self-move check stops the descriptor being closed and then kept.
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

OpenFile::~OpenFile() {
    if (fd_ >= 0) ::close(fd_);
}

OpenFile OpenFile::ForReading(const std::string& path, FileStamp* stamp) {
    OpenFile file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    FileStamp st;
    // A folder or device is refused after opening; returning {} destroys `file`, which closes the
    // descriptor.
    if (!file || !StampOfOpen(file.fd(), st)) return {};
    if (stamp) *stamp = st;
    return file;
}

OpenFile OpenFile::Folder(const std::string& path) {
    return OpenFile(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

bool CopyBytes(int fromFd, int toFd, std::size_t n) {
    while (n > 0) {
        // Null offsets make the call use and advance each file's own offset, so the buffered loop
        // continues where this one stopped.
        const ssize_t w = ::copy_file_range(fromFd, nullptr, toFd, nullptr, n, 0);
        if (w < 0 && errno == EINTR) continue;
        // These errors mean no kernel copy between this pair; the break falls to the buffer with n
        // already reduced by what was copied.
        if (w < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) break;
        // Zero means the source ended before n bytes were copied.
        if (w <= 0) return false;
        n -= static_cast<std::size_t>(w);
    }
    // Not between these two files: through a buffer.
    std::vector<char> buffer(std::min<std::size_t>(n, 1 << 20));
    while (n > 0) {
        const ssize_t r = ::read(fromFd, buffer.data(), std::min(n, buffer.size()));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        // A write may take fewer bytes than asked, so it repeats until all r bytes are out.
        for (ssize_t done = 0; done < r;) {
            const ssize_t w = ::write(toFd, buffer.data() + done, std::size_t(r - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return false;
            done += w;
        }
        n -= static_cast<std::size_t>(r);
    }
    return true;
}

}  // namespace kelvo
