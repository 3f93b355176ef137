/*
 * Reads a regular file's identity, size and times from stat, by path, by open descriptor, or by a
 * leaf under an open folder. Each of the three refuses anything that is not a regular file, and
 * all share Fill. NowNs gives the wall clock in the same nanosecond units, so a stamp's times can
 * be compared with now.
 */
#include "shared/file_stamp.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

namespace kelvo {

namespace {

void Fill(const struct stat& st, FileStamp& out) {
    out.device = st.st_dev;
    out.inode = st.st_ino;
    out.size = st.st_size;
    // Whole seconds are scaled to nanoseconds and the nanosecond part is added: 2 s and 5 ns give
    // 2000000005.
    out.mtimeNs = int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    out.ctimeNs = int64_t(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
}

}  // namespace

bool StampOf(const std::string& path, FileStamp& out) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    Fill(st, out);
    return true;
}

bool StampOfOpen(int fd, FileStamp& out) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    Fill(st, out);
    return true;
}

bool StampAt(int folderFd, const std::string& leaf, FileStamp& out) {
    struct stat st {};
    if (::fstatat(folderFd, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
        return false;
    Fill(st, out);
    return true;
}

int64_t NowNs() {
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

}  // namespace kelvo
