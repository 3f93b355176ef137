#pragma once
// An advisory lock on a file, held by one process at a time. The kernel releases it when the
// process ends, however it ends, so a crash never leaves a stale lock. Plain C++, no Qt.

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
    // an exclusive lock on it. While another holder has it, tries again every few milliseconds
    // for up to waitMs. The lock is the open file's, never inherited by a program started later;
    // another FileLock on the same file, in this process too, is another holder.
    static FileLock Take(const std::string& path, int waitMs);

    State state() const { return state_; }
    bool held() const { return state_ == State::Held; }

    // The lock goes with a move; it is released (the file closed) with its last holder.
    FileLock(FileLock&& other) noexcept
        : file_(std::move(other.file_)), state_(std::exchange(other.state_, State::Unavailable)) {}
    FileLock& operator=(FileLock&& other) noexcept {
        file_ = std::move(other.file_);
        state_ = std::exchange(other.state_, State::Unavailable);
        return *this;
    }

private:
    FileLock(OpenFile file, State state) : file_(std::move(file)), state_(state) {}

    OpenFile file_;
    State state_ = State::Unavailable;
};

}  // namespace kelvo
