#include "shared/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace kelvo {

namespace {

// The lock file, made when missing; one that may not be written is opened for reading, which
// is enough for the lock, when it is a regular file.
OpenFile OpenLockFile(const std::string& path) {
    constexpr int NoLink = O_CLOEXEC | O_NOFOLLOW;
    OpenFile file(::open(path.c_str(), O_RDWR | O_CREAT | NoLink, 0644));
    if (file || (errno != EACCES && errno != EROFS)) return file;
    const int refused = errno;
    OpenFile readOnly(::open(path.c_str(), O_RDONLY | NoLink));
    struct stat st {};
    if (readOnly && ::fstat(readOnly.fd(), &st) == 0 && S_ISREG(st.st_mode)) return readOnly;
    errno = refused;
    return {};
}

}  // namespace

FileLock FileLock::Take(const std::string& path, const std::function<bool()>& keepWaiting) {
    OpenFile file = OpenLockFile(path);
    if (!file) return {OpenFile(), State::Unavailable, errno};
    constexpr auto Step = std::chrono::milliseconds(20);
    // The holder may let go just before keepWaiting says to stop (the process waited for has
    // ended): one more try then.
    for (bool lastTry = false;;) {
        if (::flock(file.fd(), LOCK_EX | LOCK_NB) == 0) return {std::move(file), State::Held};
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return {OpenFile(), State::Unavailable, errno};
        if (lastTry) return {OpenFile(), State::InUse};
        lastTry = !keepWaiting();
        if (!lastTry) std::this_thread::sleep_for(Step);
    }
}

FileLock FileLock::Take(const std::string& path, int waitMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    return Take(path, [deadline] { return std::chrono::steady_clock::now() < deadline; });
}

}  // namespace kelvo
