// Form1 as the program shows it after start-up: the menu bar, each menu's items in their
// design state, the menu pictures and the caption.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/editor_fixture.h"

namespace kelvo {
namespace {

using test::EditorFixture;

// Every test below reads the live Form1 through form(), so each starts from the editor as the
// fixture leaves it after start-up.
class Form1Design : public EditorFixture {};

// Keeps the order of the given menus, so a whole bar or submenu can be compared with one vector
// equality and a mismatch prints every caption at once.
std::vector<std::string> Captions(const std::vector<platform::Menu*>& items) {
    std::vector<std::string> out;
    for (platform::Menu* m : items) out.push_back(m->Caption());
    return out;
}

// The window caption begins with a blank. Twelve captions are expected on the bar in this order,
// separators and the undo cluster included.
TEST_F(Form1Design, MenuBarInOrderWithDesignStates) {
    Form1& f = form();
    EXPECT_EQ(f.Caption(), " Kelvo - Page Untitled");
    EXPECT_EQ(Captions(f.Menus()),
              (std::vector<std::string>{"&File", "RTEdit", "Text", "<<", "< Undo", "0", "Re-Do >", ">>",
                                        "Preview", "Options", "Help", "Exit"}));
    // One flag per caption above, in the same order: only File and the last four (Preview,
    // Options, Help, Exit) start enabled. If a menu is added to the bar, both lists must grow
    // together.
    const std::vector<bool> enabled{true,  false, false, false, false, false,
                                    false, false, true,  true,  true,  true};
    for (size_t i = 0; i < f.Menus().size(); ++i)
        EXPECT_EQ(f.Menus()[i]->Enabled(), enabled[i]) << f.Menus()[i]->Caption();
}

// Expected design state of one submenu item; the brace rows below give the flags in the order
// enabled, checked, visible.
struct ItemRow {
    std::string caption;
    bool enabled, checked, visible;
};

// Compares a submenu's items with the rows by position. The count check is an ASSERT so a missing
// or extra item stops the test before the loop indexes Items(). Separators are "-" items and count
// like any other.
void ExpectItems(const platform::Menu& menu, const std::vector<ItemRow>& rows) {
    // The menu's caption is streamed so a count mismatch names the submenu.
    ASSERT_EQ(menu.Items().size(), rows.size()) << menu.Caption();
    for (size_t i = 0; i < rows.size(); ++i) {
        const platform::Menu& m = *menu.Items()[i];
        // SCOPED_TRACE attaches the menu, the position and the expected caption to any flag that
        // fails, because the flag checks themselves print only true or false.
        SCOPED_TRACE(menu.Caption() + " item " + std::to_string(i) + " " + rows[i].caption);
        EXPECT_EQ(m.Caption(), rows[i].caption);
        EXPECT_EQ(m.Enabled(), rows[i].enabled);
        EXPECT_EQ(m.Checked(), rows[i].checked);
        EXPECT_EQ(m.Visible(), rows[i].visible);
    }
}

// Rows read caption, enabled, checked, visible. Hidden at design: Font Name and Size, Max Control
// Index and the second Contents. Checked at design: Confirm Deletes, Picture Autosize, the four
// snap switches and All, Diagonal Hatch, Black and JPG.
TEST_F(Form1Design, EveryMenuHoldsItsItemsInDesignState) {
    Form1& f = form();
    // File has 17 items, with two separators back to back before Exit. New, Save Webpage as HTM,
    // Save, No Wallpaper and Export as MHT start disabled.
    ExpectItems(f.File, {{"New", false, false, true},
                         {"Load Webpage...", true, false, true},
                         {"-", true, false, true},
                         {"Save Webpage as HTM...", false, false, true},
                         {"Save", false, false, true},
                         {"-", true, false, true},
                         {"Webpage Background Colour...", true, false, true},
                         {"-", true, false, true},
                         {"Wallpaper...", true, false, true},
                         {"No Wallpaper", false, false, true},
                         {"-", true, false, true},
                         {"Header...", true, false, true},
                         {"-", true, false, true},
                         {"Export as MHT...", false, false, true},
                         {"-", true, false, true},
                         {"-", true, false, true},
                         {"Exit", true, false, true}});
    ExpectItems(f.Edit, {{"Cut", true, false, true},
                         {"Copy", true, false, true},
                         {"-", true, false, true},
                         {"Paste", true, false, true},
                         {"-", true, false, true},
                         {"Select All", true, false, true}});
    // The first item is hidden, so among the visible items of this menu Internet Fonts comes
    // first.
    ExpectItems(f.RTBox, {{"Font Name and Size...", true, false, false},
                          {"Internet Fonts", true, false, true},
                          {"All Fonts...", true, false, true},
                          {"-", true, false, true},
                          {"Font Size", true, false, true},
                          {"-", true, false, true},
                          {"Font Colour...", true, false, true},
                          {"-", true, false, true},
                          {"Bold", true, false, true},
                          {"Italic", true, false, true},
                          {"Underline", true, false, true},
                          {"Strikethrough", true, false, true},
                          {"-", true, false, true},
                          {"Editing Box Background Colour...", true, false, true},
                          {"-", true, false, true},
                          {"Align Left", true, false, true},
                          {"Align Centre", true, false, true},
                          {"Align Right", true, false, true}});
    // For these two submenus only the captions are checked; their flags are not.
    EXPECT_EQ(Captions(f.InternetFonts.Items()),
              (std::vector<std::string>{"Arial", "Courier New", "Georgia", "Times New Roman", "Verdana"}));
    EXPECT_EQ(Captions(f.FontSize.Items()), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7"}));
    // Confirm Deletes and Picture Autosize are the two ticked toggles, and Max Control Index is
    // present but hidden.
    ExpectItems(f.Options, {{"Snap to Grid", true, false, true},
                            {"-", true, false, true},
                            {"Marquee", true, false, true},
                            {"-", true, false, true},
                            {"Confirm Deletes", true, true, true},
                            {"-", true, false, true},
                            {"Picture Autosize", true, true, true},
                            {"Max Control Index...", true, false, false},
                            {"-", true, false, true},
                            {"Save BMPs As", true, false, true}});
    // All and None are indented with six blanks. At design All is ticked together with the four
    // switches, and None is not.
    ExpectItems(f.SnapToGrid, {{"Draw", true, true, true},
                               {"Move", true, true, true},
                               {"Re-Size", true, true, true},
                               {"Paste", true, true, true},
                               {"-", true, false, true},
                               {"      All", true, true, true},
                               {"-", true, false, true},
                               {"      None", true, false, true}});
    // One of the three styles (Diagonal Hatch) and one of the three colour choices (Black) are
    // ticked.
    ExpectItems(f.Marquee, {{"Dashed Contour", true, false, true},
                            {"Diagonal Hatch", true, true, true},
                            {"Solid", true, false, true},
                            {"-", true, false, true},
                            {"Black", true, true, true},
                            {"White", true, false, true},
                            {"Coloured...", true, false, true}});
    // JPG is the format ticked at design.
    ExpectItems(f.SaveBMPsAs, {{"JPG", true, true, true},
                               {"GIF", true, false, true},
                               {"PNG", true, false, true},
                               {"BMP", true, false, true}});
    // Two items carry the caption Contents...; only the first of them is visible.
    ExpectItems(f.Help, {{"Contents...", true, false, true},
                         {"Contents...", true, false, false},
                         {"-", true, false, true},
                         {"About...", true, false, true}});
}

// Start-up gives the items their pictures by position among the visible items.
TEST_F(Form1Design, MenuPicturesSitOnTheItemsThePositionsName) {
    // Each item in the first list must carry a 14 x 14 picture. The list includes submenu parents
    // such as InternetFonts, FontSize, SnapToGrid, Marquee and SaveBMPsAs, not only commands.
    Form1& f = form();
    const std::vector<platform::Menu*> withPicture{&f.New,        &f.LoadWebpage,
                                                   &f.SaveAs,     &f.WebpageBackgroundColour,
                                                   &f.Wallpaper,  &f.Xwallpaper,
                                                   &f.Header,     &f.Export,
                                                   &f.Exit,       &f.Cut,
                                                   &f.Copy,       &f.Paste,
                                                   &f.SelectAll,  &f.InternetFonts,
                                                   &f.FontName,   &f.FontSize,
                                                   &f.FontColour, &f.BackgroundColour,
                                                   &f.AlignLeft,  &f.AlignCentre,
                                                   &f.AlignRight, &f.SnapToGrid,
                                                   &f.Marquee,    &f.SaveBMPsAs,
                                                   &f.Internet,   &f.About};
    for (platform::Menu* m : withPicture) {
        EXPECT_FALSE(m->Icon().empty()) << m->Caption();
        EXPECT_EQ(m->Icon().widthPx(), 14) << m->Caption();
        EXPECT_EQ(m->Icon().heightPx(), 14) << m->Caption();
    }
    // These items stay without a picture. Save is among them, although Save As has one.
    for (platform::Menu* m : {&f.Save, &f.Bold, &f.ConfirmDeletes, &f.PictureAutosize, &f.Contents})
        EXPECT_TRUE(m->Icon().empty()) << m->Caption();
    // Export as MHT shares the Save picture.
    EXPECT_EQ(f.Export.Icon().argb(), f.SaveAs.Icon().argb());
}

// Each of the four palette labels has a picture 14 pixels wide. The pairwise loop compares the
// pixel vectors of every pair, which makes six comparisons for four tools, so no two tools share a
// picture.
TEST_F(Form1Design, PaletteToolsShowAPictureOfTheirKindUnderTheirCaption) {
    Form1& f = form();
    std::vector<std::vector<uint32_t>> pictures;
    for (platform::Label* tool : {&f.LabelRTB, &f.LabelPic, &f.LabelHotspot, &f.LabelLab}) {
        EXPECT_EQ(tool->picture().widthPx(), 14) << tool->Caption();
        pictures.push_back(tool->picture().argb());
    }
    for (size_t i = 0; i < pictures.size(); ++i)
        for (size_t j = i + 1; j < pictures.size(); ++j) EXPECT_NE(pictures[i], pictures[j]) << i << " " << j;
    // The text tool is labelled Text, although its member is LabelRTB.
    EXPECT_EQ(f.LabelRTB.Caption(), "Text");
}

// A new element starts as its kind's template, and the overlay's fakes stand for their kinds.
TEST_F(Form1Design, ElementTemplatesAndOverlayFakesCarryTheirDesign) {
    // Member 1 of each element array is loaded from its template. The ASSERTs make sure the rows
    // below read a real member rather than whatever an absent one returns.
    Form1& f = form();
    ASSERT_TRUE(f.RTB.Load(1));
    ASSERT_TRUE(f.Pic.Load(1));
    ASSERT_TRUE(f.Hotspot.Load(1));
    ASSERT_TRUE(f.UniformText.Load(1));
    // Values are widened to int64 so that styles, flags and colour values sit in one table.
    struct Row {
        const char* what;
        std::int64_t actual, expected;
    };
    // Some properties are read on the element itself and others through ocx(); each row names the
    // layer its value comes from.
    const Row rows[] = {
        {"text: border style", f.RTB(1).BorderStyle(), 1},
        {"text: back colour", f.RTB(1).ocx().BackColor(), 0xC0FFC0},
        {"text: mask colour", f.RTB(1).MaskColor(), 0xFFFFFF},
        {"text: pointer", f.RTB(1).ocx().MousePointer(), 99},
        {"picture: AutoRedraw", f.Pic(1).AutoRedraw(), 1},
        {"hotspot: back style", f.Hotspot(1).BackStyle(), 0},
        {"hotspot: back colour", f.Hotspot(1).ocx().BackColor(), 0xFFFFFF},
        {"hotspot: mask colour", f.Hotspot(1).MaskColor(), 0xFFFFFF},
        {"hotspot: AutoRedraw", f.Hotspot(1).ocx().AutoRedraw(), 1},
        {"hotspot: pointer", f.Hotspot(1).ocx().MousePointer(), 99},
        {"label: multi-line", f.UniformText(1).MultiLine(), 1},
        {"label: back colour", f.UniformText(1).BackColor(), 0xC0FFFF},
        {"fake hotspot: back colour", f.FakeHotspot.BackColor(), 0xFF},
        {"fake hotspot: border style", f.FakeHotspot.BorderStyle(), 0},
        {"fake label: back colour", f.FakeUniformText.BackColor(), 0xC0FFFF},
        {"canvas outline: border style", f.Shape1.BorderStyle(), 3},
        {"canvas outline: back style", f.Shape1.BackStyle(), 0},
        {"hatch cut-out: AutoRedraw", f.PictureCrosshatchCutout.AutoRedraw(), 1},
    };
    for (const Row& r : rows) EXPECT_EQ(r.actual, r.expected) << r.what;
    // The tooltip text begins with a blank.
    EXPECT_EQ(f.UniformText(1).ToolTipText(), " Use ALT with right mouse click");
    // A new label member starts with no text.
    EXPECT_EQ(f.UniformText(1).Text(), "");
}

}  // namespace
}  // namespace kelvo

namespace kelvo {
namespace {

class ElementArrays : public test::EditorFixture {};

// Load makes a member that starts hidden and already carries its template's colour, border and
// back style.
TEST_F(ElementArrays, FacesTakeTheTemplatesDesignAndCarryPictures) {
    Form1& f = form();
    ASSERT_TRUE(f.RTB.Load(1));
    EXPECT_FALSE(f.RTB(1).Visible());
    EXPECT_EQ(f.RTB(1).ocx().BackColor(), 0xC0FFC0u);
    EXPECT_EQ(f.RTB(1).BorderStyle(), 1);
    EXPECT_EQ(f.RTB(1).BackStyle(), 1);
    ASSERT_TRUE(f.Hotspot.Load(2));
    EXPECT_EQ(f.Hotspot(2).BackStyle(), 0);
    // Loading an index that already exists returns false and leaves member 1 as it is.
    EXPECT_FALSE(f.RTB.Load(1)) << "an existing member is not loaded again";

    // A 4 x 3 picture filled with one colour; comparing the argb vectors shows the whole picture
    // was kept, not only its size.
    const platform::Picture hatch = platform::Picture::Filled(4, 3, platform::RGB(10, 20, 30));
    ASSERT_TRUE(f.Hotspot(2).setPicture(hatch));
    ASSERT_TRUE(f.Hotspot(2).setMaskPicture(hatch));
    EXPECT_EQ(f.Hotspot(2).Picture().argb(), hatch.argb());
    EXPECT_EQ(f.Hotspot(2).MaskPicture().widthPx(), 4);
    // Only member 2 of Hotspot was loaded in this test, so reading member 1 yields an empty
    // picture instead of failing.
    EXPECT_TRUE(f.Hotspot(1).Picture().empty()) << "a missing member is a detached stand-in";
}

// Form_Resize turns a normal window back to maximised, but leaves a minimised window minimised.
TEST_F(ElementArrays, ResizeKeepsTheWindowMaximisedUnlessMinimised) {
    Form1& f = form();
    f.setWindowState(platform::vbNormal);
    f.Form_Resize();
    EXPECT_EQ(f.WindowState(), platform::vbMaximized);
    f.setWindowState(platform::vbMinimized);
    f.Form_Resize();
    EXPECT_EQ(f.WindowState(), platform::vbMinimized);
}

}  // namespace
}  // namespace kelvo

namespace kelvo {
namespace {

class OtherForms : public test::EditorFixture {};

// Form2 and Form3 are built on first use: Loaded() is false until the call operator creates them.
TEST_F(OtherForms, CreatedOnFirstUseWithTheirDesignAndReleasedOnUnload) {
    EXPECT_FALSE(Forms().Form2.Loaded());
    EXPECT_FALSE(Forms().Form3.Loaded());
    // Creating the chooser does not show it: Visible stays false afterwards.
    Form3& chooser = Forms().Form3();
    EXPECT_EQ(chooser.Caption(), " Choose Wallpaper Motif");
    EXPECT_FALSE(chooser.Visible());
    EXPECT_TRUE(chooser.KeyPreview());
    // At design the load tray shows and the save tray is hidden, with index.htm and pictures as
    // the default names.
    EXPECT_TRUE(chooser.PictureLoadPicTray.Visible());
    EXPECT_FALSE(chooser.PictureSaveWebpageTray.Visible());
    EXPECT_EQ(chooser.TextSaveWebpageName.Text(), "index.htm");
    EXPECT_EQ(chooser.TextSavePicturePath.Text(), "pictures");
    EXPECT_TRUE(chooser.Option1.Value());
    Form2& download = Forms().Form2();
    EXPECT_EQ(download.Caption(), " Downloading pictures");
    EXPECT_EQ(download.CommandCancelDownload.Caption(), "Cancel Download");
    // UnloadForm releases the instance, and the next Form3() builds a new one from its design.
    EXPECT_TRUE(Forms().Form3.UnloadForm());
    EXPECT_FALSE(Forms().Form3.Loaded());
    EXPECT_EQ(Forms().Form3().Caption(), " Choose Wallpaper Motif") << "a fresh instance";
}

// The download window opens centred on the screen, as the chooser does.
TEST_F(OtherForms, TheDownloadWindowOpensCentredOnTheScreen) {
    Form2& f2 = Forms().Form2();
    Form3& f3 = Forms().Form3();
    f2.Show();
    f3.Show();
    // Positions are in twips; dividing by 15 turns the centre into pixels. For example, Left 3000
    // and Width 4500 give (3000 + 2250) / 15 = 350. The tolerance of 1 absorbs rounding when sizes
    // differ.
    const auto centre = [](const platform::Form& w) {
        return std::pair{int(w.Left() + w.Width() / 2) / 15, int(w.Top() + w.Height() / 2) / 15};
    };
    // A Left above zero shows the window was placed rather than left at the origin.
    EXPECT_GT(f2.Left(), 0);
    EXPECT_NEAR(centre(f2).first, centre(f3).first, 1);
    EXPECT_NEAR(centre(f2).second, centre(f3).second, 1);
    f2.Hide();
    f3.Hide();
}

}  // namespace
}  // namespace kelvo
