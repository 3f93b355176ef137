#pragma once
// The memory this process can still be given: what the machine has available, and under control
// groups with a memory limit (cgroup v2 or v1, the process's group and each group above it) what
// every one of them has left. Memory a group holds as file pages or reclaimable kernel caches counts
// as left: the kernel takes it back before it refuses anything, as it does for the machine's own
// MemAvailable.

#include <cstdint>
#include <optional>
#include <string>

namespace kelvo {

// Where the figures are read.
struct MemorySources {
    std::string cgroupRoot;  // the folder mounted at /sys/fs/cgroup
    std::string selfCgroup;  // the text of /proc/self/cgroup
    std::string meminfo;     // the text of /proc/meminfo
};

// This process's sources. Here and in MemoryTheSourcesAllow every file is read without waiting
// and no further than its first 64 KB (the kernel's are a few); one that is no regular file (a
// pipe, a device, a link to one) counts as one that cannot be read.
MemorySources ThisProcessMemorySources();

// In bytes, the smallest of MemAvailable and of what each limited group allows (its limit less
// its use, its file pages and reclaimable slab not counted as use). A file that cannot be read or
// holds anything but a plain number bounds nothing ("max" included); a group's use that cannot be
// read counts as none, its memory.stat that cannot be read as nothing to take back. A group
// /proc/self/cgroup names that is not under the root is looked for under shorter paths (a root
// mounted at the group itself, as in a container). nullopt when nothing says.
std::optional<std::int64_t> MemoryTheSourcesAllow(const MemorySources& from);
// The same for this process (ThisProcessMemorySources).
std::optional<std::int64_t> MemoryTheMachineCanGive();

}  // namespace kelvo
