// A process stamp names one process, not whichever process the system later gives its id.

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "shared/process_stamp.h"

namespace kelvo {
namespace {

TEST(ProcessStamp, NamesTheRunningProcessAndNoLaterOneWithItsId) {
    const auto self = StampOfThisProcess();
    ASSERT_TRUE(self);
    EXPECT_EQ(self->pid, getpid());
    EXPECT_TRUE(StillRunning(*self));
    // Another process under the same id started at another time.
    EXPECT_FALSE(StillRunning({self->pid, self->started + 1}));

    const pid_t child = fork();
    if (child == 0) _exit(0);
    const auto stamp = StampOfProcess(child);
    EXPECT_EQ(ParentOfProcess(child), getpid());
    waitpid(child, nullptr, 0);
    ASSERT_TRUE(stamp);
    EXPECT_FALSE(StillRunning(*stamp));
    EXPECT_EQ(ParentOfProcess(child), std::nullopt);
}

// The stamp is the start time the system gives (field 22 of /proc/<pid>/stat, read here
// apart), and stays as the process grows: a restart waits for an old editor that is still busy.
TEST(ProcessStamp, IsTheStartTimeAndStaysWhileTheProcessGrows) {
    const auto self = StampOfThisProcess();
    ASSERT_TRUE(self);
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 1));
    std::string field;
    for (int n = 3; n <= 22; ++n) fields >> field;
    EXPECT_EQ(std::to_string(self->started), field);

    const std::size_t size = std::size_t(64) << 20;
    void* grown = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(grown, MAP_FAILED);
    std::memset(grown, 1, size);
    EXPECT_TRUE(StillRunning(*self));
    munmap(grown, size);
}

TEST(ProcessStamp, GoesFromOneProgramToAnotherAsText) {
    const ProcessStamp stamp{4242, 987654321};
    EXPECT_EQ(FormatStamp(stamp), "4242:987654321");
    EXPECT_EQ(ParseStamp(FormatStamp(stamp)), stamp);
    for (const char* text : {"", "1", "4242", "4242:", ":5", "0:5", "-3:5", "42:5x", "42 :5"})
        EXPECT_FALSE(ParseStamp(text)) << text;
}

}  // namespace
}  // namespace kelvo
