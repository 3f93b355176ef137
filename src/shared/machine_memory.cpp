#include "shared/machine_memory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <sstream>
#include <string_view>
#include <vector>

#include "shared/saturating.h"

namespace kelvo {

namespace {

using Bytes = std::optional<std::int64_t>;

std::string_view Trimmed(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// A plain non-negative number and nothing else; nullopt for "max", "12abc", "" or one past 64 bits.
Bytes WholeNumber(std::string_view s) {
    s = Trimmed(s);
    std::int64_t v = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || error != std::errc() || end != s.data() + s.size() || v < 0) return std::nullopt;
    return v;
}

// The first TextCap bytes of a regular file, "" for anything else or what cannot be read. The
// kernel's files here are a few kilobytes; a link to a device or a huge file must not be read
// without end, and a pipe must not hold the caller: the open does not wait, and only a regular
// file is read.
constexpr std::size_t TextCap = 64 * 1024;

std::string TextOf(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return {};
    std::string text;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        text.resize(TextCap);
        std::size_t got = 0;
        while (got < text.size()) {
            const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += std::size_t(n);
        }
        text.resize(got);
    }
    ::close(fd);
    return text;
}

Bytes NumberIn(const std::string& path) { return WholeNumber(TextOf(path)); }

// The rest of the line that starts with `key` followed by a blank or the end: "key value" lines
// (memory.stat), "key: value kB" lines (/proc/meminfo, key with its colon).
std::optional<std::string_view> AfterKey(std::string_view text, std::string_view key) {
    while (!text.empty()) {
        const std::size_t eol = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, eol);
        text.remove_prefix(std::min(eol + 1, text.size()));
        if (line.substr(0, key.size()) != key) continue;
        const std::string_view rest = line.substr(key.size());
        if (rest.empty() || rest.front() == ' ' || rest.front() == '\t') return rest;
    }
    return std::nullopt;
}

Bytes StatValue(std::string_view stat, const std::string& key) {
    const auto rest = AfterKey(stat, key);
    return rest ? WholeNumber(*rest) : std::nullopt;
}

Bytes MemAvailable(std::string_view meminfo) {
    auto rest = AfterKey(meminfo, "MemAvailable:");
    if (!rest) return std::nullopt;
    std::string_view figure = Trimmed(*rest);
    if (figure.size() >= 2 && figure.substr(figure.size() - 2) == "kB") figure.remove_suffix(2);
    const Bytes kb = WholeNumber(figure);
    return kb ? Bytes(SaturatingMul(*kb, 1024)) : std::nullopt;
}

// What the kernel takes back from a group before it refuses it memory: its file pages on the
// reclaim lists (tmpfs and shared memory lie on the anonymous ones) and its reclaimable slab.
// cgroup v1 counts the group with its children under names with `prefix` "total_".
std::int64_t Reclaimable(std::string_view stat, const std::string& prefix) {
    std::int64_t sum = 0;
    for (const char* key : {"active_file", "inactive_file", "slab_reclaimable"})
        sum = SaturatingAdd(sum, StatValue(stat, prefix + key).value_or(0));
    return sum;
}

// What a group with `limit` allows: the limit less what it uses and cannot take back.
std::int64_t Allowed(std::int64_t limit, std::int64_t used, std::int64_t reclaimable) {
    const std::int64_t kept = std::max<std::int64_t>(used - std::min(used, reclaimable), 0);
    return std::max<std::int64_t>(limit - kept, 0);
}

Bytes AllowedV2(const std::string& group) {
    const Bytes limit = NumberIn(group + "/memory.max");
    if (!limit) return std::nullopt;
    return Allowed(*limit, NumberIn(group + "/memory.current").value_or(0),
                   Reclaimable(TextOf(group + "/memory.stat"), ""));
}

// The group's own limit, or, smaller, the one it has from the groups above it
// (hierarchical_memory_limit), which holds where those groups are not to be seen.
Bytes AllowedV1(const std::string& group) {
    const std::string stat = TextOf(group + "/memory.stat");
    Bytes limit = NumberIn(group + "/memory.limit_in_bytes");
    if (const Bytes above = StatValue(stat, "hierarchical_memory_limit"))
        limit = limit ? std::min(*limit, *above) : *above;
    if (!limit) return std::nullopt;
    const std::string prefix = StatValue(stat, "total_inactive_file") ? "total_" : "";
    return Allowed(*limit, NumberIn(group + "/memory.usage_in_bytes").value_or(0), Reclaimable(stat, prefix));
}

// The group at `path` ("/a/b") under `base` and the groups above it up to `base`. A path not
// found under `base` is tried without its first parts: a container mounts its own group as the
// root. Empty when `base` is no folder.
std::vector<std::string> GroupAndAbove(const std::string& base, std::string_view path) {
    std::vector<std::string> parts;
    for (std::size_t at = 0; at <= path.size();) {
        const std::size_t end = std::min(path.find('/', at), path.size());
        const std::string_view part = path.substr(at, end - at);
        if (!part.empty() && part != "." && part != "..") parts.emplace_back(part);
        at = end + 1;
    }
    std::error_code ec;
    for (std::size_t first = 0; first <= parts.size(); ++first) {
        std::string folder = base;
        for (std::size_t i = first; i < parts.size(); ++i) folder += "/" + parts[i];
        if (!std::filesystem::is_directory(folder, ec)) continue;
        std::vector<std::string> levels{folder};
        for (std::size_t i = parts.size(); i > first; --i)
            levels.push_back(levels.back().substr(0, levels.back().rfind('/')));
        return levels;
    }
    return {};
}

struct GroupPaths {
    std::optional<std::string> v2, v1;
};

// "0::/path" names the cgroup v2 group; "N:a,memory,b:/path" the cgroup v1 memory group.
GroupPaths PathsIn(std::string_view selfCgroup) {
    GroupPaths paths;
    std::istringstream lines{std::string(selfCgroup)};
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t first = line.find(':');
        const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos) continue;
        const std::string controllers = "," + line.substr(first + 1, second - first - 1) + ",";
        const std::string path = line.substr(second + 1);
        if (line.compare(0, first, "0") == 0 && controllers == ",,")
            paths.v2 = path;
        else if (controllers.find(",memory,") != std::string::npos)
            paths.v1 = path;
    }
    return paths;
}

void KeepSmaller(Bytes& least, Bytes figure) {
    if (figure) least = least ? std::min(*least, *figure) : *figure;
}

}  // namespace

MemorySources ThisProcessMemorySources() {
    return {"/sys/fs/cgroup", TextOf("/proc/self/cgroup"), TextOf("/proc/meminfo")};
}

std::optional<std::int64_t> MemoryTheSourcesAllow(const MemorySources& from) {
    Bytes least = MemAvailable(from.meminfo);
    const GroupPaths paths = PathsIn(from.selfCgroup);
    // cgroup v2 is mounted at the root, or beside the v1 hierarchies at "unified".
    if (paths.v2)
        for (const std::string& base : {from.cgroupRoot, from.cgroupRoot + "/unified"})
            for (const std::string& group : GroupAndAbove(base, *paths.v2)) KeepSmaller(least, AllowedV2(group));
    if (paths.v1)
        for (const std::string& group : GroupAndAbove(from.cgroupRoot + "/memory", *paths.v1))
            KeepSmaller(least, AllowedV1(group));
    return least;
}

std::optional<std::int64_t> MemoryTheMachineCanGive() { return MemoryTheSourcesAllow(ThisProcessMemorySources()); }

}  // namespace kelvo
