#include "shared/process_stamp.h"

#include <unistd.h>

#include <charconv>

#include "shared/file_ops.h"

namespace kelvo {

namespace {

template <class Number>
bool ReadNumber(std::string_view text, Number& n) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    return error == std::errc() && end == text.data() + text.size();
}

// The start time of /proc/<pid>/stat: its 22nd field, the 20th after the name's closing ')' (a
// name may hold blanks and brackets), so 19 are passed over.
std::optional<unsigned long long> StartTimeIn(std::string_view stat) {
    const auto close = stat.rfind(')');
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view rest = stat.substr(close + 1);
    for (int field = 0; field < 19; ++field) {
        rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
        rest.remove_prefix(std::min(rest.find(' '), rest.size()));
    }
    rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
    unsigned long long started = 0;
    if (!ReadNumber(rest.substr(0, rest.find(' ')), started)) return std::nullopt;
    return started;
}

}  // namespace

std::optional<ProcessStamp> StampOfProcess(long pid) {
    if (pid <= 0) return std::nullopt;
    const auto stat = ReadWholeFile("/proc/" + std::to_string(pid) + "/stat");
    if (!stat) return std::nullopt;
    const auto started = StartTimeIn(*stat);
    if (!started) return std::nullopt;
    return ProcessStamp{pid, *started};
}

std::optional<ProcessStamp> StampOfThisProcess() { return StampOfProcess(::getpid()); }

bool StillRunning(const ProcessStamp& stamp) { return StampOfProcess(stamp.pid) == stamp; }

std::string FormatStamp(const ProcessStamp& stamp) {
    return std::to_string(stamp.pid) + ":" + std::to_string(stamp.started);
}

std::optional<ProcessStamp> ParseStamp(std::string_view text) {
    const auto colon = text.find(':');
    ProcessStamp stamp;
    if (colon == std::string_view::npos || !ReadNumber(text.substr(0, colon), stamp.pid) ||
        !ReadNumber(text.substr(colon + 1), stamp.started) || stamp.pid <= 0)
        return std::nullopt;
    return stamp;
}

}  // namespace kelvo
