// Opening a text element, committing it, and rendering it again after a drop: the files the
// commit leaves, the face's state, the menus, and one snapshot per commit.
#include <gtest/gtest.h>

#include "editing_fixture.h"
#include "platform/core/clipboard.h"
#include "shared/state.h"

namespace kelvo {
namespace {

using test::EditingFixture;

// Two paragraphs, a centred red bold heading over body text, and what the converter makes of them.
constexpr const char* TwoParagraphs =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}{\\f1\\fnil\\fcharset0 Times New "
    "Roman;}}\r\n"
    "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
    "\\viewkind4\\uc1\\pard\\qc\\cf1\\f1\\fs24\\b Hello\\b0\\par\r\n"
    "\\pard\\cf0\\f0\\fs20 Body text\\par\r\n"
    "}\r\n";
// The HTML the converter is expected to make from TwoParagraphs; the tests wrap it in PageHead and
// a closing tail to build the full page, and temp2.htm holds just this body plus a line break.
constexpr const char* TwoParagraphsHtml =
    "<table width=100%><tr><td align=\"center\"><font face=\"Times New Roman\" color=\"#FF0000\" "
    "size=3><b>Hello</b></font></td></tr></table><br>\r\n"
    "<font face=\"Arial\" size=2>Body text</font>";

// The fixed opening of every written page, up to and including the BODY tag; an empty text yields
// only this head and the closing tags.
constexpr const char* PageHead =
    "<HTML>\r\n<HEAD>\r\n<TITLE>\r\nZentrow MHT Edit\r\n</TITLE>\r\n</HEAD>\r\n"
    "<BODY scroll=no leftmargin='0' rightmargin='0' topmargin='0' bottommargin='0' marginheight='0' "
    "marginwidth='0'>\r\n";

// Each test gets a fresh EditingFixture: a form, its state in S(), scratch files readable through
// readFile, and calls, the log of one entry per browser rendering.
class Commit : public EditingFixture {};

// Opening an element hides its face RTB(i), shows the editor RTBReal(i) at the face's exact
// position and size, marks it as the current text and enables the text menus.
TEST_F(Commit, OpeningLaysAnEmptyEditorOverTheHiddenFace) {
    Form1& f = form();
    addText(1, 1200, 600, 2400, 900);
    f.ControlPanel.setVisible(true);
    // ControlPanel is shown first so the test can prove that opening hides it again.
    f.RTB_DblClick(1);
    const platform::RichTextBox* box = f.RTBReal.at(1);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->Visible());
    EXPECT_FALSE(f.RTB(1).Visible());
    EXPECT_EQ((std::vector<float>{box->Left(), box->Top(), box->Width(), box->Height()}),
              (std::vector<float>{1200, 600, 2400, 900}));
    EXPECT_EQ(box->Text(), "");
    EXPECT_EQ(S().CurrentTextIndex, 1);
    EXPECT_TRUE(f.Edit.Enabled());
    EXPECT_TRUE(f.RTBox.Enabled());
    EXPECT_FALSE(f.ControlPanel.Visible());
    EXPECT_EQ(f.Text_Element_State(1), Form1::TextElementState::Editing);
}

// Committing by double-clicking the editor writes the page, the format options and the picture,
// swaps the editor back for its face, and records one undo step.
TEST_F(Commit, WritesThePageTheOptionsAndTheFacesPictureAndTakesOneStep) {
    Form1& f = form();
    platform::RichTextBox& box = openText(1, 1500, 750, 1800, 900, TwoParagraphs);
    box.setSelStart(0);
    // A selection lying in one run of formatting lets every option be written as a concrete value
    // instead of #NULL#.
    box.setSelLength(2);  // inside "Hello": one format

    f.RTBReal_DblClick(1);

    const std::string page = std::string(PageHead) + TwoParagraphsHtml + "\r\n</BODY>\r\n</HTML>\r\n";
    EXPECT_EQ(readFile("RTFs/1.htm"), page);
    EXPECT_EQ(readFile("temp.htm"), page);
    EXPECT_EQ(readFile("temp2.htm"), std::string(TwoParagraphsHtml) + "\r\n");
    // The options file has nine lines: quoted font name, size, colour, four flags, the editor's
    // back colour as a signed 32-bit number, and the alignment.
    EXPECT_EQ(readFile("rtb_options.txt"),
              "\"Times New Roman\"\r\n12\r\n255\r\n#TRUE#\r\n#FALSE#\r\n#FALSE#\r\n#FALSE#\r\n" +
                  std::to_string(std::int32_t(box.BackColor())) + "\r\n2\r\n");
    // RTFs/1.rtf was never written during this test, so the commit has to create it from the
    // editor.
    EXPECT_TRUE(exists("RTFs/1.rtf")) << "made from the editor when missing";
    EXPECT_TRUE(exists("temp2.bmp"));
    EXPECT_FALSE(exists("temp2.bmp.part"));

    // The browser lies a 60-twip frame around the editor; the cut-out is 30 twips less.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].page, page);
    // At 15 twips per pixel the 1800 x 900 editor gives a 120 x 60 view; the rendered bitmap adds
    // 2 to each side, giving 122 x 62.
    EXPECT_EQ((std::vector<int>{calls[0].viewW, calls[0].viewH, calls[0].w, calls[0].h}),
              (std::vector<int>{120, 60, 122, 62}));
    const auto bmp = platform::LoadPicture(path("RTFs/1.bmp"));
    ASSERT_TRUE(bmp);
    EXPECT_EQ(bmp->widthPx(), 122);
    EXPECT_EQ(bmp->heightPx(), 62);

    // The face: the tinted rendering, background in the tint's colour, capture-box size.
    const SurfaceFace& face = f.RTB(1);
    EXPECT_TRUE(face.Visible());
    EXPECT_FALSE(box.Visible());
    EXPECT_EQ(face.MaskColor(), 0xC7FFC7);
    EXPECT_EQ(face.BackStyle(), 0);
    // The face keeps the full rendered width of 122 but is cut to the view height of 60, not the
    // rendered 62.
    EXPECT_EQ(face.Picture().widthPx(), 122);
    EXPECT_EQ(face.Picture().heightPx(), 60);
    EXPECT_EQ(face.Picture().pixelBGR(50, 30), 0xC7FFC7) << "white page -> the mask colour";
    EXPECT_EQ(face.Picture().pixelBGR(1, 1), 0x010101) << "black text stays (almost) black";
    EXPECT_EQ(face.MaskPicture().pixelBGR(50, 30), 0xC7FFC7);

    EXPECT_FALSE(f.RTBox.Enabled());
    EXPECT_FALSE(f.Edit.Enabled());
    EXPECT_TRUE(f.File.Enabled());
    EXPECT_TRUE(f.ControlPanel.Visible());
    EXPECT_EQ(S().CurrentTextIndex, 1);
    // UndoMax counts undo steps; it starts at zero, so after a single commit it is 1, and the
    // snapshot for step 1 holds copies of all three element files.
    EXPECT_EQ(S().UndoMax, 1);
    EXPECT_EQ(entries("snapshots/1/RTFs"), (std::vector<std::string>{"1.bmp", "1.htm", "1.rtf"}));
}

// An empty editor writes an empty body and shows the picture from green.bmp; the mask colour stays
// 0xFFFFFF instead of the tint.
TEST_F(Commit, AnEmptyTextGetsTheGreenPictureAndNoTint) {
    Form1& f = form();
    openText(1, 0, 0, 900, 600);
    f.RTBReal_DblClick(1);
    EXPECT_EQ(S().CurrentTextHtml, "");
    EXPECT_EQ(readFile("RTFs/1.htm"), std::string(PageHead) + "\r\n</BODY>\r\n</HTML>\r\n");
    const SurfaceFace& face = f.RTB(1);
    EXPECT_EQ(face.MaskColor(), 0xFFFFFF);
    const auto green = platform::LoadPicture(path("green.bmp"));
    ASSERT_TRUE(green);
    EXPECT_EQ(face.Picture().pixelBGR(2, 2), green->pixelBGR(2, 2));
}

// When the selection spans differing formats, each differing option is written as #NULL#, and a
// later opening does not apply it.
TEST_F(Commit, MixedSelectionsAreRecordedAsNullAndNullKeepsTheNextOpeningUnformatted) {
    Form1& f = form();
    platform::RichTextBox& box = openText(1, 0, 0, 1800, 600, TwoParagraphs);
    box.setSelStart(0);
    // Selecting all the text covers both paragraphs, so font name and bold both differ across the
    // selection.
    box.setSelLength(int(box.Text().size()));  // two fonts, bold and plain
    f.RTBReal_DblClick(1);
    const std::string options = readFile("rtb_options.txt");
    // The first line, the font name, must be #NULL# rather than a quoted name.
    EXPECT_EQ(options.substr(0, options.find("\r\n")), "#NULL#");
    EXPECT_NE(options.find("\r\n#NULL#\r\n#FALSE#"), std::string::npos) << "line 4, bold, is null";

    platform::RichTextBox& second = openText(2, 0, 900, 900, 600);
    // Element 2 opens after the null was recorded, so it must not pick up the heading's font.
    EXPECT_NE(second.SelFontName(), std::optional<std::string>("Times New Roman"));
}

// The options file is written by hand before any commit, to show that opening reads every one of
// its nine lines into the new editor.
TEST_F(Commit, TheNextOpeningTakesTheRecordedFormat) {
    Form1& f = form();
    writeFile("rtb_options.txt",
              "\"Verdana\"\r\n18\r\n255\r\n#TRUE#\r\n#TRUE#\r\n#FALSE#\r\n#FALSE#\r\n65535\r\n1\r\n");
    platform::RichTextBox& box = openText(2, 0, 0, 900, 600);
    EXPECT_EQ(box.SelFontName(), std::optional<std::string>("Verdana"));
    EXPECT_EQ(box.SelFontSize(), std::optional<float>(18));
    EXPECT_EQ(box.SelColor(), std::optional<platform::Color>(255));
    EXPECT_EQ(box.SelBold(), std::optional<bool>(true));
    EXPECT_EQ(box.SelItalic(), std::optional<bool>(true));
    EXPECT_EQ(box.SelAlignment(), std::optional<int>(1));
    EXPECT_EQ(box.BackColor(), 65535u);
    (void)f;
}

// The text menus stay enabled as long as any editor is still open; they are switched off only when
// the last open editor is committed.
TEST_F(Commit, CommittingOneOfTwoOpenElementsKeepsTheTextMenus) {
    Form1& f = form();
    openText(1, 0, 0, 900, 600);
    openText(2, 0, 900, 900, 600);
    f.RTBReal_DblClick(2);
    EXPECT_TRUE(f.RTBox.Enabled());
    EXPECT_TRUE(f.Edit.Enabled());
    f.RTBReal_DblClick(1);
    EXPECT_FALSE(f.RTBox.Enabled());
    EXPECT_EQ(S().UndoMax, 2) << "one step per commit";
}

// The RTF file is rewritten on every text change, not only at commit, so clearing the text also
// removes "abc" from the file.
TEST_F(Commit, EveryChangeOfTheEditorRewritesItsRtfFile) {
    platform::RichTextBox& box = openText(3, 0, 0, 900, 600);
    box.setText("abc");
    const std::string first = readFile("RTFs/3.rtf");
    EXPECT_NE(first.find("abc"), std::string::npos);
    box.setText("");
    EXPECT_EQ(readFile("RTFs/3.rtf").find("abc"), std::string::npos);
}

// duringRender runs inside the first rendering; the nested commit of element 2 must wait until it
// ends, or both would use the same scratch files at once.
TEST_F(Commit, ARenderingAskedForDuringOneWaitsForIt) {
    Form1& f = form();
    openText(1, 0, 0, 900, 600, TwoParagraphs);
    openText(2, 0, 900, 900, 600);
    form().RTBReal(2).setText("second");
    bool nested = false;
    duringRender = [&] {
        // The nested flag stops the hook from running again inside the second rendering and
        // recursing.
        if (nested) return;
        nested = true;
        f.RTBReal_DblClick(2);  // a handler run while the first page loads
        EXPECT_EQ(calls.size(), 1u) << "not interleaved on the scratch files";
    };
    f.RTBReal_DblClick(1);
    // Both renderings take place in order, the first for "Hello" and the second for "second", and
    // each element ends with its own page and a visible face.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_NE(calls[0].page.find("Hello"), std::string::npos);
    EXPECT_NE(calls[1].page.find("second"), std::string::npos);
    EXPECT_NE(readFile("RTFs/1.htm").find("Hello"), std::string::npos);
    EXPECT_NE(readFile("RTFs/2.htm").find("second"), std::string::npos);
    EXPECT_TRUE(f.RTB(1).Visible());
    EXPECT_TRUE(f.RTB(2).Visible());
}

// Rendering a moved face again repositions the editor and draws a new picture, but writes no files
// and takes no undo step.
TEST_F(Commit, ADroppedTextIsRenderedAtItsNewSizeWithoutFilesOrStep) {
    Form1& f = form();
    openText(1, 0, 0, 900, 600, TwoParagraphs);
    f.RTBReal_DblClick(1);
    const std::string htm = readFile("RTFs/1.htm"), bmp = readFile("RTFs/1.bmp"),
                      options = readFile("rtb_options.txt");
    f.RTB(1).Move(300, 300, 1500, 900);
    // Render_Text_Box_Image works on the element in CurrentTextIndex, so it is set by hand here.
    S().CurrentTextIndex = 1;

    editing::Render_Text_Box_Image();

    const platform::RichTextBox& box = f.RTBReal(1);
    EXPECT_EQ((std::vector<float>{box.Left(), box.Top(), box.Width(), box.Height()}),
              (std::vector<float>{300, 300, 1500, 900}));
    // The new width of 1500 twips is 100 pixels, plus the 2 the rendering adds; the height of 900
    // twips gives 60.
    EXPECT_EQ(calls.back().w, 102);
    EXPECT_EQ(f.RTB(1).Picture().widthPx(), 102);
    EXPECT_EQ(f.RTB(1).Picture().heightPx(), 60);
    EXPECT_EQ(readFile("RTFs/1.htm"), htm);
    EXPECT_EQ(readFile("RTFs/1.bmp"), bmp);
    EXPECT_EQ(readFile("rtb_options.txt"), options);
    EXPECT_EQ(S().UndoMax, 1);
}

// A text larger than the canvas is drawn no larger than the canvas (with the browser's frame):
// its face holds what the canvas can show.
TEST_F(Commit, ATextLargerThanTheCanvasIsDrawnAtMostAsLargeAsTheCanvas) {
    Form1& f = form();
    const float canvasW = f.PictureGrid.Width(), canvasH = f.PictureGrid.Height();
    openText(1, 0, 0, canvasW * 2, canvasH + 1500, TwoParagraphs);
    f.RTBReal_DblClick(1);
    ASSERT_EQ(calls.size(), 1u);
    // The view is capped at the canvas size in pixels; the rendering still adds 2 to each side,
    // and the face is cut back to the capped height.
    const int w = int(canvasW) / 15, h = int(canvasH) / 15;
    EXPECT_EQ((std::vector<int>{calls[0].viewW, calls[0].viewH, calls[0].w, calls[0].h}),
              (std::vector<int>{w, h, w + 2, h + 2}));
    EXPECT_EQ(f.RTB(1).Picture().widthPx(), w + 2);
    EXPECT_EQ(f.RTB(1).Picture().heightPx(), h);
    // Only the rendering is capped; the element itself keeps twice the canvas width.
    EXPECT_EQ(f.RTB(1).Width(), canvasW * 2) << "the element keeps its size";
}

// The handler swallows a key by setting both key and shift to zero through their references; key
// 86 with shift 2 is the only case it swallows, and only when the clipboard has no text.
TEST_F(Commit, CtrlVIsSwallowedOnlyWithoutTextOnTheClipboard) {
    Form1& f = form();
    struct Case {
        std::string clipboard;
        int key, shift;
        bool swallowed;
    };
    for (const Case& c : std::vector<Case>{
             {"", 86, 2, true}, {"text", 86, 2, false}, {"", 86, 3, false}, {"", 65, 2, false}}) {
        platform::Clipboard::Clear();
        if (!c.clipboard.empty()) platform::Clipboard::SetText(c.clipboard);
        int key = c.key, shift = c.shift;
        f.RTBReal_KeyDown(1, key, shift);
        EXPECT_EQ(key == 0 && shift == 0, c.swallowed) << c.clipboard << " " << c.key << " " << c.shift;
    }
}

// SelectAll acts only when ElementKind is "richtextbox"; with "picture" the editor's caret at
// position 2 is left as it was.
TEST_F(Commit, SelectAllSelectsTheWholeTextOfTheCurrentEditorOnly) {
    Form1& f = form();
    platform::RichTextBox& box = openText(1, 0, 0, 900, 600);
    box.setText("one\r\ntwo");
    box.setSelStart(2);
    box.setSelLength(0);
    S().ElementKind = "picture";
    f.SelectAll_Click();
    EXPECT_EQ(box.SelLength(), 0);
    S().ElementKind = "richtextbox";
    f.SelectAll_Click();
    EXPECT_EQ(box.SelText(), "one\r\ntwo");
}

}  // namespace
}  // namespace kelvo
