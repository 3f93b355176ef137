// Undo and redo around text edits on the headless editor (the browser engine stood in for): a
// rebuild shows each text as its step holds it, any new step after an undo replaces the undone
// steps, and a command pressed while a text is being edited keeps the typing as a step first.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "editing/editing_fixture.h"
#include "platform/core/clipboard.h"
#include "platform/pictures/picture.h"
#include "shared/file_ops.h"
#include "shared/state.h"

namespace kelvo {
namespace {

using test::EditingFixture;

// A centred title over a left-aligned line, as Text > Align Centre leaves them.
constexpr const char* TitleAndLine =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}{\\f1\\fnil\\fcharset0 Times New "
    "Roman;}}\r\n"
    "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
    "\\viewkind4\\uc1\\pard\\qc\\cf1\\f1\\fs32\\b Title\\b0\\par\r\n"
    "\\pard\\cf0\\f0\\fs20 Second line\\par\r\n"
    "}\r\n";

class UndoWithTexts : public EditingFixture {
protected:
    // Step 1: text 1 committed from `rtf`, the caret left in its last line; step 2: picture 2.
    void textThenPicture(const std::string& rtf) {
        // Opens text 1 in the editor, filled from rtf.
        platform::RichTextBox& box = openText(1, 600, 600, 3000, 1200, rtf);
        // The caret goes to the end so the format carried to the next opening is the last line's.
        box.setSelStart(int(box.Text().size()));
        // Double-clicking the editor commits the text and takes step 1.
        form().RTBReal_DblClick(1);
        ASSERT_EQ(S().UndoMax, 1);
        // Picture 2 is added and step 2 is taken for it.
        addPicture(2, 4000, 600, 900, 900);
        snapshots::Take_Snapshot();
        ASSERT_EQ(S().UndoMax, 2);
    }
    void type(const std::string& text) {
        // Appends at the end of text 1's editor, which must already be open.
        platform::RichTextBox& box = form().RTBReal(1);
        box.setSelStart(int(box.Text().size()));
        box.setSelText(text);
    }
    std::string stepFile(int step, const std::string& name) {
        return readFile("snapshots/" + std::to_string(step) + "/" + name);
    }
};

struct Command {
    // The label the case is named and traced by, and the command it presses.
    const char* name;
    void (Form1::*click)();
};
// A case's name as a test name: its letters and digits, symbols spelt out.
std::string TestName(const char* name) {
    std::string out;
    // Symbols spelt out: "< Undo" gives "BackUndo", "Re-Do >" gives "ReDoOn", "<<" gives
    // "BackBack"; spaces and hyphens drop out.
    for (const char* c = name; *c; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c))) out += *c;
        if (*c == '<') out += "Back";
        if (*c == '>') out += "On";
    }
    return out;
}

// The cases below pick these by index: 0 undo, 1 redo, 2 back to zero, 3 on to the newest.
const Command Commands[] = {{"< Undo", &Form1::Undo_Click},
                            {"Re-Do >", &Form1::Redo_Click},
                            {"<<", &Form1::UndoToZero_Click},
                            {">>", &Form1::RedoToMax_Click}};

TEST_F(UndoWithTexts, EveryRebuildShowsTheTextAsItsStepHoldsIt) {
    textThenPicture(TitleAndLine);
    // Step 1's page form of the text keeps the centred title.
    ASSERT_NE(stepFile(1, "RTFs/1.htm").find("align=\"center\""), std::string::npos);
    // The format carried to the next opening is the last line's: left, Arial, 10 points.
    ASSERT_NE(readFile("rtb_options.txt").find("\"Arial\""), std::string::npos);

    struct Case {
        Command command;
        int32_t lands;
    };
    // The page runs 2, 1, 2, 0, 2, 1, 2, so each step is rebuilt from both sides.
    const Case cases[] = {{Commands[0], 1}, {Commands[1], 2}, {Commands[2], 0},
                          {Commands[3], 2}, {Commands[0], 1}, {Commands[3], 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command.name);
        // Renders are recorded per command, so the count below covers this command only.
        calls.clear();
        (form().*c.command.click)();
        ASSERT_EQ(S().UndoIndex, c.lands);
        // Step 0 holds no text to compare.
        if (c.lands == 0) continue;
        const std::string rtf = stepFile(c.lands, "RTFs/1.rtf");
        const std::string page = stepFile(c.lands, "RTFs/1.htm");
        EXPECT_EQ(readFile("RTFs/1.rtf"), rtf);
        EXPECT_EQ(readFile("RTFs/1.htm"), page);
        // Exactly one render per rebuild, made from the step's page and not from the editor's
        // carried format.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].page, page) << "the face is rendered from the step's text";
        // The first paragraph keeps the step's alignment, not the left alignment carried to the
        // next opening.
        EXPECT_EQ(form().RTBReal(1).document().paragraphs.front().alignment, 2);
    }
    EXPECT_EQ(S().UndoMax, 2);
}

// Each kind of change, made while step 1 of 2 is on show.
struct StepKind {
    const char* name;
    // Makes one change on the page; workDir is the working folder, used by the wallpaper case.
    std::function<void(Form1& f, const std::string& workDir)> make;
};

// Lets gtest print a case by its name.
void PrintTo(const StepKind& k, std::ostream* os) { *os << k.name; }

class StepAfterUndo : public UndoWithTexts, public ::testing::WithParamInterface<StepKind> {
protected:
    void SetUp() override {
        UndoWithTexts::SetUp();
        Form1& f = form();
        // Delete asks no question, and with snapping off each drag lands where it is aimed.
        f.ConfirmDeletes.setChecked(false);
        for (platform::Menu* m : {&f.SnapToGridDraw, &f.SnapToGridMove, &f.SnapToGridResize})
            m->setChecked(false);
        // Picture 1 and hotspot 1 with its link exist before step 1, so every kind of change has
        // an element to act on.
        addPicture(1, 600, 3000, 900, 900);
        addHotspot(1, 3000, 3000, 900, 600);
        writeFile("hotspots/1.txt", "\"same browser\",\"www.example.com\"\r\n");
        textThenPicture(TitleAndLine);
        // Back on step 1 of 2: picture 2 is undone and step 2 lies ahead.
        f.Undo_Click();
        ASSERT_EQ(S().UndoIndex, 1);
    }
};

void Drag(Form1& f, float fromX, float fromY, float toX, float toY) {
    // Hover, press, move, release, in the order the canvas gets them from a mouse.
    f.PictureFake_MouseMove(0, 0, fromX, fromY);
    f.PictureFake_MouseDown(1, 0, fromX, fromY);
    f.PictureFake_MouseMove(1, 0, toX, toY);
    f.PictureFake_MouseUp(1, 0, toX, toY);
}

TEST_P(StepAfterUndo, ReplacesTheUndoneSteps) {
    Form1& f = form();
    GetParam().make(f, workDir());

    EXPECT_EQ(S().UndoIndex, 2);
    EXPECT_EQ(S().UndoMax, 2);
    EXPECT_EQ(entries("snapshots"), (std::vector<std::string>{"0", "1", "2"}));
    // The leading newline lets "\n2," match the first line as well as the others.
    const std::string pictures = "\n" + stepFile(2, "pictures.txt");
    EXPECT_EQ(pictures.find("\n2,"), std::string::npos) << "the undone picture is gone";
    EXPECT_EQ(f.UndoCounter.Caption(), "2");
    EXPECT_FALSE(f.Redo.Enabled());
    f.Redo_Click();
    EXPECT_EQ(S().UndoIndex, 2) << "nothing ahead to redo";
    f.Undo_Click();
    EXPECT_EQ(S().UndoIndex, 1);
    // The replaced step 2 no longer holds picture 2, so undoing it cannot bring that picture back.
    EXPECT_EQ(f.Pic.at(2), nullptr) << "undo never brings the undone picture back";
}

const StepKind Kinds[] = {
    {"commit",
     [](Form1& f, const std::string&) {
         // Opens text 1's editor, types, and commits with a double-click on the editor.
         f.RTB_DblClick(1);
         f.RTBReal(1).setSelText("New ");
         f.RTBReal_DblClick(1);
     }},
    {"draw",
     [](Form1& f, const std::string&) {
         // Picks hotspot drawing, then drags out a new hotspot on empty page.
         f.LabelHotspot_Click();
         Drag(f, 6000, 3000, 6600, 3450);
     }},
    {"move",
     [](Form1& f, const std::string&) {
         // Picks picture 1, drags it, then presses and releases at a far point to let it go.
         f.Pic_MouseDown(1, 2, 0, 0, 0);
         Drag(f, 900, 3300, 1500, 3600);
         f.PictureFake_MouseMove(0, 0, 12000, 9000);
         f.PictureFake_MouseDown(1, 0, 12000, 9000);
         f.PictureFake_MouseUp(1, 0, 12000, 9000);
     }},
    {"delete",
     [](Form1& f, const std::string&) {
         // Selects hotspot 1 as the element a key press acts on.
         S().ElementKind = "hotspot";
         S().CurrentHotspotIndex = 1;
         int key = 46, shift = 0;
         f.Form_KeyDown(key, shift);
     }},
    {"paste",
     [](Form1& f, const std::string&) {
         f.BMP.setChecked(true);
         S().ElementKind = "picture";
         S().CurrentPicIndex = 1;
         // A 20 by 10 picture is put on the clipboard and pasted onto picture 1.
         platform::Clipboard::SetData(platform::Picture::Filled(20, 10, 0xC00000));
         f.Paste_Click();
     }},
    {"link OK",
     [](Form1& f, const std::string&) {
         // Opens hotspot 1's link dialog, changes the link, and confirms it.
         f.Hotspot_DblClick(1);
         f.TextHotspotLink.setText("www.example.org");
         f.CommandHotspotCallOK_Click();
     }},
    {"wallpaper",
     [](Form1& f, const std::string& workDir) {
         // A folder with one tile; DirInUse_wallpaper.txt points the chooser at it.
         const std::string folder = workDir + "/tiles";
         std::filesystem::create_directories(folder);
         ASSERT_TRUE(platform::SavePicture(platform::Picture::Filled(4, 4, 0x00C000), folder + "/tile.bmp"));
         ASSERT_TRUE(WriteWholeFile(workDir + "/DirInUse_wallpaper.txt", folder + "\r\n"));
         f.BMP.setChecked(true);
         f.Wallpaper_Click();
         Form3& chooser = Forms().Form3();
         // The chooser is refreshed to list the new tile, which is then picked and confirmed.
         chooser.File1.Refresh();
         chooser.File1.setFileName("tile.bmp");
         chooser.File1_MouseDown(1, 0, 0, 0);
         chooser.Command1_MouseUp(1, 0, 0, 0);
     }},
};

// Each kind becomes a test named from its label.
INSTANTIATE_TEST_SUITE_P(EveryKind, StepAfterUndo, ::testing::ValuesIn(Kinds),
                         [](const ::testing::TestParamInfo<StepKind>& info) {
                             return TestName(info.param.name);
                         });

// A command pressed while text 1 is being edited, on step 2 of 2 or after an undo to step 1.
struct EditCase {
    Command command;
    // True if an undo to step 1 is made before the editor opens.
    bool fromAnUndo;
    // The step the typing is committed as, and the step the command lands on.
    int32_t typedStep, lands;
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.command.name; }

class CommandWhileEditing : public UndoWithTexts, public ::testing::WithParamInterface<EditCase> {};

TEST_P(CommandWhileEditing, KeepsTheTypingAsAStepFirst) {
    const EditCase& c = GetParam();
    Form1& f = form();
    textThenPicture(TitleAndLine);
    // From step 2 of 2 the undo leaves step 2 ahead of the page.
    if (c.fromAnUndo) f.Undo_Click();
    f.RTB_DblClick(1);
    type(" typed");

    (f.*c.command.click)();

    EXPECT_EQ(S().UndoMax, c.typedStep);
    EXPECT_NE(stepFile(c.typedStep, "RTFs/1.rtf").find(" typed\\par"), std::string::npos);
    EXPECT_EQ(S().UndoIndex, c.lands);
    // The control panel is back once the editor is closed by the command.
    EXPECT_TRUE(f.ControlPanel.Visible());
    if (c.lands > 0) {
        EXPECT_NE(f.Text_Element_State(1), Form1::TextElementState::Editing);
        // The typing is on show only when the command lands on the step that holds it.
        EXPECT_EQ(f.RTBReal(1).Text().find("typed") != std::string::npos, c.lands == c.typedStep);
    }
    // Redo to the newest to prove the typing was kept as a step.
    f.RedoToMax_Click();
    EXPECT_NE(f.RTBReal(1).Text().find("Second line typed"), std::string::npos)
        << "the typing is a step to come back to";
}

const EditCase EditCases[] = {
    {Commands[0], false, 3, 2},
    {Commands[2], false, 3, 0},
    {Commands[1], true, 2, 2},  // the typing replaces the undone step: nothing is left ahead
    {Commands[3], true, 2, 2},
};

INSTANTIATE_TEST_SUITE_P(EachCommand, CommandWhileEditing, ::testing::ValuesIn(EditCases),
                         [](const ::testing::TestParamInfo<EditCase>& info) {
                             return TestName(info.param.command.name);
                         });

}  // namespace
}  // namespace kelvo
