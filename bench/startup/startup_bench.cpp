// Starts the editor offscreen in a fresh working area and prints
//   - the time from the start of the process to its window shown and ready for the user,
//     beside a bare Qt widgets program showing one maximised window (bare_window.cpp). Ready
//     means both: the program's mark has appeared in its home (the editor's first activation
//     writes marquee.txt, the bare program writes "shown" once it has asked for its window),
//     and after it the main thread waits for input (blocked in poll with a timeout that is not
//     zero) for the first time: the window has painted what its start-up laid out and a click
//     would be answered at once. The mark alone came before the end of the first activation and
//     before the bare program's first paint.
//   - the processor time the editor uses while idle over 10 seconds, as a share of one core.
// A program whose window does not show (a message box would block it offscreen) fails it.
// Usage: bench_startup [--quick] [runs]   (default 3 start-ups of each, alternating; the idle
// measure uses the editor's last one; quick: one of each and 1 second of idling)

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench.h"

namespace fs = std::filesystem;
using namespace kelvo::bench;

namespace {

// utime + stime of a process in clock ticks.
long long CpuTicks(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stoll(field);
        if (i == 15) stime = std::stoll(field);
    }
    return utime + stime;
}

pid_t Start(const char* program, const fs::path& home) {
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("KELVO_HOME", home.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        if (!freopen("/dev/null", "w", stderr)) _exit(126);
        execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

void Stop(pid_t pid) {
    kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 50; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
}

struct Program {
    const char* name;
    const char* file;
    const char* marker;  // the file that appears in its home once its window is shown
};

// The main thread of pid is blocked waiting for events: in poll, ppoll, select, pselect or
// epoll_wait with a timeout that is not zero (a dispatch that only looks does not count).
bool WaitingForInput(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
    long long number = -1;
    if (!(in >> number)) return false;  // "running"
    std::string args[4];
    for (auto& a : args) in >> a;
    switch (number) {
        case 7:    // poll(fds, n, timeout ms)
        case 232:  // epoll_wait(fd, events, n, timeout ms)
            return std::stoll(args[2], nullptr, 16) != 0;
        case 23:   // select: the timeout is a pointer, NULL waits for ever
        case 270:  // pselect6
        case 271:  // ppoll
            return true;
        default:
            return false;
    }
}

// Starts the program in a fresh home and waits for its window to be shown and ready (see the
// top); returns the time it took and leaves it running.
double StartToShown(const Program& p, const fs::path& home, pid_t& pid) {
    fs::remove_all(home);
    fs::create_directories(home);
    RemoveOnFailure(home);
    const auto t0 = Clock::now();
    pid = Start(p.file, home);
    bool marked = false;
    for (;;) {
        if (!marked) marked = fs::exists(home / p.marker);
        if (marked && WaitingForInput(pid)) break;
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            Fail(std::string(p.name) + " ended before its window showed");
        if (Clock::now() - t0 > std::chrono::seconds(30)) {
            Stop(pid);
            Fail(std::string(p.name) + ": the window was not shown and ready within 30 s");
        }
        // Fine-grained: a wait for input can be short while the program still starts.
        std::this_thread::sleep_for(std::chrono::microseconds(marked ? 100 : 500));
    }
    return 1000 * SecondsSince(t0);
}

}  // namespace

int main(int argc, char** argv) {
    const bool quick = TakeQuickFlag(argc, argv);
    const int runs = quick ? 1 : argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const Program editor{"the editor", KELVO_PROGRAM_FILE, "marquee.txt"};
    const Program bare{"the bare Qt program", KELVO_BARE_WINDOW_FILE, "shown"};
    const fs::path home = fs::temp_directory_path() / ("kelvo_bench_" + std::to_string(getpid()));
    std::vector<double> ours, theirs;
    pid_t last = 0;
    for (int r = 0; r < runs; ++r) {
        pid_t pid = 0;
        theirs.push_back(StartToShown(bare, home, pid));
        Stop(pid);
        ours.push_back(StartToShown(editor, home, pid));
        std::printf("run %d: start to window shown and ready %.0f ms, bare Qt program %.0f ms\n", r + 1,
                    ours.back(), theirs.back());
        if (r + 1 < runs)
            Stop(pid);
        else
            last = pid;
    }
    std::printf("start to window shown and ready: median %.0f ms over %d runs, bare Qt program %.0f ms\n",
                Median(ours), runs, Median(theirs));

    // Let the start-up settle (the work queued behind the window: the engine starts then), and
    // measure the editor idling.
    std::this_thread::sleep_for(std::chrono::seconds(quick ? 1 : 5));
    const long long before = CpuTicks(last);
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(quick ? 1 : 10));
    const long long after = CpuTicks(last);
    const double seconds = SecondsSince(t0);
    Stop(last);
    fs::remove_all(home);
    if (before < 0 || after < 0) Fail("the editor ended while idling");
    const double cpuSeconds = double(after - before) / double(sysconf(_SC_CLK_TCK));
    std::printf("idle processor use over %.1f s: %.2f%% of one core (goal: under 1%%)\n", seconds,
                100.0 * cpuSeconds / seconds);
    PrintRatio("start to window shown vs a bare Qt widgets program", Median(ours), Median(theirs));
    return 0;
}
