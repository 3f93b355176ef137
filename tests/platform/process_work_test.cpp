// Whether a process tree works: the waits on the browser engine and the page drawer end on an
// idle one and go on while one works, however little of a processor a loaded machine gives it.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "platform/process_work.h"

namespace kelvo::platform {
namespace {

// A child that runs `body` until it is killed, with whatever it starts (its process group).
class Child {
public:
    explicit Child(void (*body)()) : pid_(::fork()) {
        if (pid_ == 0) {
            ::setpgid(0, 0);
            body();
            ::_exit(0);
        }
        if (pid_ > 0) ::setpgid(pid_, pid_);
    }
    ~Child() {
        if (pid_ <= 0) return;
        ::kill(-pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_;
};

void Spin() {
    volatile unsigned long n = 0;
    for (;;) n = n + 1;
}
void Sleep() {
    for (;;) ::pause();
}
void StopThenSleep() {
    ::raise(SIGSTOP);
    Sleep();
}
// Busy beside a process of its own that is stopped.
void SpinOverAStoppedOne() {
    if (::fork() == 0) StopThenSleep();
    Spin();
}

// Whether the watch finds the tree idle for `ms` at some question over about four times that.
bool FoundIdle(pid_t root, int ms) {
    WorkWatch watch(root);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(4 * ms + 500);
    while (std::chrono::steady_clock::now() < end) {
        if (watch.idleFor(ms)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// A processor quota of a thousandth: the child stays runnable and is all but never run, as on a
// machine far more loaded than any test run makes it. Left out where this machine gives no
// cgroup of its own.
class Throttled {
public:
    explicit Throttled(pid_t pid) {
        const std::filesystem::path root = "/sys/fs/cgroup/cpu";
        folder_ = root / ("kelvo_test_" + std::to_string(::getpid()));
        std::error_code ec;
        if (!std::filesystem::create_directory(folder_, ec)) {
            folder_.clear();
            return;
        }
        made_ = Write("cpu.cfs_period_us", "1000000") && Write("cpu.cfs_quota_us", "1000") &&
                Write("cgroup.procs", std::to_string(pid));
        pid_ = pid;
    }
    ~Throttled() {
        if (folder_.empty()) return;
        // Back with the others, so that it can end at once when it is killed.
        std::ofstream(folder_.parent_path() / "cgroup.procs") << pid_;
        std::error_code ec;
        std::filesystem::remove(folder_, ec);
    }
    bool made() const { return made_; }

private:
    bool Write(const char* leaf, const std::string& value) {
        std::ofstream out(folder_ / leaf);
        out << value;
        out.flush();
        return bool(out);
    }
    std::filesystem::path folder_;
    pid_t pid_ = 0;
    bool made_ = false;
};

// Whether the watch finds a process of the tree stopped throughout `ms` at some question over
// about four times that.
bool FoundStopped(pid_t root, int ms) {
    WorkWatch watch(root);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(4 * ms + 500);
    while (std::chrono::steady_clock::now() < end) {
        if (watch.stoppedFor(ms)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// A stopped process is found however busy the rest of its tree keeps; a sleeping or a working one
// is not stopped.
TEST(ProcessWork, AStoppedProcessIsFoundInABusyTree) {
    const Child stopped(StopThenSleep), busyOverStopped(SpinOverAStoppedOne), sleeping(Sleep), spinning(Spin);
    EXPECT_TRUE(FoundStopped(stopped.pid(), 300));
    EXPECT_TRUE(FoundStopped(busyOverStopped.pid(), 300));
    EXPECT_FALSE(FoundIdle(busyOverStopped.pid(), 300));
    EXPECT_FALSE(FoundStopped(sleeping.pid(), 300));
    EXPECT_FALSE(FoundStopped(spinning.pid(), 300));
}

TEST(ProcessWork, ASleepingTreeIsIdleAndASpinningOneIsNot) {
    const Child sleeping(Sleep), spinning(Spin);
    EXPECT_TRUE(FoundIdle(sleeping.pid(), 300));
    EXPECT_FALSE(FoundIdle(spinning.pid(), 300));
}

TEST(ProcessWork, ATreeTheMachineHoldsBackIsNotIdle) {
    const Child held(Spin);
    const Throttled throttled(held.pid());
    if (!throttled.made()) GTEST_SKIP() << "no processor quota can be set here";
    EXPECT_FALSE(FoundIdle(held.pid(), 300));
}

}  // namespace
}  // namespace kelvo::platform
