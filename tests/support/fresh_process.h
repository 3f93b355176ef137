#pragma once
// For a test of what a process does the first time (its first paint, the browser engine loaded):
// the checks run in a process of their own, so that they hold whichever tests of the binary ran
// before them in the same process.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace kelvo::test {

// The failures of the test running in this process, on stderr (a death test's process reports
// none of its own).
inline void PrintFailures() {
    const ::testing::TestResult* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
    for (int i = 0; i < result->total_part_count(); ++i) {
        const ::testing::TestPartResult& part = result->GetTestPartResult(i);
        if (part.failed())
            std::fprintf(stderr, "%s:%d: Failure\n%s\n", part.file_name() ? part.file_name() : "?",
                         part.line_number(), part.message());
    }
    std::fflush(stderr);
}

// Runs `checks` in this test binary started again for the calling test alone (gtest's threadsafe
// death-test style), with nothing done before it. The calling test fails when a check fails
// there, and shows the failures. Call it as the test's only statement: the test's own lines run
// again in the new process. The process ends as the program does once its browser engine is
// loaded (quick_exit: the engine's helpers end, a recovery archive under way lands).
template <class Checks>
void InFreshProcess(Checks checks) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            checks();
            PrintFailures();
            std::quick_exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace kelvo::test
