// The Text menu and the font chooser tray on the current text element's editor.
#include <gtest/gtest.h>

#include "editing_fixture.h"
#include "shared/state.h"

namespace kelvo {
namespace {

class TextMenu : public test::EditingFixture {
protected:
    // Opens text element 1 at 1800 by 600 twips, fills it, and selects "some", so the format
    // commands have a selection to act on.
    platform::RichTextBox& selectedText() {
        platform::RichTextBox& box = openText(1, 0, 0, 1800, 600);
        box.setText("some text");
        box.setSelStart(0);
        box.setSelLength(4);
        return box;
    }
};

// The font entry names the selection's font. Each size entry sets its own point size, and the
// centre and right entries set alignment values 2 and 1.
TEST_F(TextMenu, EntriesSetTheSelectionsFormat) {
    Form1& f = form();
    platform::RichTextBox& box = selectedText();
    f.FontGeorgia_Click();
    EXPECT_EQ(box.SelFontName(), std::optional<std::string>("Georgia"));
    // Member-function pointers paired with the points each size entry must give, applied in turn
    // to the same selection.
    const std::pair<void (Form1::*)(), float> sizes[] = {
        {&Form1::FontSizeOne_Click, 6},   {&Form1::FontSizeTwo_Click, 9},   {&Form1::FontSizeThree_Click, 12},
        {&Form1::FontSizeFour_Click, 14}, {&Form1::FontSizeFive_Click, 18}, {&Form1::FontSizeSix_Click, 22},
        {&Form1::FontSizeSeven_Click, 36}};
    for (const auto& [entry, points] : sizes) {
        (f.*entry)();
        EXPECT_EQ(box.SelFontSize(), std::optional<float>(points)) << points;
    }
    f.AlignCentre_Click();
    EXPECT_EQ(box.SelAlignment(), std::optional<int>(2));
    f.AlignRight_Click();
    EXPECT_EQ(box.SelAlignment(), std::optional<int>(1));
}

// A toggle reads its entry's check mark, not the selection. The selection is already bold, yet the
// unchecked entry still sets bold, and the next click clears it.
TEST_F(TextMenu, TogglesFollowTheEntrysCheckMark) {
    Form1& f = form();
    platform::RichTextBox& box = selectedText();
    box.setSelBold(true);
    f.Bold_Click();  // unchecked entry: sets bold and checks
    EXPECT_TRUE(f.Bold.Checked());
    EXPECT_EQ(box.SelBold(), std::optional<bool>(true));
    f.Bold_Click();
    EXPECT_FALSE(f.Bold.Checked());
    EXPECT_EQ(box.SelBold(), std::optional<bool>(false));
    // The strikethrough entry starts unchecked, so the first click sets it.
    f.Strikethrough_Click();
    EXPECT_EQ(box.SelStrikeThru(), std::optional<bool>(true));
}

// A dialog with no queued answer counts as cancelled. The colour left in CommonDialog1 is then
// applied to neither the text nor the background.
TEST_F(TextMenu, ColourDialogsApplyOnlyAConfirmedColour) {
    Form1& f = form();
    platform::RichTextBox& box = selectedText();
    box.setSelColor(0x123456);
    const platform::Color back = box.BackColor();
    f.CommonDialog1.Color = 0x00FF00;  // left by an earlier dialog
    f.FontColour_Click();              // no answer queued: cancelled
    f.BackgroundColour_Click();
    EXPECT_EQ(box.SelColor(), std::optional<platform::Color>(0x123456));
    EXPECT_EQ(box.BackColor(), back);

    ui().dialogAnswers.push_back({.confirm = true, .color = 0xFFFFFF});
    f.FontColour_Click();
    EXPECT_EQ(box.SelColor(), std::optional<platform::Color>(0xFFFFF0)) << "white is kept off the tint";
    ui().dialogAnswers.push_back({.confirm = true, .color = 0x0000FF});
    f.FontColour_Click();
    EXPECT_EQ(box.SelColor(), std::optional<platform::Color>(0x0000FF));
    // The background takes the confirmed colour unchanged.
    ui().dialogAnswers.push_back({.confirm = true, .color = 0xE0E0E0});
    f.BackgroundColour_Click();
    EXPECT_EQ(box.BackColor(), 0xE0E0E0u);
}

// Text 7 was never opened, so there is no editor for the commands to act on.
TEST_F(TextMenu, CommandsWithoutAnEditorChangeNothing) {
    Form1& f = form();
    S().CurrentTextIndex = 7;
    f.FontArial_Click();
    f.Italic_Click();
    EXPECT_TRUE(f.Italic.Checked()) << "the mark flips all the same";
    // No editor is created for text 7 by the commands.
    EXPECT_EQ(f.RTBReal.at(7), nullptr);
}

class FontTray : public test::EditingFixture {};

// The first opening writes the installed web fonts, in the order listed, to the kept list. The
// rest go to the Windows list, sorted. "Verdana Pro" and "Arial Black" do not count as web fonts
// despite sharing a prefix with one.
TEST_F(FontTray, WebFontsAreBuiltOnceAndTheOthersListedAtEveryOpening) {
    Form1& f = form();
    ui().fonts = {"Verdana Pro", "Arial", "Courier New", "Arial Black", "Verdana"};
    f.FontName_Click();
    EXPECT_TRUE(f.PictureFontChooserTray.Visible());
    EXPECT_FALSE(f.ControlPanel.Visible());
    EXPECT_EQ(readFile("internet_fonts.txt"), "Arial\r\nCourier New\r\nVerdana\r\n");
    EXPECT_EQ(readFile("windows_fonts.txt"), "Arial Black\r\nVerdana Pro\r\n");
    EXPECT_EQ(f.ListFontsInternet.ListCount(), 3);
    EXPECT_EQ(f.ListFontsWindows.ListCount(), 2);

    // A kept list is read as it is, also naming a font no longer installed.
    writeFile("internet_fonts.txt", "Georgia\r\nArial\r\n");
    // The Windows list is rebuilt from the fonts now installed, and Arial is left out of it.
    ui().fonts = {"Arial", "Tahoma"};
    f.FontName_Click();
    EXPECT_EQ(readFile("internet_fonts.txt"), "Georgia\r\nArial\r\n");
    EXPECT_EQ(f.ListFontsInternet.ListCount(), 2);
    EXPECT_EQ(readFile("windows_fonts.txt"), "Tahoma\r\n");
}

// With no web font installed, the kept list is still created, empty, and every installed font goes
// to the Windows list.
TEST_F(FontTray, NoWebFontInstalledGivesAnEmptyKeptList) {
    ui().fonts = {"DejaVu Sans", "Liberation Serif"};
    form().FontName_Click();
    EXPECT_TRUE(exists("internet_fonts.txt"));
    EXPECT_EQ(readFile("internet_fonts.txt"), "");
    EXPECT_EQ(readFile("windows_fonts.txt"), "DejaVu Sans\r\nLiberation Serif\r\n");
}

// Choosing with no entry clicked changes nothing. Clicking an entry shows the sample, and
// choose-and-exit applies the font, closes the tray, and clears the sample.
TEST_F(FontTray, ChooseGivesTheSelectionTheClickedFont) {
    Form1& f = form();
    platform::RichTextBox& box = openText(1, 0, 0, 1800, 600);
    box.setText("abc");
    box.setSelStart(0);
    box.setSelLength(3);
    ui().fonts = {"Arial", "Tahoma"};
    f.FontName_Click();
    f.CommandFontChoose_Click();  // nothing clicked yet: no change
    EXPECT_NE(box.SelFontName(), std::optional<std::string>("Tahoma"));

    // Tahoma is the only font outside the web list, so it is entry 0.
    f.ListFontsWindows.setListIndex(0);
    f.ListFontsWindows_MouseDown(1, 0, 0, 0);
    EXPECT_EQ(f.LabelFontSample.Caption(), "Sample");
    f.CommandFontChooseAndExit_Click();
    EXPECT_EQ(box.SelFontName(), std::optional<std::string>("Tahoma"));
    EXPECT_FALSE(f.PictureFontChooserTray.Visible());
    EXPECT_TRUE(f.ControlPanel.Visible());
    EXPECT_EQ(f.LabelFontSample.Caption(), "");
}

}  // namespace
}  // namespace kelvo
