// The advisory lock: one holder at a time, released when its holder ends however it ends, and
// never passed on to a program started while it is held.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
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

TEST(FileLock, AFileThatCannotBeOpenedIsUnavailable) {
    test::TempDir dir;
    EXPECT_EQ(FileLock::Take(dir / "missing/lock", 0).state(), FileLock::State::Unavailable);
    std::filesystem::create_symlink(dir / "elsewhere", dir / "link");
    EXPECT_EQ(FileLock::Take(dir / "link", 0).state(), FileLock::State::Unavailable);
    EXPECT_FALSE(std::filesystem::exists(dir / "elsewhere"));
}

}  // namespace
}  // namespace kelvo
