// The sanitizer build's leak check (built there only) sees a leak of ours that the browser engine's
// frames lie under (a slot of ours the engine calls when a page has loaded), and still passes over
// the engine's own allocations (cmake/leak_suppressions.txt).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QWebEngineView>

#include <chrono>
#include <cstdlib>

#include <sanitizer/lsan_interface.h>

namespace {

char* volatile kept = nullptr;

// Allocates and forgets: the leak the check must see.
__attribute__((noinline)) void ForgetAnAllocationOfOurs() {
    kept = new char[48];
    kept = nullptr;
}

// Loads a page in a view of the engine; the slot of ours that hears the load end leaks when told
// to. Ends the process with the leak check's verdict: 1 when it reported a leak.
[[noreturn]] void LoadAPageAndCheckForLeaks(bool leak) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    int argc = 1;
    char name[] = "leak_check_test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    bool loaded = false;
    {
        QWebEngineView view;
        QObject::connect(&view, &QWebEngineView::loadFinished, &view, [&](bool) {
            if (leak) ForgetAnAllocationOfOurs();
            loaded = true;
        });
        view.setHtml(QStringLiteral("<p>A page</p>"));
        const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (!loaded && std::chrono::steady_clock::now() < until)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    if (!loaded) std::quick_exit(2);
    std::quick_exit(__lsan_do_recoverable_leak_check() ? 1 : 0);
}

TEST(LeakCheck, SeesOurLeakUnderTheEnginesFramesAndNotTheEnginesOwn) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(LoadAPageAndCheckForLeaks(false), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(LoadAPageAndCheckForLeaks(true), ::testing::ExitedWithCode(1),
                "detected memory leaks(.|\n)*ForgetAnAllocationOfOurs");
}

}  // namespace
