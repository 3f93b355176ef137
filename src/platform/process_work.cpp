#include "platform/process_work.h"

#include <dirent.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace kelvo::platform {

namespace {

// A small file of /proc, whole; "" when it is gone.
std::string ReadSmall(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    char text[1024];
    const ssize_t n = ::read(fd, text, sizeof text);
    ::close(fd);
    return n > 0 ? std::string(text, std::size_t(n)) : std::string();
}

// The state letter (field 3) of a process's or thread's stat; 0 when it cannot be read. The name
// (field 2) may hold blanks and parentheses: the fields after it follow its last ')'.
char StateOf(const std::string& stat) {
    const auto close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : 0;
}

// The parent of a live process; nullopt when it has ended (or is a zombie).
std::optional<pid_t> LiveParent(pid_t pid) {
    const std::string stat = ReadSmall("/proc/" + std::to_string(pid) + "/stat");
    const auto close = stat.rfind(')');
    if (close == std::string::npos || close + 4 >= stat.size()) return std::nullopt;
    const char state = StateOf(stat);
    if (state == 'Z' || state == 'X') return std::nullopt;
    return pid_t(std::atoi(stat.c_str() + close + 4));
}

// The numbered entries of a folder of /proc.
std::vector<pid_t> Numbered(const std::string& folder) {
    std::vector<pid_t> ids;
    DIR* dir = ::opendir(folder.c_str());
    while (dirent* d = dir ? ::readdir(dir) : nullptr)
        if (const pid_t id = pid_t(std::atoi(d->d_name)); id > 0) ids.push_back(id);
    if (dir) ::closedir(dir);
    return ids;
}

// The process and every live process under it.
std::vector<pid_t> Tree(pid_t root) {
    std::multimap<pid_t, pid_t> children;
    for (const pid_t pid : Numbered("/proc"))
        if (const std::optional<pid_t> parent = LiveParent(pid)) children.emplace(*parent, pid);
    std::vector<pid_t> tree{root};
    for (std::size_t i = 0; i < tree.size(); ++i) {
        const auto [first, last] = children.equal_range(tree[i]);
        for (auto it = first; it != last; ++it) tree.push_back(it->second);
    }
    return tree;
}

}  // namespace

std::map<pid_t, ThreadWork> ThreadTimes(pid_t root, pid_t leftOutThread) {
    std::map<pid_t, ThreadWork> times;
    if (!LiveParent(root)) return times;
    for (const pid_t pid : Tree(root)) {
        const std::string tasks = "/proc/" + std::to_string(pid) + "/task/";
        for (const pid_t tid : Numbered(tasks)) {
            if (tid == leftOutThread) continue;
            const std::string task = tasks + std::to_string(tid);
            // Its time on a processor, in ns: exact, and never less than at the read before.
            const std::string schedstat = ReadSmall(task + "/schedstat");
            if (schedstat.empty()) continue;
            const char state = StateOf(ReadSmall(task + "/stat"));
            times[tid] = {std::atoll(schedstat.c_str()) / 1000, state == 'R' || state == 'D', state == 'T'};
        }
    }
    return times;
}

long long ThisThreadProcessorUs() {
    timespec t{};
    return ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) == 0 ? t.tv_sec * 1000000LL + t.tv_nsec / 1000 : 0;
}

WorkWatch::WorkWatch(pid_t root, pid_t leftOutThread) : root_(root), leftOut_(leftOutThread) { restart(); }

void WorkWatch::restart() {
    samples_.clear();
    threads_.clear();
}

const WorkWatch::Sample& WorkWatch::sample() {
    constexpr auto Every = std::chrono::milliseconds(250);
    const Clock::time_point now = Clock::now();
    if (samples_.empty() || now - samples_.back().at >= Every) {
        const long long before = ThisThreadProcessorUs();
        std::map<pid_t, ThreadWork> threads = ThreadTimes(root_, leftOut_);
        readingUs_ += ThisThreadProcessorUs() - before;
        // What each thread added since the last sample; a thread that ended takes its time with
        // it, and one that began brings all of it.
        long long added = ownUs_ - ownAtLastUs_;
        bool heldBack = false, stopped = false;
        for (const auto& [tid, work] : threads) {
            heldBack = heldBack || work.heldBack;
            stopped = stopped || work.stopped;
            const auto was = threads_.find(tid);
            added += was == threads_.end() ? work.us : std::max(work.us - was->second.us, 0LL);
        }
        if (samples_.empty()) added = 0;
        threads_ = std::move(threads);
        ownAtLastUs_ = ownUs_;
        samples_.push_back({now, samples_.empty() ? 0 : samples_.back().us + added, heldBack, stopped});
        // Kept: the wait's start, and a minute back, longer than any wait asks about.
        while (samples_.size() > 2 && now - samples_[1].at > std::chrono::minutes(1))
            samples_.erase(samples_.begin() + 1);
    }
    return samples_.back();
}

bool WorkWatch::idleFor(int ms) {
    const Sample& last = sample();
    const Clock::time_point from = last.at - std::chrono::milliseconds(ms);
    // The latest sample at or before the window's start, and whether any look after it found a
    // thread held back.
    const Sample* before = nullptr;
    bool heldBack = false;
    for (const Sample& s : samples_) {
        if (s.at > from) {
            heldBack = heldBack || s.heldBack;
            continue;
        }
        before = &s;
        heldBack = false;
    }
    return before && !heldBack && (last.us - before->us) * 100 < 1000LL * ms;
}

bool WorkWatch::stoppedFor(int ms) {
    const Sample& last = sample();
    const Clock::time_point from = last.at - std::chrono::milliseconds(ms);
    // From the latest look at or before the window's start on, every look found one stopped.
    bool reached = false, stopped = true;
    for (const Sample& s : samples_) {
        if (s.at <= from) {
            reached = true;
            stopped = s.stopped;
        } else {
            stopped = stopped && s.stopped;
        }
    }
    return reached && stopped;
}

long long WorkWatch::usedMs() { return sample().us / 1000; }

}  // namespace kelvo::platform
