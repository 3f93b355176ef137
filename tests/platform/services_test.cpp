// Message boxes, dialogs, outside programs and the clipboard.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/core/clipboard.h"
#include "platform/core/form.h"
#include "platform/core/interaction.h"
#include "platform/core/menu.h"
#include "platform/spawn.h"
#include "support/temp_dir.h"

using namespace kelvo::platform;

TEST(PlatformMessageBoxes, ScriptedBoxRecordsTheCallAndReturnsTheScriptedAnswer) {
    // The scripted interaction stands in for real dialogs while s lives. Scripted answers are used
    // in order, and a box with none left answers its default button.
    ScopedScriptedInteraction s;
    s->msgBoxAnswers = {vbNo};
    EXPECT_EQ(MsgBox("Save webpage before exit?", vbYesNoCancel), vbNo);
    // Without a script a box answers its default button.
    EXPECT_EQ(MsgBox("Confirm delete?", vbOKCancel + vbDefaultButton2, "Delete"), vbCancel);
    EXPECT_EQ(MsgBox("Unable to create the file.", vbCritical, "ISOpenFileDest Failed"), vbOK);
    ASSERT_EQ(s->msgBoxes.size(), 3u);
    EXPECT_EQ(s->msgBoxes[0].prompt, "Save webpage before exit?");
    EXPECT_EQ(s->msgBoxes[0].buttons, vbYesNoCancel);
    EXPECT_EQ(s->msgBoxes[0].title, "Kelvo");  // the program's title by default
    EXPECT_EQ(s->msgBoxes[1].title, "Delete");
    EXPECT_EQ(s->msgBoxes[2].buttons & 0x70, vbCritical);
    EXPECT_EQ(s->msgBoxes[2].title, "ISOpenFileDest Failed");
}

// The default is the first button unless vbDefaultButtonN picks another. vbDefaultButton3 on
// Yes/No/Cancel gives Cancel. An icon flag such as vbExclamation does not change the answer.
TEST(PlatformMessageBoxes, DefaultAnswers) {
    struct Case {
        int buttons, answer;
    };
    const Case cases[] = {{vbOKOnly, vbOK},
                          {vbYesNoCancel, vbYes},
                          {vbYesNoCancel + vbDefaultButton3, vbCancel},
                          {vbYesNo + vbDefaultButton2, vbNo},
                          {vbRetryCancel + vbExclamation, vbRetry}};
    for (const Case& c : cases) EXPECT_EQ(DefaultAnswer(c.buttons), c.answer) << c.buttons;
}

TEST(PlatformCommonDialogs, ConfirmFillsTheDialogAndCancelChangesNothing) {
    ScopedScriptedInteraction s;
    CommonDialog CommonDialog1;
    CommonDialog1.CancelError = true;
    CommonDialog1.InitDir = "/tmp/pics";
    CommonDialog1.Filter = "Pictures (*.jpg;*.gif)|*.jpg;*.gif|All files (*.*)|*.*";
    CommonDialog1.Color = RGB(1, 2, 3);
    // Answers are used in order: the first confirms Open with a path, the second cancels Color,
    // and none are left for ShowSave.
    s->dialogAnswers.push_back({true, "/tmp/pics/a b.jpg"});
    s->dialogAnswers.push_back({false});
    ASSERT_TRUE(CommonDialog1.ShowOpen());
    EXPECT_FALSE(CommonDialog1.Cancelled);
    EXPECT_EQ(CommonDialog1.FileName, "/tmp/pics/a b.jpg");
    // FileTitle is the part of FileName after the last '/', spaces included.
    EXPECT_EQ(CommonDialog1.FileTitle, "a b.jpg");
    EXPECT_FALSE(CommonDialog1.ShowColor());
    EXPECT_TRUE(CommonDialog1.Cancelled);
    // A cancelled color dialog leaves Color as it was set before.
    EXPECT_EQ(CommonDialog1.Color, RGB(1, 2, 3));
    EXPECT_FALSE(CommonDialog1.ShowSave());  // nothing scripted: cancelled
    // All three dialogs are recorded, the unscripted one too, together with the inputs they were
    // shown.
    ASSERT_EQ(s->dialogs.size(), 3u);
    EXPECT_EQ(s->dialogs[0].kind, DialogKind::Open);
    EXPECT_EQ(s->dialogs[0].in.InitDir, "/tmp/pics");
    EXPECT_EQ(s->dialogs[0].in.Filter, CommonDialog1.Filter);
}

TEST(PlatformCommonDialogs, FilterInThePipeFormat) {
    // The string alternates description and patterns, separated by '|'. Patterns are split on ';'
    // with spaces trimmed, so "*.jpg; *.gif" gives two. An empty filter gives no entries.
    auto f = ParseFilter("Pictures (*.jpg;*.gif)|*.jpg; *.gif|Webpage|*.htm");
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].description, "Pictures (*.jpg;*.gif)");
    EXPECT_EQ(f[0].patterns, (std::vector<std::string>{"*.jpg", "*.gif"}));
    EXPECT_EQ(f[1].patterns, (std::vector<std::string>{"*.htm"}));
    EXPECT_TRUE(ParseFilter("").empty());
}

TEST(PlatformOutsidePrograms, ShellOpenEndAndBeepAreRecorded) {
    ScopedScriptedInteraction s;
    EXPECT_TRUE(Shell("/opt/kelvo/_zentrow_corvantis", {"--restart"}, vbMinimizedFocus));
    // With shellSucceeds false, Shell returns false but the call is still recorded, which is why
    // shells holds two entries.
    s->shellSucceeds = false;
    EXPECT_FALSE(Shell("hh", {"/x/help/kelvo_help.chm"}, vbNormalFocus));
    EXPECT_TRUE(bool(OpenDocument("www.example.com")));
    Beep();
    End(0);
    ASSERT_EQ(s->shells.size(), 2u);
    EXPECT_EQ(s->shells[0].program, "/opt/kelvo/_zentrow_corvantis");
    EXPECT_EQ(s->shells[0].args, (std::vector<std::string>{"--restart"}));
    EXPECT_EQ(s->shells[0].windowStyle, vbMinimizedFocus);
    EXPECT_EQ(s->opened, (std::vector<std::string>{"www.example.com"}));
    EXPECT_EQ(s->beeps, 1);
    EXPECT_EQ(s->ended, 0);
}

namespace {

// What a started program wrote to `path`: its words, "|"-separated, then its process id and a
// full stop.
std::string ReadWhenWritten(const std::string& path) {
    // Polls up to 500 times, 10 ms apart. The final '.' shows the program finished writing, since
    // a partly written file can be seen earlier. After the last try it returns "".
    for (int i = 0; i < 500; ++i) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        if (text.str().ends_with('.')) return text.str();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "";
}

// Starts a program through `start` while this process holds a channel children inherit (as the
// browser engine's channels to its helpers are); the program writes what ReadWhenWritten reads
// and sleeps. Returns its words, once it is known whether it left the channel alone: true when
// the other end saw the channel close as soon as this process closed its end.
struct Started {
    std::string words;
    bool channelClosed = false;
};
template <class Start>
Started StartHoldingAChannel(const std::string& out, Start start) {
    int channel[2];
    if (pipe(channel) != 0 || !start()) return {};
    const std::string written = ReadWhenWritten(out);
    const auto bar = written.rfind('|');
    if (bar == std::string::npos) return {};
    close(channel[1]);
    pollfd hangUp{channel[0], POLLIN, 0};
    const bool closed = poll(&hangUp, 1, 3000) == 1 && (hangUp.revents & POLLHUP);
    // The process id follows the last '|', and atoi stops at the '.'.
    kill(pid_t(std::atoi(written.c_str() + bar + 1)), SIGKILL);
    close(channel[0]);
    return {written.substr(0, bar), closed};
}

}  // namespace

// The relaunch of the editor and the desktop's opener go through these: a program they start
// must hold none of the editor's descriptors, or the browser engine's helpers, which end when
// their channels to the editor close, would live on as long as that program.
TEST(PlatformOutsidePrograms, TheRealShellStartsAProgramWithItsArgumentsAndNoneOfOurDescriptors) {
    kelvo::test::TempDir dir;
    const std::unique_ptr<Interaction> real = MakeQtInteraction();
    const std::string out = dir / "out.txt";
    // Setting this variable before Shell shows that the started program gets this process's
    // environment. It is unset again right after, so no later test sees it.
    setenv("KELVO_SHELL_TEST", "passed on", 1);
    const Started started = StartHoldingAChannel(out, [&] {
        // $0 is the output path and $1 is "an argument". exec keeps the same process id, so the id
        // written is the sleeping program's, and that is the one killed.
        return real->Shell(
            "/bin/sh",
            {"-c", "printf '%s|%s|%s.' \"$1\" \"$KELVO_SHELL_TEST\" $$ > \"$0\"; exec sleep 20", out,
             "an argument"},
            vbMinimizedFocus);
    });
    unsetenv("KELVO_SHELL_TEST");
    EXPECT_EQ(started.words, "an argument|passed on");
    EXPECT_TRUE(started.channelClosed);

    // Both a path that does not exist and a file that is not executable make Shell return false.
    EXPECT_FALSE(real->Shell(dir / "missing", {}, vbNormalFocus));
    std::ofstream(dir / "plain.txt") << "not a program";
    EXPECT_FALSE(real->Shell(dir / "plain.txt", {}, vbNormalFocus));
}

TEST(PlatformOutsidePrograms, TheRealOpenerGetsTheAddressAndNoneOfOurDescriptors) {
    kelvo::test::TempDir dir;
    const std::unique_ptr<Interaction> real = MakeQtInteraction();
    const std::string out = dir / "out.txt";
    std::ofstream(dir / "xdg-open") << "#!/bin/sh\nprintf '%s|%s.' \"$1\" $$ > '" << out
                                    << "'\nexec sleep 20\n";
    // owner_all includes the execute bit, which the PATH lookup needs.
    std::filesystem::permissions(dir / "xdg-open", std::filesystem::perms::owner_all);
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (dir.path() + ":" + path).c_str(), 1);
    const Started started =
        StartHoldingAChannel(out, [&] { return bool(real->OpenDocument("/x/help/kelvo help.html")); });
    setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(started.words, "file:///x/help/kelvo%20help.html");
    EXPECT_TRUE(started.channelClosed);
}

namespace {
// An xdg-open of the test's own, first on the PATH while it lives: a shell script body.
class ScriptedOpener {
public:
    // dir_ is built before path_, and the destructor restores PATH before dir_ is removed, because
    // members are destroyed after the body runs.
    explicit ScriptedOpener(const std::string& body) {
        std::ofstream(dir_ / "xdg-open") << "#!/bin/sh\n" << body << "\n";
        std::filesystem::permissions(dir_ / "xdg-open", std::filesystem::perms::owner_all);
        path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", (dir_.path() + ":" + path_).c_str(), 1);
    }
    ~ScriptedOpener() { setenv("PATH", path_.c_str(), 1); }

private:
    kelvo::test::TempDir dir_;
    std::string path_;
};
}  // namespace

// No browser, or one that refuses to start: the opener says so in its exit status, and the
// document is not opened. One that ends well, or still runs at the bound, has opened it.
TEST(PlatformOutsidePrograms, TheRealOpenerThatFailsIsReportedWithItsReason) {
    const std::unique_ptr<Interaction> real = MakeQtInteraction();
    struct Case {
        const char* script;
        bool opened;
        const char* reason;
    };
    // The reason differs by exit status: 3 and 4 give different messages, a signal is named, and
    // exit 0 counts as opened with an empty reason. The status 4 that comes after one second is
    // still reported.
    const Case cases[] = {
        {"exit 3", false, "No program on this desktop opens it (xdg-open ended with status 3)."},
        {"sleep 1; exit 4", false, "The program that opens it failed (xdg-open ended with status 4)."},
        {"kill -9 $$", false, "The desktop's opener xdg-open was ended by signal 9."},
        {"exit 0", true, ""},
    };
    for (const Case& c : cases) {
        // The opener is scoped to one iteration, so each case has its own script and PATH is
        // restored between cases.
        ScriptedOpener opener(c.script);
        const OpenOutcome outcome = real->OpenDocument("/x/help/kelvo_help.html");
        EXPECT_EQ(bool(outcome), c.opened) << c.script;
        EXPECT_EQ(outcome.reason, c.reason) << c.script;
    }
}

TEST(PlatformOutsidePrograms, AWatchedProgramStillRunningAtTheBoundRunsOnAndTheWindowsKeepDrawing) {
    kelvo::test::TempDir dir;
    const std::string out = dir / "out.txt";
    int waits = 0;
    // The bound is 500 ms, and the callback runs repeatedly while StartWatched waits, so waits
    // goes above 1. A program still running at the bound counts as succeeded and is not killed.
    const WatchedStart start =
        StartWatched("/bin/sh", {"-c", "printf '|%s.' $$ > \"$0\"; exec sleep 30", out},
                     std::chrono::milliseconds(500), [&] { ++waits; });
    const std::string written = ReadWhenWritten(out);
    ASSERT_FALSE(written.empty());
    // The text starts with '|', so the process id begins at offset 1.
    const pid_t program = pid_t(std::atoi(written.c_str() + 1));
    EXPECT_EQ(start.outcome, WatchedStart::Outcome::StillRunning);
    EXPECT_TRUE(start.succeeded());
    EXPECT_GT(waits, 1);
    // kill with signal 0 only tests that the process exists.
    EXPECT_EQ(kill(program, 0), 0) << "the program runs on";
    kill(program, SIGKILL);

    const WatchedStart missing = StartWatched(dir / "missing", {}, std::chrono::milliseconds(500), {});
    EXPECT_EQ(missing.outcome, WatchedStart::Outcome::NotStarted);
    // A program that cannot start reports NotStarted with the errno of the failure.
    EXPECT_EQ(missing.error, ENOENT);
    EXPECT_FALSE(missing.succeeded());
}

// A program started in a group of its own (the page drawer) gets the descriptor it is to keep as
// its descriptor 3 and no other of ours, nothing to read, the environment it is given, and leads
// its group.
TEST(PlatformOutsidePrograms, AProgramStartedInAGroupKeepsOneDescriptorAndLeadsItsGroup) {
    int ends[2], inherited[2];
    // ends is created close-on-exec, and ends[1] is handed over on purpose as descriptor 3. The
    // plain pipe would show up in the child's descriptor list if StartInGroup let it through.
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    ASSERT_EQ(pipe(inherited), 0);  // a descriptor children would inherit
    // The script sends its output to descriptor 3. It prints the variable it was given, where
    // descriptor 0 points, its open descriptors, field 5 of /proc stat (its process group) and its
    // own id.
    const pid_t pid = StartInGroup("/bin/sh",
                                   {"-c",
                                    "exec >&3; echo \"$KELVO_X\"; readlink /proc/$$/fd/0; ls /proc/$$/fd; "
                                    "cut -d' ' -f5 /proc/$$/stat; echo $$"},
                                   {std::vector<std::string>{"KELVO_X=given"}, ends[1]});
    // This process must close its copy of ends[1], or the read loop would never see end of file
    // after the child exits.
    close(ends[1]);
    close(inherited[0]);
    close(inherited[1]);
    ASSERT_GT(pid, 0);
    std::string said;
    char chunk[256];
    for (ssize_t n; (n = read(ends[0], chunk, sizeof chunk)) > 0;) said.append(chunk, std::size_t(n));
    close(ends[0]);
    int status = -1;
    // waitpid succeeds only for this process's own child. A status of 0 means it ended normally
    // with code 0.
    EXPECT_EQ(waitpid(pid, &status, 0), pid) << "a child of this process";
    EXPECT_EQ(status, 0);
    const std::string id = std::to_string(pid);
    EXPECT_EQ(said, "given\n/dev/null\n0\n1\n2\n3\n" + id + "\n" + id + "\n");

    // A start that fails returns 0.
    EXPECT_EQ(StartInGroup("/nonexistent/program", {}), 0);
}

TEST(PlatformScreenObject, PointerAndFonts) {
    ScopedScriptedInteraction s;
    s->fonts = {"Arial", "Verdana"};
    Screen::setMousePointer(11);
    EXPECT_EQ(Screen::MousePointer(), 11);
    Screen::setMousePointer(0);
    // Each pointer that is set is recorded in order.
    EXPECT_EQ(s->screenPointers, (std::vector<int>{11, 0}));
    EXPECT_EQ(Screen::FontCount(), 2);
    // Fonts is indexed from 0, so index 1 is the second name. An index past the end gives "".
    EXPECT_EQ(Screen::Fonts(1), "Verdana");
    EXPECT_EQ(Screen::Fonts(2), "");
}

TEST(PlatformPopupMenus, ScriptedChoiceRunsTheItemsClick) {
    ScopedScriptedInteraction s;
    Form f;
    Menu Options(&f, "Options");
    Menu Snap(&Options, "Snap to Grid");
    Menu Confirm(&Options, "Confirm Deletes");
    int confirms = 0, opened = 0;
    Confirm.Click = [&] { ++confirms; };
    Options.Click = [&] { ++opened; };
    // The scripted choices are used one per popup, and "" chooses nothing. Options.Click runs on
    // each popup, so opened reaches 2 while Confirm runs once.
    s->popupChoices = {"Confirm Deletes", ""};
    f.PopupMenu(Options, 2, 150.0f, 300.0f);
    f.PopupMenu(Options, 2, 150.0f, 300.0f);
    EXPECT_EQ(confirms, 1);
    EXPECT_EQ(opened, 2);
    ASSERT_EQ(s->popups.size(), 2u);
    EXPECT_EQ(s->popups[0].menuCaption, "Options");
    EXPECT_EQ(s->popups[0].chosen, "Confirm Deletes");
    // The popup position 150, 300 is recorded in pixels as 10, 20, which is 15 units to a pixel.
    EXPECT_EQ(s->popups[0].xPx, 10);
    EXPECT_EQ(s->popups[0].yPx, 20);
    EXPECT_EQ(s->popups[1].chosen, "");
}

TEST(PlatformClipboardTest, TextRtfAndPictureSitSideBySide) {
    Clipboard::Clear();
    EXPECT_FALSE(Clipboard::GetFormat(vbCFText));
    EXPECT_EQ(Clipboard::GetText(), "");
    const std::string rtf =
        "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}\r\n\\pard caf\\'e9\\par\r\n}";
    Clipboard::SetText("line 1\r\ncaf\xe9 \x80", vbCFText);
    Clipboard::SetText(rtf, vbCFRTF);
    // Text comes back byte for byte, CR LF and bytes above 0x7F included.
    EXPECT_EQ(Clipboard::GetText(vbCFText), "line 1\r\ncaf\xe9 \x80");
    EXPECT_EQ(Clipboard::GetText(vbCFRTF), rtf);
    EXPECT_TRUE(Clipboard::GetFormat(vbCFRTF));
    EXPECT_FALSE(Clipboard::GetFormat(vbCFBitmap));

    const uint32_t px[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF123456, 0xFF000000};
    // The pixels are in rows: pixel (1, 1) is index 1 * 3 + 1 = 4, which is 0xFF123456, read as
    // RGB(0x12, 0x34, 0x56).
    Clipboard::SetData(Picture::FromArgb(3, 2, px));
    Picture got = Clipboard::GetData();
    ASSERT_EQ(got.widthPx(), 3);
    ASSERT_EQ(got.heightPx(), 2);
    EXPECT_EQ(got.pixelBGR(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(got.pixelBGR(1, 1), RGB(0x12, 0x34, 0x56));
    EXPECT_EQ(Clipboard::GetText(vbCFRTF), rtf);  // still there

    // Clear drops every format at once: text, RTF and the picture.
    Clipboard::Clear();
    EXPECT_TRUE(Clipboard::GetData().empty());
    EXPECT_FALSE(Clipboard::GetFormat(vbCFRTF));
}
