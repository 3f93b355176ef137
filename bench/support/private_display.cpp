/*
 * Starts Xvfb with -displayfd and reads back the display number it writes into a pipe, then wraps
 * the server's pid and ":N" name; the destructor sends SIGTERM and reaps the server. Start returns
 * nullptr when Xvfb is not in PATH, when pipe or fork fails, or when the pipe closes before any
 * number arrives.
 */
#include "private_display.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace kelvo::bench {

namespace {

bool InPath(const char* program) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::string rest = path;
    // The test <= size also tries a trailing empty entry; "/a::/b" tries /a/Xvfb, /Xvfb and
    // /b/Xvfb.
    for (std::size_t start = 0; start <= rest.size();) {
        const std::size_t end = std::min(rest.find(':', start), rest.size());
        const std::string file = rest.substr(start, end - start) + "/" + program;
        if (access(file.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

std::unique_ptr<PrivateDisplay> PrivateDisplay::Start() {
    if (!InPath("Xvfb")) return nullptr;
    int ready[2];
    if (pipe(ready) != 0) return nullptr;
    const pid_t pid = fork();
    if (pid == 0) {
        // The server gets SIGTERM when the benchmark dies, so it does not outlive a failed run.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        close(ready[0]);
        if (!freopen("/dev/null", "w", stderr)) _exit(126);
        const std::string fd = std::to_string(ready[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1200x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    // With our write end closed, read sees end of file once the child exits or fails to exec.
    close(ready[1]);
    // The server writes its display number once it accepts clients.
    std::string number;
    char ch = 0;
    while (pid > 0 && read(ready[0], &ch, 1) == 1 && ch != '\n') number += ch;
    close(ready[0]);
    if (pid <= 0) return nullptr;
    if (number.empty()) {
        // No number: the server is ended and reaped before returning nullptr.
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        return nullptr;
    }
    return std::unique_ptr<PrivateDisplay>(new PrivateDisplay(pid, ":" + number));
}

PrivateDisplay::~PrivateDisplay() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
}

}  // namespace kelvo::bench
