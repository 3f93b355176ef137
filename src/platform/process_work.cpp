#include "platform/process_work.h"

#include <dirent.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace kelvo::platform {

namespace {

// What /proc/<...>/stat says of a process or thread.
struct Stat {
    char state = '?';
    pid_t parent = 0;
    long long ticks = 0;  // user and system time of its own
};

// Reads a stat file; false when it is gone. The name (field 2) may hold blanks and parentheses:
// the fields after it follow its last ')'.
bool ReadStat(const std::string& path, Stat& s) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char text[1024];
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0) return false;
    text[n] = '\0';
    const char* p = std::strrchr(text, ')');
    if (!p || p[1] != ' ') return false;
    p += 2;
    s.state = *p;
    // Fields 4 (parent) to 15 (system time), from just after the state.
    char* end = nullptr;
    long long field[12] = {};
    const char* at = p + 1;
    for (long long& f : field) {
        f = std::strtoll(at, &end, 10);
        if (end == at) return false;
        at = end;
    }
    s.parent = pid_t(field[0]);
    s.ticks = field[10] + field[11];
    return true;
}

std::string StatPath(pid_t pid) { return "/proc/" + std::to_string(pid) + "/stat"; }

long long TicksToMs(long long ticks) {
    static const long perSecond = ::sysconf(_SC_CLK_TCK) > 0 ? ::sysconf(_SC_CLK_TCK) : 100;
    return ticks * 1000 / perSecond;
}

// Every live process, by its parent.
std::multimap<pid_t, std::pair<pid_t, long long>> ProcessesByParent() {
    std::multimap<pid_t, std::pair<pid_t, long long>> children;
    DIR* proc = ::opendir("/proc");
    while (dirent* d = proc ? ::readdir(proc) : nullptr) {
        const pid_t pid = pid_t(std::atoi(d->d_name));
        Stat s;
        if (pid > 0 && ReadStat(StatPath(pid), s) && s.state != 'Z' && s.state != 'X')
            children.emplace(s.parent, std::make_pair(pid, s.ticks));
    }
    if (proc) ::closedir(proc);
    return children;
}

}  // namespace

long long TreeProcessorMs(pid_t root, pid_t leftOutThread) {
    Stat own;
    if (!ReadStat(StatPath(root), own) || own.state == 'Z' || own.state == 'X') return -1;
    long long ticks = own.ticks;
    Stat thread;
    if (leftOutThread > 0 &&
        ReadStat("/proc/" + std::to_string(root) + "/task/" + std::to_string(leftOutThread) + "/stat",
                 thread))
        ticks -= thread.ticks;
    const auto children = ProcessesByParent();
    std::vector<pid_t> parents{root};
    while (!parents.empty()) {
        const pid_t parent = parents.back();
        parents.pop_back();
        const auto [first, last] = children.equal_range(parent);
        for (auto it = first; it != last; ++it) {
            ticks += it->second.second;
            parents.push_back(it->second.first);
        }
    }
    return TicksToMs(ticks);
}

long long ThisThreadProcessorUs() {
    timespec t{};
    return ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) == 0 ? t.tv_sec * 1000000LL + t.tv_nsec / 1000 : 0;
}

WorkWatch::WorkWatch(pid_t root, pid_t leftOutThread) : root_(root), leftOut_(leftOutThread) { restart(); }

void WorkWatch::restart() { samples_.clear(); }

const WorkWatch::Sample& WorkWatch::sample() {
    constexpr auto Every = std::chrono::milliseconds(250);
    const Clock::time_point now = Clock::now();
    if (samples_.empty() || now - samples_.back().at >= Every) {
        // A process of the tree that ends takes its time with it: only what was added counts.
        const long long read = std::max(TreeProcessorMs(root_, leftOut_), 0LL) + ownUs_ / 1000;
        const long long added = samples_.empty() ? 0 : std::max(read - lastRead_, 0LL);
        lastRead_ = read;
        samples_.push_back({now, samples_.empty() ? 0 : samples_.back().ms + added});
        // Kept: the wait's start, and a minute back, longer than any wait asks about.
        while (samples_.size() > 2 && now - samples_[1].at > std::chrono::minutes(1))
            samples_.erase(samples_.begin() + 1);
    }
    return samples_.back();
}

bool WorkWatch::idleFor(int ms) {
    const Sample& last = sample();
    const Clock::time_point from = last.at - std::chrono::milliseconds(ms);
    // The latest sample at or before the window's start.
    const Sample* before = nullptr;
    for (const Sample& s : samples_) {
        if (s.at > from) break;
        before = &s;
    }
    return before && (last.ms - before->ms) * 100 < ms;
}

long long WorkWatch::usedMs() { return sample().ms; }

}  // namespace kelvo::platform
