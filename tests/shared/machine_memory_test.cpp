// The memory the machine can give, read from control-group trees as the kernel lays them out
// (cgroup v2, v1, both, none, a container's), from files holding what no kernel writes, and from a
// real group of this kernel's that holds a file's pages.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "shared/machine_memory.h"
#include "support/temp_dir.h"

namespace kelvo {
namespace {

constexpr std::int64_t MB = std::int64_t(1) << 20;
std::string Mb(std::int64_t n) { return std::to_string(n * MB); }

// MemAvailable of 8 GB.
const std::string EightGb =
    "MemTotal:       16384000 kB\nMemFree:          512000 kB\nMemAvailable:    8388608 kB\n"
    "Buffers:           10240 kB\n";
// /proc/self/cgroup of this machine's kind: v1 hierarchies beside an empty v2 one.
const std::string Hybrid =
    "9:name=systemd:/\n8:pids:/\n4:memory:/process_api/447e\n3:cpuset:/\n1:cpu:/\n0::/\n";
// v1's "no limit".
const std::string V1Unlimited = "9223372036854771712";

// memory.stat of a v2 group and of a v1 one: their file pages and reclaimable slab as given, the
// rest anonymous or shared memory.
std::string StatV2(std::int64_t activeFile, std::int64_t inactiveFile, std::int64_t slab) {
    return "anon 9437184\nfile " + std::to_string(activeFile + inactiveFile + MB) +
           "\nkernel 2097152\nshmem 1048576\nfile_mapped 1048576\nactive_anon 9437184\ninactive_anon 1048576\n"
           "inactive_file " + std::to_string(inactiveFile) + "\nactive_file " + std::to_string(activeFile) +
           "\nslab_reclaimable " + std::to_string(slab) + "\nslab_unreclaimable 524288\nslab " +
           std::to_string(slab + 524288) + "\n";
}
std::string StatV1(std::int64_t activeFile, std::int64_t inactiveFile, const std::string& hierarchicalLimit) {
    return "cache " + std::to_string(activeFile + inactiveFile) + "\nrss 1695744\nshmem 0\ninactive_file " +
           std::to_string(inactiveFile) + "\nactive_file " + std::to_string(activeFile) +
           "\nhierarchical_memory_limit " + hierarchicalLimit + "\ntotal_cache " +
           std::to_string(activeFile + inactiveFile) + "\ntotal_rss 1695744\ntotal_inactive_file " +
           std::to_string(inactiveFile) + "\ntotal_active_file " + std::to_string(activeFile) + "\n";
}

struct Tree {
    const char* name;
    std::string selfCgroup;
    std::vector<std::pair<std::string, std::string>> files;  // under the folder standing for /sys/fs/cgroup
    std::string meminfo;
    std::optional<std::int64_t> allowed;
};

TEST(MachineMemory, EveryLimitingGroupBoundsWhatIsGivenAndItsCacheCountsAsFree) {
    const std::string group = "user.slice/app.scope";
    const std::string v1 = "memory/process_api/447e";
    const Tree trees[] = {
        {"no group", "0::/\n", {}, EightGb, 8192 * MB},
        {"nothing says", "0::/\n", {}, "MemTotal: 16384000 kB\n", std::nullopt},
        {"v2 group of 300 MB, 299 MB used, 288 MB of it file pages",
         "0::/" + group + "\n",
         {{group + "/memory.max", Mb(300)},
          {group + "/memory.current", Mb(299)},
          {group + "/memory.stat", StatV2(200 * MB, 88 * MB, MB / 2)},
          {"user.slice/memory.max", "max\n"},
          {"user.slice/memory.current", Mb(2000)}},
         EightGb,
         289 * MB + MB / 2},
        {"v2 parent with the smaller room",
         "0::/" + group + "\n",
         {{group + "/memory.max", "max\n"},
          {group + "/memory.current", Mb(50)},
          {"user.slice/memory.max", Mb(100)},
          {"user.slice/memory.current", Mb(95)},
          {"user.slice/memory.stat", StatV2(0, 5 * MB, 0)}},
         EightGb,
         10 * MB},
        {"v2 group seen at the root, as a container mounts it",
         "0::/system.slice/kelvo.service\n",
         {{"memory.max", Mb(300)}, {"memory.current", Mb(290)}, {"memory.stat", StatV2(0, 0, 0)}},
         EightGb,
         10 * MB},
        {"v1 group of 300 MB, 299 MB used, 288 MB of it file pages",
         Hybrid,
         {{"unified/cgroup.procs", "1\n"},
          {v1 + "/memory.limit_in_bytes", Mb(300)},
          {v1 + "/memory.usage_in_bytes", Mb(299)},
          {v1 + "/memory.stat", StatV1(8 * MB, 280 * MB, Mb(300))},
          {"memory/process_api/memory.limit_in_bytes", V1Unlimited},
          {"memory/process_api/memory.usage_in_bytes", "8991109120"},
          {"memory/process_api/memory.stat", StatV1(0, 0, V1Unlimited)},
          {"memory/memory.limit_in_bytes", V1Unlimited}},
         EightGb,
         289 * MB},
        {"v1 limit of a group above that is not to be seen",
         "4:memory:/docker/0123abcd\n",
         {{"memory/memory.limit_in_bytes", V1Unlimited},
          {"memory/memory.usage_in_bytes", Mb(50)},
          {"memory/memory.stat", StatV1(0, 0, Mb(100))}},
         EightGb,
         50 * MB},
        {"the machine has less than the group", "0::/" + group + "\n",
         {{group + "/memory.max", Mb(1000)}, {group + "/memory.current", "0"}},
         "MemAvailable: 102400 kB\n", 100 * MB},
        {"use past the limit", "0::/" + group + "\n",
         {{group + "/memory.max", Mb(100)}, {group + "/memory.current", Mb(150)}},
         EightGb, 0},
        {"more file pages than use", "0::/" + group + "\n",
         {{group + "/memory.max", Mb(100)},
          {group + "/memory.current", Mb(20)},
          {group + "/memory.stat", StatV2(0, 50 * MB, 0)}},
         EightGb, 100 * MB},
        {"a limit of garbage", "0::/" + group + "\n",
         {{group + "/memory.max", "12abc\n"}, {group + "/memory.current", Mb(299)}},
         EightGb, 8192 * MB},
        {"a use of garbage", "0::/" + group + "\n",
         {{group + "/memory.max", Mb(300)}, {group + "/memory.current", "-5\n"}},
         EightGb, 300 * MB},
        {"a stat of garbage", "0::/" + group + "\n",
         {{group + "/memory.max", Mb(300)},
          {group + "/memory.current", Mb(299)},
          {group + "/memory.stat", "inactive_file lots\nactive_file_x 999999999\n"}},
         EightGb, MB},
        {"a meminfo of garbage", "0::/\n", {}, "MemAvailable: 12abc kB\n", std::nullopt},
        {"a meminfo past 64 bits", "0::/\n", {}, "MemAvailable: 9223372036854775807 kB\n",
         std::numeric_limits<std::int64_t>::max()},
    };
    for (const Tree& t : trees) {
        SCOPED_TRACE(t.name);
        test::TempDir root;
        for (const auto& [path, text] : t.files) {
            std::filesystem::create_directories(std::filesystem::path(root / path).parent_path());
            std::ofstream(root / path) << text;
        }
        EXPECT_EQ(MemoryTheSourcesAllow({root.path(), t.selfCgroup, t.meminfo}), t.allowed);
    }
}

// Files no kernel makes there: a link to an endless device, a pipe nobody writes, a file of a
// gigabyte. Each is read no further than its first 64 KB, and the reading never waits: a pipe and
// a device count as files that cannot be read.
TEST(MachineMemory, FilesThatAreNoKernelFiguresAreReadBoundedAndNeverWaitedOn) {
    const std::string group = "user.slice/app.scope";
    enum class Kind { LinkToZero, Pipe, Gigabyte };
    // Each row replaces one file of a group of 300 MB, 299 MB of it used.
    struct Odd {
        const char* name;
        std::string file;
        Kind kind;
        std::int64_t allowed;
    };
    const Odd odds[] = {
        {"a limit that is a link to /dev/zero", "memory.max", Kind::LinkToZero, 8192 * MB},
        {"a stat that is a link to /dev/zero", "memory.stat", Kind::LinkToZero, MB},
        {"a limit that is a pipe", "memory.max", Kind::Pipe, 8192 * MB},
        {"a use that is a pipe", "memory.current", Kind::Pipe, 300 * MB},
        {"a stat that is a pipe", "memory.stat", Kind::Pipe, MB},
        // 200 MB of file pages at its start, 90 MB more past its first 64 KB
        {"a stat of a gigabyte", "memory.stat", Kind::Gigabyte, 201 * MB},
    };
    for (const Odd& odd : odds) {
        SCOPED_TRACE(odd.name);
        test::TempDir root;
        const std::string folder = root / group;
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "/memory.max") << Mb(300);
        std::ofstream(folder + "/memory.current") << Mb(299);
        const std::string path = folder + "/" + odd.file;
        std::filesystem::remove(path);
        switch (odd.kind) {
            case Kind::LinkToZero:
                std::filesystem::create_symlink("/dev/zero", path);
                break;
            case Kind::Pipe:
                ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
                break;
            case Kind::Gigabyte: {
                std::ofstream(path) << "inactive_file " << 200 * MB << "\n";
                const std::string tail = "\nactive_file " + Mb(90) + "\n";
                const int fd = open(path.c_str(), O_WRONLY);
                ASSERT_GE(fd, 0);
                // Sparse: a gigabyte that takes no room on the disk.
                ASSERT_EQ(pwrite(fd, tail.data(), tail.size(), off_t(1024) * MB - off_t(tail.size())),
                          ssize_t(tail.size()));
                close(fd);
                break;
            }
        }
        EXPECT_EQ(MemoryTheSourcesAllow({root.path(), "0::/" + group + "\n", EightGb}), odd.allowed);
    }
}

// A real group of this kernel's (made when this process may make one: as root, cgroup v1 or v2)
// with a limit of 64 MB, whose process has written a file of 48 MB: its pages are the group's, and
// it may still be given nearly all of its limit.
TEST(MachineMemory, AGroupsFilePagesCountAsFreeOnThisKernel) {
    const MemorySources here = ThisProcessMemorySources();
    std::string folder;
    for (const auto& [base, limitFile] : {std::pair<std::string, std::string>{"/memory", "memory.limit_in_bytes"},
                                          {"", "memory.max"}}) {
        const std::string marker = base.empty() ? "0::" : ":memory:";
        const std::size_t at = here.selfCgroup.find(marker);
        if (at == std::string::npos) continue;
        const std::size_t end = here.selfCgroup.find('\n', at);
        const std::string path = here.selfCgroup.substr(at + marker.size(), end - at - marker.size());
        const std::string candidate =
            here.cgroupRoot + base + (path == "/" ? "" : path) + "/kelvo_test_" + std::to_string(getpid());
        std::error_code ec;
        if (!std::filesystem::create_directory(candidate, ec)) continue;
        // A control group's folder comes with its files; a plain folder does not.
        if (std::filesystem::exists(candidate + "/" + limitFile, ec) &&
            std::ofstream(candidate + "/" + limitFile) << 64 * MB << std::flush) {
            folder = candidate;
            break;
        }
        std::filesystem::remove(candidate, ec);
    }
    if (folder.empty()) GTEST_SKIP() << "no memory group can be made here";

    constexpr std::int64_t NotJoined = -2;
    test::TempDir dir;
    int answer[2];
    ASSERT_EQ(pipe(answer), 0);
    const pid_t child = fork();
    if (child == 0) {
        if (!(std::ofstream(folder + "/cgroup.procs") << getpid() << std::flush)) {
            (void)!write(answer[1], &NotJoined, sizeof NotJoined);
            _exit(0);
        }
        const std::vector<char> block(MB, 'x');
        const int fd = open((dir / "pages").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        for (int i = 0; i < 48 && fd >= 0; ++i)
            if (write(fd, block.data(), block.size()) != ssize_t(block.size())) break;
        close(fd);
        const std::int64_t allowed = MemoryTheMachineCanGive().value_or(-1);
        (void)!write(answer[1], &allowed, sizeof allowed);
        _exit(0);
    }
    close(answer[1]);
    std::int64_t allowed = -1;
    const bool answered = read(answer[0], &allowed, sizeof allowed) == sizeof allowed;
    close(answer[0]);
    waitpid(child, nullptr, 0);
    std::error_code ec;
    std::filesystem::remove(folder, ec);
    ASSERT_TRUE(answered);
    if (allowed == NotJoined) GTEST_SKIP() << "this process may not join the group it made";
    EXPECT_LE(allowed, 64 * MB);
    EXPECT_GE(allowed, 56 * MB);
}

}  // namespace
}  // namespace kelvo
