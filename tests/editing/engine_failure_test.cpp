// Texts loaded while the browser engine cannot draw (its page process ends at once, or never
// answers), or committed while its processes are held stopped. The failure is waited for once per
// gesture of the user's; every text keeps its content and is shown plainly, in a frame, and the
// user is told once what that frame means. Each case runs in a process of its own (the engine
// starts once per process), with the engine's switches set before it starts.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "editing/editing.h"
#include "platform/engine/webbrowser.h"
#include "platform/pictures/picture.h"
#include "reader/fixtures.h"
#include "shared/state.h"
#include "support/editor_fixture.h"
#include "support/process_table.h"
#include "support/temp_dir.h"
#include "support/user_input.h"

namespace kelvo {
namespace {

constexpr int Texts = 3;
const char* const Told =
    "The browser engine could not draw a text box, so its text is shown plainly, in a grey frame. The text "
    "is kept and saved with the page; the box is drawn again the next time it is committed.";

// The grey of the frame a text drawn plainly has around its page, at its top-left corner.
constexpr std::int64_t PlainFrame = 0x606060;

// A text's face as its last drawing left it (RTFs/<n>.bmp): whether the frame of a plain drawing
// is there, and whether its letters are.
struct Drawn {
    bool framed = false, lettered = false;
};
Drawn DrawnFace(const std::string& bmp) {
    Drawn d;
    const std::optional<platform::Picture> p = platform::LoadPicture(bmp);
    if (!p || p->empty()) return d;
    d.framed = p->pixelBGR(0, 0) == PlainFrame;
    for (int y = 1; y + 1 < p->heightPx() && !d.lettered; ++y)
        for (int x = 1; x + 1 < p->widthPx() && !d.lettered; ++x) d.lettered = (p->pixelBGR(x, y) & 0xFF) < 0x40;
    return d;
}

std::string Rtf(const std::string& words) {
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard\\fs28 " + words + "\\par}";
}

struct BrokenEngine {
    const char* what;
    const char* pageProcess;  // the program the engine's page processes are started through
};

const BrokenEngine kBroken[] = {
    {"page process that ends at once", "#!/bin/sh\nexit 1\n"},
    // Held past the first drawing's wait, with nothing of the test's output.
    {"page process that never answers", "#!/bin/sh\nexec sleep 15 </dev/null >/dev/null 2>&1\n"},
};

class FacesWithoutEngine : public test::EditorFixture, public ::testing::WithParamInterface<BrokenEngine> {};

TEST_P(FacesWithoutEngine, TheLoadKeepsEveryTextAndSaysSoOnce) {
    test::TempDir dir;
    const std::string prefix = dir / "page_process";
    std::ofstream(prefix) << GetParam().pageProcess;
    ASSERT_EQ(chmod(prefix.c_str(), 0755), 0);
    const char* flags = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS");
    setenv("QTWEBENGINE_CHROMIUM_FLAGS",
           ((flags ? std::string(flags) + " " : "") + "--renderer-cmd-prefix=" + prefix).c_str(), 1);

    std::vector<std::string> blocks;
    for (int i = 1; i <= Texts; ++i)
        for (const std::string& line : test::TextBlock(i,
                                                       {"{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}",
                                                        "\\pard text " + std::to_string(i) + "\\par", "}"},
                                                       10, 10 + 60 * i, 160, 40))
            blocks.push_back(line);
    const std::string page = dir / "page.htm";
    std::ofstream(page, std::ios::binary) << test::Page(test::BodyLine(""), blocks);
    loadPage(page, dir.path());

    ASSERT_EQ(S().TextCount, Texts);
    for (int i = 1; i <= Texts; ++i) {
        ASSERT_TRUE(form().RTB.exists(i)) << i;
        EXPECT_TRUE(form().RTB(i).Visible()) << i;
        const Drawn face = DrawnFace(path("RTFs/" + std::to_string(i) + ".bmp"));
        EXPECT_TRUE(face.framed && face.lettered) << i << " is not shown plainly";
        EXPECT_EQ(form().RTBReal(i).Text(), "text " + std::to_string(i)) << i;
        EXPECT_NE(readFile("RTFs/" + std::to_string(i) + ".rtf").find("text " + std::to_string(i)),
                  std::string::npos)
            << i;
    }
    ASSERT_EQ(ui().msgBoxes.size(), 1u);
    EXPECT_EQ(ui().msgBoxes[0].prompt, Told);
    EXPECT_EQ(ui().msgBoxes[0].buttons, platform::vbOKOnly | platform::vbExclamation);

    // A later commit of the same gesture waits on nothing and tells nothing again.
    form().RTB_DblClick(1);
    form().RTBReal(1).setText("changed");
    form().RTBReal_DblClick(1);
    EXPECT_EQ(ui().msgBoxes.size(), 1u);
    EXPECT_NE(readFile("RTFs/1.rtf").find("changed"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Engine, FacesWithoutEngine, ::testing::ValuesIn(kBroken), [](const auto& info) {
    std::string name;
    for (const char* c = info.param.what; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    return name;
});

// The program a process runs.
std::filesystem::path ProgramOf(pid_t pid) {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
}

// Keeps every program under this one stopped while it lives, those started meanwhile too (the page
// drawer and its engine's processes, as a machine that holds them back through a commit), and
// lets them go on at its end. A copy of this process on its way to start a program is let be:
// this one waits for it.
class EngineHeld {
public:
    EngineHeld()
        : thread_([this] {
              const std::filesystem::path self = ProgramOf(::getpid());
              while (!end_) {
                  std::map<pid_t, pid_t> parents;
                  const std::vector<test::ProcessEntry> table = test::ProcessTable();
                  for (const test::ProcessEntry& e : table) parents[e.pid] = e.parent;
                  for (const test::ProcessEntry& e : table) {
                      if (e.state == 'T' || e.state == 'Z' || e.state == 'X' || ProgramOf(e.pid) == self)
                          continue;
                      for (pid_t up = e.parent; up > 1 && parents.count(up); up = parents[up])
                          if (up == ::getpid()) {
                              ::kill(e.pid, SIGSTOP);
                              held_.push_back(e.pid);
                              break;
                          }
                  }
                  if (!held_.empty()) holding_ = true;
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
              }
          }) {
        // On a busy machine the sweep may come late: the hold starts only once a process is held, or
        // the commit that follows would meet an engine that answers.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!holding_ && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~EngineHeld() {
        end_ = true;
        thread_.join();
        for (const pid_t pid : held_) ::kill(pid, SIGCONT);
    }

private:
    std::atomic<bool> end_{false};
    std::atomic<bool> holding_{false};
    std::vector<pid_t> held_;
    std::thread thread_;
};

class EngineStall : public test::EditorFixture {
protected:
    // Text element i drawn and opened, holding `words`.
    void openText(int i, float top, const std::string& words) {
        addText(i, 600, top, 4500, 900);
        form().RTB_DblClick(i);
        form().RTBReal(i).setTextRTF(Rtf(words));
    }
    Drawn face(int i) { return DrawnFace(path("RTFs/" + std::to_string(i) + ".bmp")); }
};

// The engine's processes held stopped through a text's commit, and let go after: the text is
// shown plainly and opens for editing as any text; its next commit draws it with the engine.
TEST_F(EngineStall, ATextCommittedWhileTheEngineIsHeldIsShownPlainlyThenDrawnAtItsNextCommit) {
    test::ShowForInput(form());
    openText(1, 600, "drawn words");
    form().RTBReal_DblClick(1);
    ASSERT_TRUE(face(1).lettered && !face(1).framed) << "the engine did not draw before the stall";

    openText(2, 1800, "held words");
    {
        const EngineHeld held;
        test::DoubleClick(form().RTBReal(2));  // its commit
    }
    ASSERT_EQ(form().Text_Element_State(2), Form1::TextElementState::Shown);
    EXPECT_TRUE(face(2).framed && face(2).lettered) << "not shown plainly";
    ASSERT_EQ(ui().msgBoxes.size(), 1u);
    EXPECT_EQ(ui().msgBoxes[0].prompt, Told);

    test::DoubleClickDrawn(form().RTB(2));
    ASSERT_EQ(form().Text_Element_State(2), Form1::TextElementState::Editing) << "not opened";
    test::DoubleClick(form().RTBReal(2));  // its next commit
    EXPECT_TRUE(face(2).lettered && !face(2).framed) << "not drawn by the engine";
    EXPECT_FALSE(platform::BrowserEngineFailed());
    EXPECT_EQ(ui().msgBoxes.size(), 1u);
}

// An installation without the page drawer's program and the engine's module: the engine cannot be
// had in this run at all, and no commit will draw the text with it. The user is told so, once, and
// not that the next commit draws it; every text is kept and shown plainly.
TEST_F(EngineStall, WithoutAnEngineInThisRunTheUserIsToldSo) {
    test::TempDir nothing;
    platform::FindBrowserEngineIn(nothing.path());
    openText(1, 600, "plain words");
    form().RTBReal_DblClick(1);
    openText(2, 1800, "more words");
    form().RTBReal_DblClick(2);

    EXPECT_TRUE(platform::BrowserEngineUnavailable());
    EXPECT_TRUE(platform::BrowserEngineFailed());
    for (int i : {1, 2}) EXPECT_TRUE(face(i).framed && face(i).lettered) << i << " is not shown plainly";
    ASSERT_EQ(ui().msgBoxes.size(), 1u);
    EXPECT_EQ(
        ui().msgBoxes[0].prompt,
        "The browser engine cannot be loaded in this run of the editor, so text boxes are shown plainly, "
        "in a grey frame, until the editor is started again with its browser engine in place. The text is "
        "kept and saved with the page.");
    EXPECT_NE(readFile("RTFs/2.rtf").find("more words"), std::string::npos);
}

}  // namespace
}  // namespace kelvo
