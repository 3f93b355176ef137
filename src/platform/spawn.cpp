#include "platform/spawn.h"

#include <fcntl.h>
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

// The errno the child reported, 0 once the program runs (the pipe closed at the exec).
int ReadReport(int end) {
    int error = 0;
    ssize_t got;
    while ((got = read(end, &error, sizeof error)) < 0 && errno == EINTR) {}
    close(end);
    return got == 0 ? 0 : (error ? error : ECHILD);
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
    const int error = errno;
    [[maybe_unused]] const ssize_t written = write(report, &error, sizeof error);
    _exit(127);
}

}  // namespace

bool StartDetached(const std::string& program, const std::vector<std::string>& args) {
    if (program.empty()) return false;
    const Prepared p(program, args, std::nullopt);
    int report[2];
    if (!ReportPipe(report)) return false;
    const pid_t middle = fork();
    if (middle == 0) {
        // A session of its own, and the grandchild not ours to reap.
        setsid();
        const pid_t started = fork();
        if (started == 0) Exec(p, -1, false, report[1]);
        _exit(started > 0 ? 0 : 1);
    }
    close(report[1]);
    bool forked = false;
    if (middle > 0) {
        int status = 0;
        while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {}
        forked = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    return ReadReport(report[0]) == 0 && forked;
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
    if (ReadReport(report[0]) == 0) return child;
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {}
    return 0;
}

}  // namespace kelvo::platform
