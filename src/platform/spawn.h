#pragma once
// Starting a program on its own: the one way the platform starts outside programs.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace kelvo::platform {

// Starts `program` (a path, never looked up and never through a shell) with `args`, this
// process's environment and current folder, in a session of its own and not as a child of
// this process, so that it outlives it. It gets standard input, output and error and no other
// descriptor of this process: the browser engine's helper processes end when their channels to
// this process close, and a program holding one of them open would keep them running after
// this process has ended. True once the program is running; false when it could not be
// started (missing, not executable, no process to spare).
bool StartDetached(const std::string& program, const std::vector<std::string>& args);

// What became of a program StartWatched started, as far as its bound saw it.
struct WatchedStart {
    enum class Outcome {
        NotStarted,   // missing, not executable, no process to spare; `error` is the errno when known
        Ended,        // ended within the bound; `status` is its wait status
        StillRunning  // still running when the bound ran out
    };
    Outcome outcome = Outcome::NotStarted;
    int error = 0;
    int status = 0;
    // Started, and not ended in failure (a non-zero exit or a signal) within the bound.
    bool succeeded() const;
};

// Starts `program` as StartDetached does, then follows it for at most `bound`: it learns
// whether it ended, and how, within that time. Meanwhile `whileWaiting` runs between short
// waits (the caller's windows keep drawing). The program is never ended by this: one still
// running at the bound runs on, as with StartDetached.
WatchedStart StartWatched(const std::string& program, const std::vector<std::string>& args,
                          std::chrono::milliseconds bound, const std::function<void()>& whileWaiting);

}  // namespace kelvo::platform
