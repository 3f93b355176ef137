// Starts the editor offscreen in a fresh working area and prints
//   - the time from the start of the process to its window shown (its first activation is
//     under way once marquee.txt appears in the working area), beside a bare Qt widgets
//     program showing one maximised window (bare_window.cpp: "shown" appears),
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

// Starts the program in a fresh home and waits for its window; returns the time it took and
// leaves it running.
double StartToShown(const Program& p, const fs::path& home, pid_t& pid) {
    fs::remove_all(home);
    fs::create_directories(home);
    RemoveOnFailure(home);
    const auto t0 = Clock::now();
    pid = Start(p.file, home);
    while (!fs::exists(home / p.marker)) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            Fail(std::string(p.name) + " ended before its window showed");
        if (Clock::now() - t0 > std::chrono::seconds(30)) {
            Stop(pid);
            Fail(std::string(p.name) + ": the window was not shown within 30 s");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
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
        std::printf("run %d: start to window shown %.0f ms, bare Qt program %.0f ms\n", r + 1, ours.back(),
                    theirs.back());
        if (r + 1 < runs)
            Stop(pid);
        else
            last = pid;
    }
    std::printf("start to window shown: median %.0f ms over %d runs, bare Qt program %.0f ms\n", Median(ours),
                runs, Median(theirs));

    // Let the start-up settle, then measure the editor idling.
    std::this_thread::sleep_for(std::chrono::seconds(1));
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
