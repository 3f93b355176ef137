// The advisory lock: one holder at a time, released when its holder ends however it ends, and
// never passed on to a program started while it is held.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "shared/file_lock.h"
#include "support/temp_dir.h"

extern char** environ;

namespace kelvo {
namespace {

// A program started as any program is, inheriting what is not closed on exec; in a process
// group of its own, which EndAndReap ends whole.
pid_t Start(std::vector<std::string> words) {
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, argv[0], nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    return failed ? -1 : pid;
}

void EndAndReap(pid_t pid) {
    kill(-pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// Waits until another process holds the lock at `path`.
bool HeldElsewhere(const std::string& path) {
    for (int i = 0; i < 500; ++i) {
        if (FileLock::Take(path, 0).state() == FileLock::State::InUse) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(FileLock, OneHolderAtATimeInThisProcessToo) {
    test::TempDir dir;
    const std::string path = dir / "lock";
    {
        FileLock first = FileLock::Take(path, 0);
        ASSERT_TRUE(first.held());
        EXPECT_EQ(FileLock::Take(path, 0).state(), FileLock::State::InUse);
        const auto before = std::chrono::steady_clock::now();
        EXPECT_EQ(FileLock::Take(path, 200).state(), FileLock::State::InUse);
        EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(200));
        FileLock moved = std::move(first);
        EXPECT_FALSE(first.held());
        EXPECT_EQ(FileLock::Take(path, 0).state(), FileLock::State::InUse);
    }
    EXPECT_TRUE(FileLock::Take(path, 0).held());
}

TEST(FileLock, AHolderThatIsKilledLetsGo) {
    test::TempDir dir;
    const std::string path = dir / "lock";
    const pid_t holder = Start({"/usr/bin/flock", "-o", path, "/bin/sleep", "30"});
    ASSERT_GT(holder, 0);
    ASSERT_TRUE(HeldElsewhere(path));
    EndAndReap(holder);
    EXPECT_TRUE(FileLock::Take(path, 5000).held());
}

TEST(FileLock, TheWaitEndsWhenTheHolderLetsGo) {
    test::TempDir dir;
    const std::string path = dir / "lock";
    const pid_t holder = Start({"/usr/bin/flock", "-o", path, "/bin/sleep", "0.5"});
    ASSERT_GT(holder, 0);
    ASSERT_TRUE(HeldElsewhere(path));
    EXPECT_TRUE(FileLock::Take(path, 20000).held());
    EndAndReap(holder);
}

TEST(FileLock, AProgramStartedByTheHolderDoesNotKeepIt) {
    test::TempDir dir;
    const std::string path = dir / "lock";
    pid_t started = -1;
    {
        FileLock lock = FileLock::Take(path, 0);
        ASSERT_TRUE(lock.held());
        started = Start({"/bin/sleep", "30"});
        ASSERT_GT(started, 0);
    }
    EXPECT_TRUE(FileLock::Take(path, 0).held());
    EndAndReap(started);
}

// Unavailable says why, for the message that names the reason.
TEST(FileLock, AFileThatCannotBeOpenedIsUnavailableWithTheReason) {
    test::TempDir dir;
    std::filesystem::create_directory(dir / "folder");
    std::filesystem::create_symlink(dir / "elsewhere", dir / "link");
    const std::pair<const char*, int> cases[] = {
        {"missing/lock", ENOENT}, {"link", ELOOP}, {"folder", EISDIR}};
    for (const auto& [name, error] : cases) {
        const FileLock lock = FileLock::Take(dir / name, 0);
        EXPECT_EQ(lock.state(), FileLock::State::Unavailable) << name;
        EXPECT_EQ(lock.error(), error) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "elsewhere"));
    EXPECT_EQ(FileLock::Take(dir / "lock", 0).error(), 0);
}

// A folder that may not be written (here a read-only file system): the lock file that is there
// is locked through reading; none can be made.
TEST(FileLock, AReadOnlyFolderLocksTheFileThatIsThere) {
    test::TempDir dir;
    const std::string folder = dir / "ro";
    std::filesystem::create_directory(folder);
    if (geteuid() != 0 || mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "no file system of its own can be mounted here";
    std::ofstream(folder + "/lock") << "";
    const bool readOnly = mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    {
        const FileLock first = FileLock::Take(folder + "/lock", 0);
        EXPECT_TRUE(readOnly && first.held());
        EXPECT_EQ(FileLock::Take(folder + "/lock", 0).state(), FileLock::State::InUse);
        const FileLock none = FileLock::Take(folder + "/none", 0);
        EXPECT_EQ(none.state(), FileLock::State::Unavailable);
        EXPECT_EQ(none.error(), EROFS);
    }
    umount2(folder.c_str(), MNT_DETACH);
}

// Tried again for as long as the caller's question says.
TEST(FileLock, TheWaitLastsAsLongAsTheCallerSays) {
    test::TempDir dir;
    const std::string path = dir / "lock";
    std::optional<FileLock> holder = FileLock::Take(path, 0);
    ASSERT_TRUE(holder->held());
    int asked = 0;
    const FileLock waited = FileLock::Take(path, [&] {
        if (++asked == 5) holder.reset();
        return true;
    });
    EXPECT_TRUE(waited.held());
    EXPECT_EQ(asked, 5);
    EXPECT_EQ(FileLock::Take(path, [] { return false; }).state(), FileLock::State::InUse);
}

// The process waited for ends, and lets go, between a try and the question: the lock is free,
// not in use.
TEST(FileLock, AHolderThatLetsGoAsTheWaitEndsLeavesTheLockFree) {
    test::TempDir dir;
    const std::string path = dir / "lock";
    std::optional<FileLock> holder = FileLock::Take(path, 0);
    ASSERT_TRUE(holder->held());
    const FileLock taken = FileLock::Take(path, [&] {
        holder.reset();
        return false;
    });
    EXPECT_TRUE(taken.held());
}

}  // namespace
}  // namespace kelvo
