#pragma once
// An advisory lock on a file, held by one process at a time. The kernel releases it when the
// process ends, however it ends, so a crash never leaves a stale lock. Plain C++, no Qt.

#include <functional>
#include <string>
#include <utility>

#include "shared/open_file.h"

namespace kelvo {

class FileLock {
public:
    enum class State {
        Held,         // this object holds the lock
        InUse,        // another holder kept it for the whole wait
        Unavailable,  // the file could not be opened or locked (no rights, no locks there)
    };

    // Opens `path` (made when missing; a symbolic link there is not followed and fails) and takes
    // an exclusive lock on it. A file that may not be written (a read-only folder) is locked
    // through reading, when it is there. While another holder has it, tries again every few
    // milliseconds for as long as `keepWaiting` answers true (asked between the tries), and once
    // more after it answered false. The lock is the open file's, never inherited by a program
    // started later; another FileLock on the same file, in this process too, is another holder.
    static FileLock Take(const std::string& path, const std::function<bool()>& keepWaiting);
    // The same, trying again for up to waitMs.
    static FileLock Take(const std::string& path, int waitMs);

    State state() const { return state_; }
    bool held() const { return state_ == State::Held; }
    // Unavailable: why (the errno of the open or the lock that failed: EISDIR for a folder at
    // the name, ELOOP for a link, ENOLCK where the file system keeps no locks); else 0.
    int error() const { return error_; }

    // The lock goes with a move; it is released (the file closed) with its last holder.
    FileLock(FileLock&& other) noexcept
        : file_(std::move(other.file_)),
          state_(std::exchange(other.state_, State::Unavailable)),
          error_(std::exchange(other.error_, 0)) {}
    FileLock& operator=(FileLock&& other) noexcept {
        file_ = std::move(other.file_);
        state_ = std::exchange(other.state_, State::Unavailable);
        error_ = std::exchange(other.error_, 0);
        return *this;
    }

private:
    FileLock(OpenFile file, State state, int error = 0)
        : file_(std::move(file)), state_(state), error_(error) {}

    OpenFile file_;
    State state_ = State::Unavailable;
    int error_ = 0;
};

}  // namespace kelvo
