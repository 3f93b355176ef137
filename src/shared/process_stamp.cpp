/*
 * Reads a process's start time and parent id from /proc/<pid>/stat to build and compare stamps,
 * and turns a stamp into "pid:started" text and back. StatNumber reads the file, picks one field
 * through StatField and parses it with ReadNumber. StillRunning reads the stamp's pid afresh and
 * compares both members, so an id reused by a process started later counts as gone.
 */
#include "shared/process_stamp.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>

#include "shared/file_ops.h"

namespace kelvo {

namespace {

template <class Number>
bool ReadNumber(std::string_view text, Number& n) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    // The whole text must be the number: "12x" and "" fail, as does a value outside the type's
    // range.
    return error == std::errc() && end == text.data() + text.size();
}

// Field `n` (3 or later) of /proc/<pid>/stat: the fields after the name's closing ')' (a name may
// hold blanks and brackets), the state being field 3; "" when there is none.
std::string_view StatField(std::string_view stat, int n) {
    // rfind rather than find, because a ')' inside the name would otherwise end it early; the last
    // ')' in the text is the one that closes the name.
    const auto close = stat.rfind(')');
    if (close == std::string_view::npos) return {};
    std::string_view rest = stat.substr(close + 1);
    // Each round skips the blanks and then one field. For n = 4 it skips the state once and
    // returns the parent id.
    for (int field = 3; field < n; ++field) {
        rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
        rest.remove_prefix(std::min(rest.find(' '), rest.size()));
    }
    rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
    return rest.substr(0, rest.find_first_of(" \n"));
}

template <class Number>
std::optional<Number> StatNumber(long pid, int field) {
    if (pid <= 0) return std::nullopt;
    const auto stat = ReadWholeFile("/proc/" + std::to_string(pid) + "/stat");
    Number n{};
    if (!stat || !ReadNumber(StatField(*stat, field), n)) return std::nullopt;
    return n;
}

}  // namespace

std::optional<ProcessStamp> StampOfProcess(long pid) {
    // The start time is field 22.
    const auto started = StatNumber<unsigned long long>(pid, 22);
    if (!started) return std::nullopt;
    return ProcessStamp{pid, *started};
}

std::optional<ProcessStamp> StampOfThisProcess() { return StampOfProcess(::getpid()); }

std::optional<long> ParentOfProcess(long pid) { return StatNumber<long>(pid, 4); }

bool StillRunning(const ProcessStamp& stamp) { return StampOfProcess(stamp.pid) == stamp; }

std::string FormatStamp(const ProcessStamp& stamp) {
    return std::to_string(stamp.pid) + ":" + std::to_string(stamp.started);
}

std::optional<ProcessStamp> ParseStamp(std::string_view text) {
    const auto colon = text.find(':');
    ProcessStamp stamp;
    // A pid of 0 or less is refused, so "0:5" and "-1:5" give nullopt, and so does text without a
    // colon or with anything after the number.
    if (colon == std::string_view::npos || !ReadNumber(text.substr(0, colon), stamp.pid) ||
        !ReadNumber(text.substr(colon + 1), stamp.started) || stamp.pid <= 0)
        return std::nullopt;
    return stamp;
}

}  // namespace kelvo
