// The tests' main: the cases run, then the process ends without destroying static objects, as
// the program ends once it has loaded the browser engine (EndProcess): the engine's threads run
// until the process is gone and would meet those objects half destroyed. The quick exit's
// handlers run, the end of the engine's helpers among them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#ifdef KELVO_SANITIZE
#include <sanitizer/lsan_interface.h>
#endif

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const int failed = RUN_ALL_TESTS();
    std::fflush(nullptr);
#ifdef KELVO_SANITIZE
    // The quick exit skips the leak check the sanitizer build runs at the end: it runs here, and
    // a leak fails the run.
    __lsan_do_leak_check();
#endif
    std::quick_exit(failed);
}
