// Starts the editor in a fresh working area, beside a bare Qt widgets program showing one
// maximised window (bare_window.cpp), each on a virtual X server of the benchmark's own (Xvfb;
// offscreen when there is none, without the second figure), and prints for each:
//   - the time from the start of the process to its window shown and ready for the user. Ready
//     means both: the program's mark has appeared in its home (the editor's first activation
//     writes marquee.txt, the bare program writes "shown" once it has asked for its window),
//     and after it the main thread waits for input (blocked in poll with a timeout that is not
//     zero) for the first time.
//   - the longest stretch in the first 4 seconds after its window was mapped in which its main
//     thread answered no input: the window is pinged every 5 ms as a window manager pings it
//     (_NET_WM_PING), which the toolkit answers from the main thread's event loop, where it
//     handles clicks; the longest a ping waited is the longest a click would have waited.
//   - the processor time the whole process tree (the editor and its browser engine helpers)
//     uses while idle, as a share of one core, both programs idling side by side.
// A program whose window does not show (a message box would block it offscreen) fails it.
// Usage: bench_startup [--quick] [runs]   (default 3 start-ups of each, alternating; the idle
// measure uses the last ones; quick: one of each and 1 second of idling)

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench.h"
#include "display_probe.h"
#include "support/process_table.h"

#ifndef KELVO_BENCH_X11
// Built without the X client library: offscreen only.
namespace kelvo::bench {
struct PingProbe::Connection {};
PingProbe::PingProbe(const std::string&, double) {}
PingProbe::~PingProbe() = default;
void PingProbe::Step() {}
bool PingProbe::Finished() const { return true; }
double PingProbe::LongestWaitMs() const { return 0; }
double PingProbe::LongestWaitStartMs() const { return 0; }
}  // namespace kelvo::bench
#endif

namespace fs = std::filesystem;
using namespace kelvo::bench;

namespace {

constexpr double ProbeSeconds = 4;

struct TreeTimes {
    long long ticks = -1;  // -1: the process is gone
    int processes = 0;
};

// The processor time of a process and all its descendants.
TreeTimes TreeTicks(pid_t root) {
    const std::vector<kelvo::test::ProcessEntry> all = kelvo::test::ProcessTable();
    if (std::none_of(all.begin(), all.end(), [root](const auto& e) { return e.pid == root; })) return {};
    TreeTimes tree{0, 0};
    std::vector<pid_t> todo{root};
    while (!todo.empty()) {
        const pid_t p = todo.back();
        todo.pop_back();
        for (const kelvo::test::ProcessEntry& e : all) {
            if (e.pid == p) {
                tree.ticks += e.ticks;
                ++tree.processes;
            }
            if (e.parent == p) todo.push_back(e.pid);
        }
    }
    return tree;
}

pid_t Start(const char* program, const fs::path& home, const PrivateDisplay* display) {
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        setenv("KELVO_HOME", home.c_str(), 1);
        if (display) {
            setenv("QT_QPA_PLATFORM", "xcb", 1);
            setenv("DISPLAY", display->name().c_str(), 1);
            unsetenv("WAYLAND_DISPLAY");
        } else {
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        }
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

struct StartUp {
    pid_t pid = 0;
    double readyMs = 0;
    std::optional<double> longestStretchMs;  // with a display only
    double longestStretchAtMs = 0;           // its start, after the window showed
};

// Starts the program in a fresh home, waits for its window to be shown and ready (see the top)
// and, with a display, pings it over the first seconds after its window showed. Leaves it
// running.
StartUp StartAndWatch(const Program& p, const fs::path& home, const PrivateDisplay* display) {
    fs::remove_all(home);
    fs::create_directories(home);
    RemoveOnFailure(home);
    std::unique_ptr<PingProbe> probe;
    if (display) probe = std::make_unique<PingProbe>(display->name(), ProbeSeconds);
    StartUp run;
    const auto t0 = Clock::now();
    run.pid = Start(p.file, home, display);
    if (probe) probe->Watch(run.pid);
    bool marked = false, ready = false;
    for (;;) {
        if (probe) probe->Step();
        if (!marked) marked = fs::exists(home / p.marker);
        if (!ready && marked && WaitingForInput(run.pid)) {
            ready = true;
            run.readyMs = 1000 * SecondsSince(t0);
        }
        if (ready && (!probe || probe->Finished())) break;
        int status = 0;
        if (waitpid(run.pid, &status, WNOHANG) == run.pid)
            Fail(std::string(p.name) + " ended before its window showed");
        if (Clock::now() - t0 > std::chrono::seconds(ready ? 60 : 30)) {
            Stop(run.pid);
            Fail(std::string(p.name) +
                 (ready ? ": stopped answering" : ": the window was not shown and ready within 30 s"));
        }
        // Fine-grained: a wait for input can be short while the program still starts.
        std::this_thread::sleep_for(std::chrono::microseconds(marked ? 100 : 500));
    }
    if (probe) {
        run.longestStretchMs = probe->LongestWaitMs();
        run.longestStretchAtMs = probe->LongestWaitStartMs();
    }
    return run;
}

// "; longest unresponsive stretch ..." for a run on a display, "" offscreen.
std::string StretchText(const StartUp& ours, const StartUp& theirs) {
    if (!ours.longestStretchMs || !theirs.longestStretchMs) return "";
    char text[200];
    std::snprintf(text, sizeof text,
                  "; longest unresponsive stretch in the first %.0f s after the window showed %.0f ms "
                  "(from %.0f ms), bare Qt program %.0f ms (from %.0f ms)",
                  ProbeSeconds, *ours.longestStretchMs, ours.longestStretchAtMs, *theirs.longestStretchMs,
                  theirs.longestStretchAtMs);
    return text;
}

// Share of one core each tree used over the same `seconds`, both idling.
struct Idle {
    double seconds = 0;
    double editorShare = 0, bareShare = 0;
    int editorProcesses = 0, bareProcesses = 0;
};

Idle MeasureIdle(pid_t editor, pid_t bare, double seconds) {
    const TreeTimes e0 = TreeTicks(editor), b0 = TreeTicks(bare);
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const TreeTimes e1 = TreeTicks(editor), b1 = TreeTicks(bare);
    Idle idle;
    idle.seconds = SecondsSince(t0);
    if (e0.ticks < 0 || e1.ticks < 0) Fail("the editor ended while idling");
    if (b0.ticks < 0 || b1.ticks < 0) Fail("the bare Qt program ended while idling");
    const double tick = 1.0 / double(sysconf(_SC_CLK_TCK));
    idle.editorShare = 100.0 * double(e1.ticks - e0.ticks) * tick / idle.seconds;
    idle.bareShare = 100.0 * double(b1.ticks - b0.ticks) * tick / idle.seconds;
    idle.editorProcesses = e1.processes;
    idle.bareProcesses = b1.processes;
    return idle;
}

}  // namespace

int main(int argc, char** argv) {
    const bool quick = TakeQuickFlag(argc, argv);
    KeepQtRuntimeFolderOwn();  // the programs started inherit it
    const int runs = quick ? 1 : argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const Program editor{"the editor", KELVO_PROGRAM_FILE, "marquee.txt"};
    const Program bare{"the bare Qt program", KELVO_BARE_WINDOW_FILE, "shown"};
    const std::string tag = std::to_string(getpid());
    const fs::path home = fs::temp_directory_path() / ("kelvo_bench_" + tag);
    const fs::path bareHome = fs::temp_directory_path() / ("kelvo_bench_bare_" + tag);
#ifdef KELVO_BENCH_X11
    const std::unique_ptr<PrivateDisplay> display = PrivateDisplay::Start();
#else
    const std::unique_ptr<PrivateDisplay> display;
#endif
    std::printf("display: %s\n", display ? "a virtual X server (Xvfb) of its own"
                                         : "offscreen (no Xvfb or X client library: the unresponsive "
                                           "stretch is not measured)");
    std::vector<double> ours, theirs, ourStretch, theirStretch;
    StartUp lastOurs, lastTheirs;
    for (int r = 0; r < runs; ++r) {
        if (r > 0) {  // one program at a time, but the last two idle side by side
            Stop(lastTheirs.pid);
            Stop(lastOurs.pid);
        }
        lastTheirs = StartAndWatch(bare, bareHome, display.get());
        lastOurs = StartAndWatch(editor, home, display.get());
        ours.push_back(lastOurs.readyMs);
        theirs.push_back(lastTheirs.readyMs);
        if (display) {
            ourStretch.push_back(*lastOurs.longestStretchMs);
            theirStretch.push_back(*lastTheirs.longestStretchMs);
        }
        std::printf("run %d: start to window shown and ready %.0f ms, bare Qt program %.0f ms%s\n", r + 1,
                    lastOurs.readyMs, lastTheirs.readyMs, StretchText(lastOurs, lastTheirs).c_str());
        std::fflush(stdout);
    }
    std::printf("start to window shown and ready: median %.0f ms over %d runs, bare Qt program %.0f ms\n",
                Median(ours), runs, Median(theirs));
    if (display)
        std::printf(
            "longest unresponsive stretch in the first %.0f s after the window showed (a ping every "
            "5 ms): median %.0f ms, worst %.0f ms over %d runs, bare Qt program median %.0f ms "
            "(goal: under 100 ms)\n",
            ProbeSeconds, Median(ourStretch), *std::max_element(ourStretch.begin(), ourStretch.end()), runs,
            Median(theirStretch));

    // Let the start-up settle (the work queued behind the window), and measure both idling.
    std::this_thread::sleep_for(std::chrono::seconds(quick ? 1 : 5));
    const Idle idle = MeasureIdle(lastOurs.pid, lastTheirs.pid, quick ? 1 : 30);
    Stop(lastOurs.pid);
    Stop(lastTheirs.pid);
    fs::remove_all(home);
    fs::remove_all(bareHome);
    std::printf(
        "idle processor use over %.1f s, whole process tree: the editor %.2f%% of one core (%d "
        "processes), bare Qt program %.2f%% (%d) (goal: the editor under 0.3%%)\n",
        idle.seconds, idle.editorShare, idle.editorProcesses, idle.bareShare, idle.bareProcesses);
    PrintRatio("start to window shown vs a bare Qt widgets program", Median(ours), Median(theirs));
    if (display)
        PrintRatio("longest unresponsive stretch after the window shows vs a bare Qt widgets program",
                   Median(ourStretch), Median(theirStretch));
    return 0;
}
