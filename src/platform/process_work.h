#pragma once
// Whether other processes still work, for the waits on the browser engine and on the page
// drawer: a busy machine makes them slow, and a wait must then go on; a process that waits for
// something that will not come (a picture that never loads, a stopped or deadlocked process)
// does not work, and a wait on it can end. What they work is the processor time their threads
// use, as /proc tells it.

#include <sys/types.h>

#include <chrono>
#include <deque>
#include <map>

namespace kelvo::platform {

struct ThreadWork {
    long long us = 0;  // processor time used so far
    // Runnable but not on a processor, or waiting for the disk: a loaded machine holds it back,
    // and it has work all the same.
    bool heldBack = false;
    // Stopped by a signal (SIGSTOP, SIGTSTP): it does nothing until it is continued.
    bool stopped = false;
};

// What each thread of the process `root` (but `leftOutThread`, when given) and of every process
// under it has worked so far, by thread id; empty once `root` has ended.
std::map<pid_t, ThreadWork> ThreadTimes(pid_t root, pid_t leftOutThread = 0);

// The processor time, in µs, the calling thread has used so far.
long long ThisThreadProcessorUs();

// Follows the processor time of a process and those under it through a wait, sampled at most
// four times a second: the caller asks as often as it likes. The wait starts at the first
// question: a wait that asks none reads nothing.
class WorkWatch {
public:
    // The tree under `root`, without the thread `leftOutThread` of it (0: none): a waiting
    // thread's own polling is not work of the tree's.
    explicit WorkWatch(pid_t root, pid_t leftOutThread = 0);

    // Starts the wait again at the next question: what the tree did before does not count.
    void restart();
    // Counts work for the tree that the left-out thread did itself, in µs.
    void addOwnWork(long long us) { ownUs_ += us; }
    // The processor time, in µs, the calling thread has spent reading /proc for this watch: not
    // work of the tree's.
    long long readingUs() const { return readingUs_; }
    // True once the wait has lasted `ms` and the tree has used less than a hundredth of one
    // processor over its last `ms`, with no thread of it held back at any look in that span (a
    // tree that has ended does nothing).
    bool idleFor(int ms);
    // True once the wait has lasted `ms` and a thread of the tree was found stopped by a signal
    // at every look over its last `ms`: what waits on a stopped process does not come, however
    // busy the rest of the tree keeps (a loaded machine holds its other threads back, which
    // idleFor counts as work).
    bool stoppedFor(int ms);
    // The processor time, in ms, the tree has used since the wait started.
    long long usedMs();

private:
    using Clock = std::chrono::steady_clock;
    struct Sample {
        Clock::time_point at;
        long long us;  // used since the wait started
        bool heldBack;  // a thread of the tree was
        bool stopped;   // a thread of the tree was
    };
    const Sample& sample();

    pid_t root_, leftOut_;
    std::deque<Sample> samples_;          // the first one the wait's start
    std::map<pid_t, ThreadWork> threads_;  // each thread's work at the last sample
    long long ownUs_ = 0, ownAtLastUs_ = 0, readingUs_ = 0;
};

}  // namespace kelvo::platform
