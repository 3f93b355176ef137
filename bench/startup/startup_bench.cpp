// Starts the editor offscreen in a fresh working area and prints
//   - the time from the start of the process to its window shown (the first activation has
//     run once marquee.txt appears in the working area),
//   - the processor time it uses while idle over 10 seconds, as a share of one core.
// Usage: bench_startup [runs]   (default 3 start-ups; the idle measure uses the last one)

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

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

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

pid_t Start(const fs::path& home) {
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("KELVO_HOME", home.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        freopen("/dev/null", "w", stderr);
        execl(KELVO_PROGRAM_FILE, KELVO_PROGRAM_FILE, static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

void Stop(pid_t pid) {
    kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 50 && waitpid(pid, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    std::vector<double> shownMs;
    pid_t last = 0;
    fs::path lastHome;
    for (int r = 0; r < runs; ++r) {
        const fs::path home =
            fs::temp_directory_path() / ("kelvo_bench_" + std::to_string(getpid()) + "_" + std::to_string(r));
        fs::remove_all(home);
        const auto t0 = Clock::now();
        const pid_t pid = Start(home);
        bool shown = false;
        while (Clock::now() - t0 < std::chrono::seconds(30)) {
            if (fs::exists(home / "marquee.txt")) {
                shown = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        if (!shown) {
            std::printf("run %d: the window was not shown within 30 s\n", r + 1);
            Stop(pid);
            return 1;
        }
        shownMs.push_back(ms);
        std::printf("run %d: start to window shown %.0f ms\n", r + 1, ms);
        if (r + 1 < runs) {
            Stop(pid);
            fs::remove_all(home);
        } else {
            last = pid;
            lastHome = home;
        }
    }
    std::sort(shownMs.begin(), shownMs.end());
    std::printf("start to window shown: median %.0f ms over %d runs\n", shownMs[shownMs.size() / 2], runs);

    // Let the start-up settle, then measure 10 s of idling.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const long long before = CpuTicks(last);
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(10));
    const long long after = CpuTicks(last);
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    const double cpuSeconds = double(after - before) / double(sysconf(_SC_CLK_TCK));
    const double share = 100.0 * cpuSeconds / seconds;
    std::printf("idle processor use over %.1f s: %.2f%% of one core (goal: under 1%%)\n", seconds, share);
    Stop(last);
    fs::remove_all(lastHome);
    return 0;
}
