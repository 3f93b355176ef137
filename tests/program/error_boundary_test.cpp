// A handler that throws, delivered by each of the window system's paths, is reported as an
// unhandled run-time error; the editor stays up with its working area, and the next event works.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "forms/wiring.h"
#include "platform/core/events.h"
#include "platform/core/menu.h"
#include "shared/state.h"
#include "support/editor_fixture.h"

namespace kelvo::test {
namespace {

class ErrorBoundary : public EditorFixture {
protected:
    // What a user sees afterwards: one report, the editor and its files as they were, and a
    // handler of the shell that still runs.
    void expectReportedAndAlive(const std::string& prompt) {
        ASSERT_EQ(ui().msgBoxes.size(), 1u);
        EXPECT_EQ(ui().msgBoxes[0].prompt, prompt);
        EXPECT_EQ(ui().msgBoxes[0].title, "Kelvo");
        EXPECT_TRUE(Forms().Form1.Loaded());
        EXPECT_FALSE(ui().ended.has_value());
        EXPECT_EQ(readFile("RTFs/1.rtf"), "{\\rtf1 page text}");
        EXPECT_TRUE(exists("snapshots/0"));
        form().PNG_Click();
        EXPECT_EQ(readFile("bmp_save_options.txt").substr(0, 24), "#FALSE#\r\n#FALSE#\r\n#TRUE#");
    }
    void SetUp() override {
        EditorFixture::SetUp();
        writeFile("RTFs/1.rtf", "{\\rtf1 page text}");
    }
};

TEST_F(ErrorBoundary, MousePress) {
    Form1& f = form();
    f.PictureGrid.MouseDown = platform::Guarded<int, int, float, float>(
        [](int, int, float, float) { throw std::out_of_range("index 12"); });
    QWidget* w = f.PictureGrid.widget();
    ASSERT_NE(w, nullptr);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    expectReportedAndAlive("Run-time error '9':\r\n\r\nSubscript out of range");
}

TEST_F(ErrorBoundary, KeyThroughTheFormsKeyPreview) {
    Form1& f = form();
    f.KeyDown =
        platform::Guarded<int&, int&>([](int&, int&) { throw platform::RuntimeError(53, "File not found"); });
    QWidget* w = f.PictureGrid.widget();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(w, &key);
    expectReportedAndAlive("Run-time error '53':\r\n\r\nFile not found");
}

TEST_F(ErrorBoundary, MenuItem) {
    Form1& f = form();
    f.About.Click = platform::Guarded<>([] { throw std::bad_alloc(); });
    ASSERT_NE(f.About.action(), nullptr);
    f.About.action()->trigger();
    expectReportedAndAlive("Run-time error '7':\r\n\r\nOut of memory");
}

TEST_F(ErrorBoundary, TimerOutsideAnyConnectedHandler) {
    // Nothing wraps this one where it is connected: the application's own net catches it.
    QTimer::singleShot(0, [] { throw std::runtime_error("the decoder gave up"); });
    for (int i = 0; i < 20 && ui().msgBoxes.empty(); ++i) platform::DoEventsNoWait();
    expectReportedAndAlive("Run-time error '51':\r\n\r\nthe decoder gave up");
}

TEST_F(ErrorBoundary, HandlerCalledFromCodePassesItsErrorToItsCaller) {
    // As the runtime did: only the outermost handler reports, once.
    Form1& f = form();
    f.Save.Click = platform::Guarded<>([] { throw std::invalid_argument("bad"); });
    EXPECT_TRUE(forms::Raise(f.Save.Click));
    expectReportedAndAlive("Run-time error '5':\r\n\r\nInvalid procedure call or argument");
}

// The process's address space in bytes, as the kernel counts it against RLIMIT_AS.
rlim_t AddressSpaceInUse() {
    std::ifstream status("/proc/self/status");
    std::string key;
    rlim_t kb = 0;
    while (status >> key)
        if (key == "VmSize:" && status >> kb) break;
    return kb * 1024;
}

// Every allocation of each size taken until none is left; what is held, to give back.
std::vector<void*> ExhaustMemory() {
    std::vector<void*> held;
    held.reserve(std::size_t(1) << 21);
    for (std::size_t size : {std::size_t(1) << 16, std::size_t(4096), std::size_t(256), std::size_t(16)})
        while (held.size() < held.capacity())
            if (void* p = std::malloc(size))
                held.push_back(p);
            else
                break;
    return held;
}

// In a child process: a handler fails for want of memory while the rest of the process holds
// the last of it; exits 0 when the report was shown. The child made its own working area, which
// its quick exit would leave behind.
[[noreturn]] void ReportWithNoMemoryLeft(platform::ScriptedInteraction& ui, const std::string& area) {
    const rlimit limit{AddressSpaceInUse() + (rlim_t(64) << 20), RLIM_INFINITY};
    setrlimit(RLIMIT_AS, &limit);
    std::vector<void*> held = ExhaustMemory();
    platform::RunHandler([] { std::vector<char> more(std::size_t(16) << 20, 'x'); });
    for (void* p : held) std::free(p);
    const bool shown =
        ui.msgBoxes.size() == 1 && ui.msgBoxes[0].prompt == "Run-time error '7':\r\n\r\nOut of memory";
    std::error_code ec;
    std::filesystem::remove_all(area, ec);
    std::_Exit(shown ? 0 : 3);
}

TEST_F(ErrorBoundary, OutOfMemoryIsReportedWithNoMemoryLeft) {
    // A load of thousands of elements took the memory: the report still comes, and the
    // editor goes on.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ReportWithNoMemoryLeft(ui(), workDir()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace kelvo::test
