#include "platform/spawn.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

extern char** environ;

namespace kelvo::platform {

namespace {

// The descriptor a kept one becomes in the program.
constexpr int KeptAs = 3;

// Everything the child needs, made before the fork: after it only system calls are safe.
struct Prepared {
    std::vector<std::string> words, entries;
    std::vector<char*> argv, envp;
    int bound = 0;  // descriptors to close reach below this where close_range is missing

    Prepared(const std::string& program, const std::vector<std::string>& args,
             const std::optional<std::vector<std::string>>& environment)
        : words{program} {
        words.insert(words.end(), args.begin(), args.end());
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        if (environment) {
            entries = *environment;
            for (std::string& e : entries) envp.push_back(e.data());
            envp.push_back(nullptr);
        }
        rlimit limit{};
        bound = getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY
                    ? 65536
                    : int(std::min<rlim_t>(limit.rlim_cur, 1 << 20));
    }
    char* const* environment() const { return envp.empty() ? environ : envp.data(); }
};

// Closes every descriptor from `first` on but `keep`. The loop is for kernels without
// close_range.
void CloseAllFrom(int first, int keep, int bound) {
    const bool ranged = (keep == first || close_range(unsigned(first), unsigned(keep - 1), 0) == 0) &&
                        close_range(unsigned(keep + 1), UINT_MAX, 0) == 0;
    if (ranged) return;
    for (int fd = first; fd < bound; ++fd)
        if (fd != keep) close(fd);
}

// A pipe whose writing end the child reports a failed exec on; that end is never descriptor
// KeptAs, which the child fills. False when there is none.
bool ReportPipe(int ends[2]) {
    if (pipe2(ends, O_CLOEXEC) != 0) return false;
    if (ends[1] > KeptAs) return true;
    const int moved = fcntl(ends[1], F_DUPFD_CLOEXEC, KeptAs + 1);
    close(ends[1]);
    ends[1] = moved;
    if (moved >= 0) return true;
    close(ends[0]);
    return false;
}

// What the children tell the caller on the report pipe, one whole record per write.
struct Report {
    enum Kind : int { ExecFailed = 1, Ended = 2 };
    int kind;
    int value;  // the errno, or the program's wait status
};

// Reads one record; false at the pipe's end (or on a read error).
bool ReadReport(int fd, Report& r) {
    ssize_t got;
    while ((got = read(fd, &r, sizeof r)) < 0 && errno == EINTR) {}
    return got == ssize_t(sizeof r);
}

// In the child: the descriptors and signals the program starts with, then the program, or its
// errno on the report pipe. It starts as from a shell: broken pipes end it (the engine has this
// process ignore them) and no signal is blocked.
[[noreturn]] void Exec(const Prepared& p, int keep, bool inputFromNull, int report) {
    if (keep == KeptAs)
        fcntl(KeptAs, F_SETFD, 0);
    else if (keep >= 0 && dup2(keep, KeptAs) < 0)
        _exit(127);
    if (inputFromNull) {
        const int null = open("/dev/null", O_RDONLY);
        if (null < 0 || dup2(null, STDIN_FILENO) < 0) _exit(127);
        if (null != STDIN_FILENO) close(null);
    }
    CloseAllFrom(keep >= 0 ? KeptAs + 1 : KeptAs, report, p.bound);
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    for (int s = 1; s < NSIG; ++s) sigaction(s, &byDefault, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(p.argv[0], p.argv.data(), p.environment());
    const Report failed{Report::ExecFailed, errno};
    [[maybe_unused]] const ssize_t written = write(report, &failed, sizeof failed);
    _exit(127);
}

// The middle child, in a session of its own: starts the program and, when it watches, waits for
// it at most `watchSeconds` and reports how it ended. It holds none of the caller's
// descriptors while it waits, and an alarm ends it at the bound; the program then runs on, no
// process's to reap.
[[noreturn]] void Middle(const Prepared& p, int report, unsigned watchSeconds) {
    setsid();
    const pid_t started = fork();
    if (started == 0) Exec(p, -1, false, report);
    if (started < 0) _exit(1);
    if (watchSeconds == 0) _exit(0);
    CloseAllFrom(0, report, p.bound);
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigaction(SIGALRM, &byDefault, nullptr);
    sigaction(SIGCHLD, &byDefault, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    alarm(watchSeconds);
    int status = 0;
    while (waitpid(started, &status, 0) < 0)
        if (errno != EINTR) _exit(0);
    const Report ended{Report::Ended, status};
    [[maybe_unused]] const ssize_t written = write(report, &ended, sizeof ended);
    _exit(0);
}

// The middle child started, and the end of the report pipe the caller reads.
struct Launched {
    pid_t middle = -1;
    int reports = -1;
    int error = 0;  // why nothing was started, when middle < 0
};

Launched Launch(const std::string& program, const std::vector<std::string>& args, unsigned watchSeconds) {
    if (program.empty()) return {-1, -1, ENOENT};
    const Prepared p(program, args, std::nullopt);
    int report[2];
    if (!ReportPipe(report)) return {-1, -1, errno};
    const pid_t middle = fork();
    if (middle == 0) Middle(p, report[1], watchSeconds);
    const int error = errno;
    close(report[1]);
    if (middle < 0) {
        close(report[0]);
        return {-1, -1, error};
    }
    return {middle, report[0], 0};
}

// The middle child's end: false when it could not start the program (it exits with 1 then; its
// alarm, or the caller, may end a watching one).
bool Reap(pid_t middle) {
    int status = 0;
    while (waitpid(middle, &status, 0) < 0)
        if (errno != EINTR) return false;
    return !(WIFEXITED(status) && WEXITSTATUS(status) != 0);
}

}  // namespace

bool StartDetached(const std::string& program, const std::vector<std::string>& args) {
    const Launched launched = Launch(program, args, 0);
    if (launched.middle < 0) return false;
    const bool forked = Reap(launched.middle);
    // The pipe closes at the exec; a record comes through it when the exec failed.
    Report r{};
    const bool failed = ReadReport(launched.reports, r);
    close(launched.reports);
    return forked && !failed;
}

bool WatchedStart::succeeded() const {
    if (outcome == Outcome::StillRunning) return true;
    return outcome == Outcome::Ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

WatchedStart StartWatched(const std::string& program, const std::vector<std::string>& args,
                          std::chrono::milliseconds bound, const std::function<void()>& whileWaiting) {
    using Clock = std::chrono::steady_clock;
    const auto seconds =
        std::chrono::ceil<std::chrono::seconds>(std::max(bound, std::chrono::milliseconds(1)));
    const Launched launched = Launch(program, args, unsigned(seconds.count()));
    WatchedStart result;
    if (launched.middle < 0) {
        result.error = launched.error;
        return result;
    }
    // The middle child's alarm closes the pipe at the bound; the caller's own deadline, a little
    // later, only guards against a middle child that never got to set it.
    const auto deadline = Clock::now() + seconds + std::chrono::seconds(1);
    bool ended = false, execFailed = false, pipeClosed = false;
    while (!pipeClosed && Clock::now() < deadline) {
        pollfd ready{launched.reports, POLLIN, 0};
        const int polled = poll(&ready, 1, 20);
        if (polled < 0 && errno != EINTR) break;
        if (polled <= 0) {
            if (whileWaiting) whileWaiting();
            continue;
        }
        Report r{};
        if (!ReadReport(launched.reports, r)) {
            pipeClosed = true;
        } else if (r.kind == Report::ExecFailed) {
            execFailed = true;
            result.error = r.value;
        } else if (r.kind == Report::Ended) {
            ended = true;
            result.status = r.value;
        }
    }
    close(launched.reports);
    if (!pipeClosed) kill(launched.middle, SIGKILL);
    const bool forked = Reap(launched.middle);
    if (execFailed || (!forked && !ended))
        result.outcome = WatchedStart::Outcome::NotStarted;
    else
        result.outcome = ended ? WatchedStart::Outcome::Ended : WatchedStart::Outcome::StillRunning;
    return result;
}


pid_t StartInGroup(const std::string& program, const std::vector<std::string>& args,
                   const StartOptions& options) {
    if (program.empty()) return 0;
    const Prepared p(program, args, options.environment);
    int report[2];
    if (!ReportPipe(report)) return 0;
    const pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0);
        Exec(p, options.keep, true, report[1]);
    }
    close(report[1]);
    if (child < 0) {
        close(report[0]);
        return 0;
    }
    // The pipe closes at the exec; a record comes through it when the exec failed.
    Report r{};
    const bool failed = ReadReport(report[0], r);
    close(report[0]);
    if (!failed) return child;
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {}
    return 0;
}

}  // namespace kelvo::platform
