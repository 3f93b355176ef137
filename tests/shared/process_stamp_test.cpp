// A process stamp names one process, not whichever process the system later gives its id.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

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
    waitpid(child, nullptr, 0);
    ASSERT_TRUE(stamp);
    EXPECT_FALSE(StillRunning(*stamp));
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
