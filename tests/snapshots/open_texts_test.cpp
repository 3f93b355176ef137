// Texts left open for editing while other steps are taken (the browser engine stood in for):
// every step, the recovery page and archive, undo and redo and the next start's recovery load
// keep each text on the page, open or not, with what it last committed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "canvas/procedures.h"
#include "editing/editing_fixture.h"
#include "forms/forms.h"
#include "output/mht_export.h"
#include "shared/app_path.h"
#include "shared/file_ops.h"
#include "shared/state.h"
#include "shared/vbstring.h"
#include "snapshots/snapshots.h"
#include "support/temp_dir.h"

namespace kelvo {
namespace {

using test::EditingFixture;

std::string Rtf(const std::string& words) {
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Arial;}}\\pard " + words + "\\par}";
}

bool Holds(const std::string& haystack, const std::string& needle) {
    return haystack.find(needle) != std::string::npos;
}

class OpenTexts : public EditingFixture {
protected:
    // Steps 1 and 2: texts 1 ("Alpha") and 2 ("Beta") committed. Then both opened and typed
    // into, text 1 first, so that text 1 is open while text 2 is committed or a command runs.
    void twoTextsOpen() {
        Form1& f = form();
        openText(1, 600, 600, 3000, 900, Rtf("Alpha"));
        f.RTBReal_DblClick(1);
        openText(2, 600, 2400, 3000, 900, Rtf("Beta"));
        f.RTBReal_DblClick(2);
        ASSERT_EQ(S().UndoMax, 2);
        committedPage1 = stepFile(2, "RTFs/1.htm");
        committedRtf1 = stepFile(2, "RTFs/1.rtf");
        ASSERT_TRUE(Holds(committedPage1, "Alpha"));
        ASSERT_TRUE(Holds(committedRtf1, "Alpha"));
        for (int i : {1, 2}) {
            f.RTB_DblClick(i);
            type(i, " typed");
        }
        ASSERT_EQ(f.Text_Element_State(1), Form1::TextElementState::Editing);
        ASSERT_EQ(f.Text_Element_State(2), Form1::TextElementState::Editing);
    }
    // The user's story: text 1 left open, text 2 committed by a double-click in it (step 3).
    void secondCommittedFirstOpen() {
        ASSERT_NO_FATAL_FAILURE(twoTextsOpen());
        form().RTBReal_DblClick(2);
        ASSERT_EQ(S().UndoMax, 3);
        ASSERT_EQ(form().Text_Element_State(1), Form1::TextElementState::Editing);
    }
    void type(int i, const std::string& text) {
        platform::RichTextBox& box = form().RTBReal(i);
        box.setSelStart(int(box.Text().size()));
        box.setSelText(text);
    }
    std::string stepFile(int step, const std::string& name) {
        return readFile("snapshots/" + std::to_string(step) + "/" + name);
    }
    // The indices a step's texts.txt lists.
    std::vector<int> listedTexts(int step) {
        std::vector<int> indices;
        const std::string list = stepFile(step, "texts.txt");
        for (std::size_t at = 0; at < list.size();) {
            indices.push_back(int(Val(list.substr(at))));
            const std::size_t end = list.find("\r\n", at);
            if (end == std::string::npos) break;
            at = end + 2;
        }
        return indices;
    }
    // Both texts on the canvas, each shown or open, with its own words.
    void expectBothOnCanvas() {
        Form1& f = form();
        for (int i : {1, 2}) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(f.Text_Element_Exists(i));
            ASSERT_NE(f.RTBReal.at(i), nullptr);
        }
        EXPECT_TRUE(Holds(f.RTBReal(1).Text(), "Alpha"));
        EXPECT_TRUE(Holds(f.RTBReal(2).Text(), "Beta"));
    }
    // Text 1 shows the words it committed, without the typing it never committed; text 2 its
    // commit of the typing.
    void expectCommittedWords() {
        Form1& f = form();
        EXPECT_FALSE(Holds(f.RTBReal(1).Text(), "typed")) << f.RTBReal(1).Text();
        EXPECT_TRUE(Holds(f.RTBReal(2).Text(), "Beta typed")) << f.RTBReal(2).Text();
    }

    std::string committedPage1, committedRtf1;
};

TEST_F(OpenTexts, TheStepOfACommitHoldsATextLeftOpen) {
    ASSERT_NO_FATAL_FAILURE(secondCommittedFirstOpen());

    EXPECT_EQ(stepFile(3, "texts.txt"), "1,600,600,3000,900\r\n2,600,2400,3000,900\r\n");
    // Text 1's page, face and rich text are what the user last committed; text 2's its commit.
    EXPECT_EQ(stepFile(3, "RTFs/1.htm"), committedPage1);
    EXPECT_EQ(stepFile(3, "RTFs/1.bmp"), stepFile(2, "RTFs/1.bmp"));
    EXPECT_EQ(stepFile(3, "RTFs/1.rtf"), committedRtf1);
    EXPECT_TRUE(Holds(stepFile(3, "RTFs/2.htm"), "Beta typed"));
    EXPECT_TRUE(Holds(stepFile(3, "RTFs/2.rtf"), "Beta typed"));
    // The editor's working file stays as typed.
    EXPECT_TRUE(Holds(readFile("RTFs/1.rtf"), "Alpha typed"));
    EXPECT_TRUE(Holds(form().RTBReal(1).Text(), "Alpha typed"));
    // The recovery page and archive carry no words that were never committed.
    const std::string page = readFile("_output.htm");
    EXPECT_TRUE(Holds(page, "id='text1a'")) << page;
    EXPECT_TRUE(Holds(page, "id='text2a'")) << page;
    EXPECT_TRUE(Holds(page, "Alpha")) << page;
    EXPECT_FALSE(Holds(page, "Alpha typed")) << page;
    ASSERT_TRUE(output::Finish_MHT_Archive());
    const std::string archive = readFile("_output.mht");
    EXPECT_TRUE(Holds(archive, "Beta typed"));
    EXPECT_FALSE(Holds(archive, "Alpha typed"));
}

// Three texts open: each step holds the last commit of every text, and the editors' working
// files keep the typing of those still open.
TEST_F(OpenTexts, EachStepHoldsWhatEveryOpenTextLastCommitted) {
    Form1& f = form();
    const char* const words[] = {"Alpha", "Beta", "Gamma"};
    for (int i = 1; i <= 3; ++i) {
        openText(i, 600, 600 + 1800 * (i - 1), 3000, 900, Rtf(words[i - 1]));
        f.RTBReal_DblClick(i);
    }
    ASSERT_EQ(S().UndoMax, 3);
    for (int i = 1; i <= 3; ++i) {
        f.RTB_DblClick(i);
        type(i, " typed");
    }
    struct Commit {
        int text;
        bool typedIn[3];  // whether each text's step files hold the typing
    };
    const Commit commits[] = {{2, {false, true, false}}, {3, {false, true, true}}, {1, {true, true, true}}};
    for (const Commit& c : commits) {
        f.RTBReal_DblClick(c.text);
        const int step = S().UndoMax;
        for (int i = 1; i <= 3; ++i) {
            SCOPED_TRACE("text " + std::to_string(i) + " in step " + std::to_string(step));
            const std::string name = "RTFs/" + std::to_string(i) + ".rtf";
            const std::string typed = std::string(words[i - 1]) + " typed";
            if (c.typedIn[i - 1]) {
                EXPECT_TRUE(Holds(stepFile(step, name), typed));
            } else {
                EXPECT_EQ(stepFile(step, name), stepFile(3, name));
            }
            EXPECT_EQ(Holds(stepFile(step, "RTFs/" + std::to_string(i) + ".htm"), typed), c.typedIn[i - 1]);
            EXPECT_TRUE(Holds(readFile(name), typed)) << "the working file";
        }
    }
}

// Undo while a text is open finishes the edit first (a step of its own), then lands on the step
// of text 2's commit, which holds text 1 too; Redo comes back to the finished edit.
TEST_F(OpenTexts, UndoAndRedoKeepBoth) {
    ASSERT_NO_FATAL_FAILURE(secondCommittedFirstOpen());
    Form1& f = form();

    f.Undo_Click();
    ASSERT_EQ(S().UndoMax, 4);
    EXPECT_EQ(S().UndoIndex, 3);
    expectBothOnCanvas();
    expectCommittedWords();
    EXPECT_EQ(f.Text_Element_State(1), Form1::TextElementState::Shown);

    f.Redo_Click();
    EXPECT_EQ(S().UndoIndex, 4);
    expectBothOnCanvas();
    EXPECT_TRUE(Holds(f.RTBReal(1).Text(), "Alpha typed"));
    EXPECT_TRUE(Holds(f.RTBReal(2).Text(), "Beta typed"));
}

// The next start after a kill loads the recovery archive of the last step: both texts are back.
TEST_F(OpenTexts, TheRecoveryLoadOfTheNextStartShowsBoth) {
    ASSERT_NO_FATAL_FAILURE(secondCommittedFirstOpen());
    ASSERT_TRUE(output::Finish_MHT_Archive());
    ASSERT_TRUE(exists("_output.mht"));

    // A fresh editor in the same working area, as the start after the kill finds it.
    ReleaseAllForms();
    pump();
    const std::set<std::string> left = {"_output.mht", "transparent.gif", "crosshatch16.gif", "green.bmp"};
    for (const auto& e : std::filesystem::directory_iterator(workDir()))
        if (!left.count(e.path().filename().string())) std::filesystem::remove_all(e.path());
    S().reset();
    form();
    activate();

    for (const auto& m : ui().msgBoxes) ADD_FAILURE() << m.prompt;
    expectBothOnCanvas();
    expectCommittedWords();
    const std::vector<int> both = {1, 2};
    EXPECT_EQ(listedTexts(S().UndoMax), both);
}

// A text drawn and opened but never committed has no rich text, page or face yet: its step lists
// its rectangle alone, and a rebuild from that step draws it empty.
TEST_F(OpenTexts, ATextNeverCommittedIsListedWithNothingCommitted) {
    Form1& f = form();
    addText(1, 600, 600, 3000, 900);
    f.RTB_DblClick(1);
    type(1, "Gamma");
    addPicture(1, 6000, 600, 900, 900);
    snapshots::Take_Snapshot();
    ASSERT_EQ(S().UndoMax, 1);

    EXPECT_EQ(stepFile(1, "texts.txt"), "1,600,600,3000,900\r\n");
    EXPECT_FALSE(exists("snapshots/1/RTFs/1.rtf"));
    EXPECT_FALSE(exists("snapshots/1/RTFs/1.htm"));
    EXPECT_TRUE(Holds(readFile("RTFs/1.rtf"), "Gamma")) << "the working file";
    const std::string page = readFile("_output.htm");
    EXPECT_TRUE(Holds(page, "id='text1a'")) << page;
    EXPECT_FALSE(Holds(page, "Gamma")) << page;

    f.Undo_Click();  // finishes the edit (step 2), then shows step 1 again
    ASSERT_EQ(S().UndoIndex, 1);
    ASSERT_TRUE(f.Text_Element_Exists(1));
    EXPECT_FALSE(Holds(f.RTBReal(1).Text(), "Gamma"));
    f.Redo_Click();
    ASSERT_EQ(S().UndoIndex, 2);
    EXPECT_TRUE(Holds(f.RTBReal(1).Text(), "Gamma"));
    EXPECT_TRUE(Holds(readFile("RTFs/1.htm"), "Gamma"));
}

// A change whose step could not be stored, kept for Re-Do while a text is open, is stored with
// that text's last commit too.
TEST_F(OpenTexts, AChangeKeptForRedoHoldsWhatAnOpenTextLastCommitted) {
    ASSERT_NO_FATAL_FAILURE(twoTextsOpen());
    // A file that cannot be written holds every step back.
    snapshots::Keep_Unwritten_File(workDir() + "/none/held.bin", "x", [] { return true; });
    form().RTB(2).setLeft(900);
    snapshots::Take_Snapshot();
    ASSERT_TRUE(snapshots::Change_Not_Stored());
    std::string whyNot;
    ASSERT_TRUE(snapshots::Keep_Change_For_Redo(whyNot)) << whyNot;

    ASSERT_EQ(snapshots::Store_Kept_Change(), 0);
    ASSERT_EQ(S().UndoMax, 3);
    EXPECT_EQ(stepFile(3, "texts.txt"), "1,600,600,3000,900\r\n2,900,2400,3000,900\r\n");
    for (const char* name : {"RTFs/1.rtf", "RTFs/2.rtf", "RTFs/1.htm"})
        EXPECT_EQ(stepFile(3, name), stepFile(2, name)) << name;
    EXPECT_TRUE(Holds(readFile("RTFs/1.rtf"), "Alpha typed")) << "the working file";
}

// Every road that takes steps while texts are open: each step it takes lists both texts, and
// the recovery page written from the last holds both.
struct Road {
    const char* name;
    std::function<void(Form1& f, platform::ScriptedInteraction& ui, const std::string& site)> take;
    const char* written = nullptr;  // the page it writes in the site's folder, if any
};

void PrintTo(const Road& r, std::ostream* os) { *os << r.name; }

class StepsWhileTextsOpen : public OpenTexts, public ::testing::WithParamInterface<Road> {
protected:
    test::TempDir site;
};

TEST_P(StepsWhileTextsOpen, ListBothTexts) {
    Form1& f = form();
    addPicture(1, 6000, 600, 900, 900);
    ASSERT_NO_FATAL_FAILURE(twoTextsOpen());

    GetParam().take(f, ui(), site.path());

    ASSERT_GT(S().UndoMax, 2) << "no step taken";
    for (int step = 3; step <= S().UndoMax; ++step) {
        const std::vector<int> listed = listedTexts(step);
        for (int i : {1, 2}) {
            EXPECT_NE(std::find(listed.begin(), listed.end(), i), listed.end()) << step << ", " << i;
            // The rich text and the page of a text in a step are of the same commit.
            const std::string n = std::to_string(i);
            EXPECT_EQ(Holds(stepFile(step, "RTFs/" + n + ".rtf"), " typed"),
                      Holds(stepFile(step, "RTFs/" + n + ".htm"), " typed"))
                << step << ", " << i;
        }
    }
    const std::string page = readFile("_output.htm");
    EXPECT_TRUE(Holds(page, "id='text1a'") && Holds(page, "id='text2a'")) << page;
    if (const char* written = GetParam().written) {
        const std::string saved = ReadWholeFile(site.path() + "/" + written).value_or("");
        EXPECT_TRUE(Holds(saved, "id='text1a'") && Holds(saved, "id='text2a'")) << saved;
    }
    expectBothOnCanvas();
}

const Road Roads[] = {
    {"commit of the first",
     [](Form1& f, platform::ScriptedInteraction&, const std::string&) { f.RTBReal_DblClick(1); }},
    {"finishing every edit",
     [](Form1&, platform::ScriptedInteraction&, const std::string&) { canvas::Finish_Text_Editing(); }},
    {"pick-up and drop of a picture",
     [](Form1& f, platform::ScriptedInteraction&, const std::string&) {
         f.Pic_MouseDown(1, 2, 0, 0, 0);
         int key = 27, shift = 0;
         f.Form_KeyDown(key, shift);
     }},
    {"cut of another text",
     [](Form1& f, platform::ScriptedInteraction&, const std::string&) {
         f.RTB.Load(3);
         f.RTB(3).Move(600, 4200, 3000, 900);
         f.RTB(3).setVisible(true);
         S().TextCount = 3;
         S().HoverElementIndex = 3;
         for (int key : {17, 88}) {  // Ctrl, then X
             int code = key, shift = 0;
             f.RTB_KeyDown(3, code, shift);
         }
         ASSERT_FALSE(f.RTB.exists(3));
     }},
    {"Export",
     [](Form1& f, platform::ScriptedInteraction& ui, const std::string& site) {
         ui.dialogAnswers.push_back({.confirm = true, .fileName = site + "/page.mht"});
         f.Export_Click();
     },
     "page.mht"},
    {"Save As",
     [](Form1& f, platform::ScriptedInteraction&, const std::string& site) {
         ASSERT_TRUE(WriteWholeFile(AppPath("DirInUse_webpage.txt"), site + "\r\n"));
         f.SaveAs_Click();
         Form3& tray = Forms().Form3();
         ASSERT_TRUE(tray.Visible());
         tray.TextSaveWebpageName.setText("index.htm");
         tray.CommandWebpageSave_Click();
     },
     "index.htm"},
};

INSTANTIATE_TEST_SUITE_P(EachRoad, StepsWhileTextsOpen, ::testing::ValuesIn(Roads),
                         [](const ::testing::TestParamInfo<Road>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

}  // namespace
}  // namespace kelvo
