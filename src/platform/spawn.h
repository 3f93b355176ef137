#pragma once
// Starting outside programs: the one way the platform starts them. A program is started by its
// path (never looked up, never through a shell), with no descriptor of this process beyond the
// standard three and the one it is asked to keep, and with no signal blocked or ignored: the
// browser engine's helper processes end when their channels to this process close, and a
// program holding one of them open would keep them running after this process has ended.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kelvo::platform {

struct StartOptions {
    // The program's environment, each entry "NAME=value"; nullopt: this process's.
    std::optional<std::vector<std::string>> environment;
    // A descriptor of this process that the program gets as its descriptor 3; -1: none.
    int keep = -1;
};

// Starts `program` with `args`, this process's environment and current folder, in a session of
// its own and not as a child of this process, so that it outlives it, with this process's
// standard input, output and error. True once the program is running; false when it could not
// be started (missing, not executable, no process to spare).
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

// Starts `program` with `args` as a child of this process that leads a process group of its own
// (the processes it starts join it unless they make their own), with standard input from
// /dev/null, this process's standard output and error, and options.keep as its descriptor 3.
// Its process id, which the caller waits for; 0 when it could not be started (as above).
pid_t StartInGroup(const std::string& program, const std::vector<std::string>& args,
                   const StartOptions& options = {});

}  // namespace kelvo::platform
