#include "shared/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace kelvo {

FileLock FileLock::Take(const std::string& path, int waitMs) {
    OpenFile file(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644));
    if (!file) return {OpenFile(), State::Unavailable};
    constexpr auto Step = std::chrono::milliseconds(20);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (::flock(file.fd(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return {OpenFile(), State::Unavailable};
        if (std::chrono::steady_clock::now() >= deadline) return {OpenFile(), State::InUse};
        std::this_thread::sleep_for(Step);
    }
    return {std::move(file), State::Held};
}

}  // namespace kelvo
