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

// Closes every descriptor from `first` on but `keep`. Runs between fork and exec: system calls
// only. The loop is for kernels without close_range, up to a bound found before the fork.
void CloseAllFrom(int first, int keep, int bound) {
    const bool ranged = (keep == first || close_range(unsigned(first), unsigned(keep - 1), 0) == 0) &&
                        close_range(unsigned(keep + 1), UINT_MAX, 0) == 0;
    if (ranged) return;
    for (int fd = first; fd < bound; ++fd)
        if (fd != keep) close(fd);
}

int DescriptorBound() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 65536;
    return int(std::min<rlim_t>(limit.rlim_cur, 1 << 20));
}

// The grandchild: the program, or its errno on the pipe. The program starts as from a shell:
// broken pipes end it (the engine has this process ignore them) and no signal is blocked.
[[noreturn]] void Exec(const char* program, char* const argv[], int report, int bound) {
    CloseAllFrom(STDERR_FILENO + 1, report, bound);
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &byDefault, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(program, argv, environ);
    const int error = errno;
    [[maybe_unused]] const ssize_t written = write(report, &error, sizeof error);
    _exit(127);
}

}  // namespace

bool StartDetached(const std::string& program, const std::vector<std::string>& args) {
    if (program.empty()) return false;
    // Everything the children use is made before the fork: after it only system calls are safe.
    std::vector<std::string> words{program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const int bound = DescriptorBound();

    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return false;
    const pid_t middle = fork();
    if (middle == 0) {
        // A session of its own, and the grandchild not ours to reap.
        setsid();
        const pid_t started = fork();
        if (started == 0) Exec(program.c_str(), argv.data(), report[1], bound);
        _exit(started > 0 ? 0 : 1);
    }
    close(report[1]);
    bool forked = false;
    if (middle > 0) {
        int status = 0;
        while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {}
        forked = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    // The pipe closes at the exec; an errno comes through it when the exec failed.
    int error = 0;
    ssize_t got;
    while ((got = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {}
    close(report[0]);
    return forked && got == 0;
}

}  // namespace kelvo::platform
