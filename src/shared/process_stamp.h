#pragma once
// A process told apart from a later one that the system gives the same id: its id and the time
// it started. Plain C++, no Qt; Linux (/proc).

#include <optional>
#include <string>
#include <string_view>

namespace kelvo {

struct ProcessStamp {
    long pid = 0;
    unsigned long long started = 0;  // clock ticks after boot
    bool operator==(const ProcessStamp&) const = default;
};

// The process with that id as it runs now; nullopt when there is none (or it cannot be read).
std::optional<ProcessStamp> StampOfProcess(long pid);
// This process's stamp; nullopt only where the system does not tell.
std::optional<ProcessStamp> StampOfThisProcess();
// The id of the process's parent; nullopt when there is no such process.
std::optional<long> ParentOfProcess(long pid);
// Whether the very process of the stamp is still there (not one started later with its id).
bool StillRunning(const ProcessStamp& stamp);

// "pid:started", as one program hands the stamp to another; ParseStamp reads it back, nullopt
// for anything else.
std::string FormatStamp(const ProcessStamp& stamp);
std::optional<ProcessStamp> ParseStamp(std::string_view text);

}  // namespace kelvo
