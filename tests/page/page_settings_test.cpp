// The header panel and its files, the background colour, the wallpaper commands and Preview.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "forms/forms.h"
#include "output/mht_export.h"
#include "page/header_info.h"
#include "page/wallpaper.h"
#include "platform/vb.h"
#include "shared/state.h"
#include "snapshots/snapshots.h"
#include "support/editor_fixture.h"

namespace kelvo::test {
namespace {

// PageSettings adds nothing to EditorFixture; every test here drives the editor through form(),
// S() and ui(), and checks the fixture's files relative to the working area.
class PageSettings : public EditorFixture {};

TEST_F(PageSettings, HeaderTextsGoThroughTheirFilesUnchanged) {
    Form1& f = form();
    f.Header_Click();
    EXPECT_TRUE(f.PictureHeaderInfo.Visible());
    // The trailing blank must survive: title.txt is expected as "My page \r\n", so nothing trims
    // the title on its way to the file.
    f.TextPageTitle.setText("My page ");
    f.TextPageDescription.setText("first\r\nsecond");
    // The keywords already end in CRLF and writing adds one more, giving "a, b\r\n\r\n"; reading
    // back (checked further down) drops only that added CRLF, so the box shows "a, b\r\n" again.
    f.TextKeywords.setText("a, b\r\n");
    f.CheckPageScrollbar.setValue(0);
    f.CommandHeaderInfoOK_Click();
    EXPECT_FALSE(f.PictureHeaderInfo.Visible());
    EXPECT_EQ(readFile("header/title.txt"), "My page \r\n");
    EXPECT_EQ(readFile("header/description.txt"), "first\r\nsecond\r\n");
    EXPECT_EQ(readFile("header/keywords.txt"), "a, b\r\n\r\n");
    EXPECT_EQ(readFile("header/scrollbar.txt"), "0\r\n");
    // No step is taken, but the recovery archive holds the header once written.
    ASSERT_TRUE(output::Finish_MHT_Archive());
    EXPECT_NE(readFile("_output.mht").find("\r\n<title>My page </title>\r\n"), std::string::npos);

    // Typed and cancelled: Header... reads the files back.
    f.Header_Click();
    f.TextPageDescription.setText("changed");
    f.CheckPageScrollbar.setValue(1);
    f.CommandHeaderInfoCancel_Click();
    EXPECT_EQ(readFile("header/description.txt"), "first\r\nsecond\r\n");
    f.Header_Click();
    EXPECT_EQ(f.TextPageTitle.Text(), "My page ");
    EXPECT_EQ(f.TextPageDescription.Text(), "first\r\nsecond");
    EXPECT_EQ(f.TextKeywords.Text(), "a, b\r\n");
    EXPECT_EQ(f.CheckPageScrollbar.Value(), 0);

    // Written again after reading: no growth.
    f.CommandHeaderInfoOK_Click();
    f.Header_Click();
    f.CommandHeaderInfoOK_Click();
    EXPECT_EQ(readFile("header/description.txt"), "first\r\nsecond\r\n");
    EXPECT_EQ(readFile("header/keywords.txt"), "a, b\r\n\r\n");
}

TEST_F(PageSettings, AHeaderRecoveryArchiveThatCouldNotBeWrittenIsToldAtTheNextStep) {
    Form1& f = form();
    // A folder holds the archive's name, so writing the archive fails.
    std::filesystem::create_directories(path("_output.mht"));  // no archive can replace a folder
    f.Header_Click();
    f.TextPageTitle.setText("My page");
    f.CommandHeaderInfoOK_Click();
    // The failure shows nothing at OK; it is reported once, at the next Take_Snapshot, with a box
    // saying the previous recovery copy is kept.
    EXPECT_TRUE(ui().msgBoxes.empty()) << "being written";
    snapshots::Take_Snapshot();
    ASSERT_EQ(ui().msgBoxes.size(), 1u);
    EXPECT_NE(ui().msgBoxes[0].prompt.find("The previous recovery copy is kept."), std::string::npos);
}

TEST_F(PageSettings, AnEmptyScrollbarFileTicksTheBoxAndABadOneIsSkipped) {
    Form1& f = form();
    f.CheckPageScrollbar.setValue(0);
    // An empty scrollbar file ticks the box (value 1); the following "99999" is not taken, so the
    // box keeps the 1 from the previous read.
    writeFile("header/scrollbar.txt", "");
    f.Header_Click();
    EXPECT_EQ(f.CheckPageScrollbar.Value(), 1);
    writeFile("header/scrollbar.txt", "99999\r\n");
    f.Header_Click();
    EXPECT_EQ(f.CheckPageScrollbar.Value(), 1);
}

TEST_F(PageSettings, CancelInTheColourDialogKeepsTheColour) {
    S().PageBackgroundColour = 0xFFFFFF;
    form().CommonDialog1.Color = 0x00FF00;
    // confirm=false plays Cancel in the colour dialog: neither the dialog's preset green nor
    // anything else reaches PageBackgroundColour; the confirmed answer below sets 0x336699.
    ui().dialogAnswers.push_back({.confirm = false});
    form().WebpageBackgroundColour_Click();
    EXPECT_EQ(S().PageBackgroundColour, 0xFFFFFF);
    ui().dialogAnswers.push_back({.confirm = true, .color = 0x336699});
    form().WebpageBackgroundColour_Click();
    EXPECT_EQ(S().PageBackgroundColour, 0x336699);
}

TEST_F(PageSettings, TilesCoverTheCanvasAndAnEmptyTileNeedsNone) {
    struct Case {
        double length, tile;
        int tiles;
    };
    // Worked cases: 15360/1500 = 10.24 needs 11 tiles, 15360/1920 = 8 exactly needs 8, 1000/1500
    // still needs 1; a zero tile or a zero length needs 0.
    const Case cases[] = {{15360, 1500, 11}, {15360, 1920, 8}, {1000, 1500, 1}, {15360, 0, 0}, {0, 1500, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(page::Tile_Count(c.length, c.tile), c.tiles) << c.length << "/" << c.tile;
}

TEST_F(PageSettings, NoWallpaperAsksWhenConfirmDeletesIsTicked) {
    Form1& f = form();
    writeFile("wallpaper/sky.gif", "GIF89a");
    S().WallpaperFileName = "/photos/sky.gif";
    f.Xwallpaper.setEnabled(true);
    f.ConfirmDeletes.setChecked(true);
    // The first click answers the confirmation with Cancel: the file, the stored name and the
    // enabled command all stay.
    ui().msgBoxAnswers = {platform::vbCancel};
    f.Xwallpaper_Click();
    ASSERT_EQ(ui().msgBoxes.size(), 1u);
    EXPECT_EQ(ui().msgBoxes[0].prompt, "Confirm wallpaper delete?");
    EXPECT_TRUE(exists("wallpaper/sky.gif"));
    EXPECT_TRUE(f.Xwallpaper.Enabled());

    // With Confirm Deletes off no second box appears (the count stays 1); the file is deleted, the
    // name cleared and the command greyed.
    f.ConfirmDeletes.setChecked(false);
    f.Xwallpaper_Click();
    EXPECT_EQ(ui().msgBoxes.size(), 1u);
    EXPECT_FALSE(exists("wallpaper/sky.gif"));
    EXPECT_TRUE(S().WallpaperFileName.empty());
    EXPECT_FALSE(f.Xwallpaper.Enabled());
}

TEST_F(PageSettings, WallpaperOpensTheChooserOnTheRememberedFolder) {
    writeFile("walls/a.jpg", "x");
    // The remembered folder is read from DirInUse_wallpaper.txt, one line ended by CRLF, and the
    // chooser's folder list opens there.
    writeFile("DirInUse_wallpaper.txt", path("walls") + "\r\n");
    form().Wallpaper_Click();
    Form3& f3 = Forms().Form3();
    EXPECT_EQ(f3.Caption(), " Choose Wallpaper Motif");
    EXPECT_EQ(f3.Command1.Caption(), "Select Pic");
    EXPECT_EQ(f3.Dir1.Path(), path("walls"));
    EXPECT_EQ(f3.File1.Pattern(), "*.jpg;*.gif;*.png;*.bmp");
    EXPECT_TRUE(f3.Visible());
}

TEST_F(PageSettings, PreviewShowsTheWrittenPageAndEndPreviewGivesBackTheMenus) {
    Form1& f = form();
    // Step 1 holds one picture, and a stale _output.htm is present, so finding sun.bmp in it
    // proves that Preview rewrote the page.
    S().UndoIndex = 1;
    writeFile("snapshots/1/pictures.txt", "1,0,0,150,150\r\n");
    writeFile("snapshots/1/pictures/1_a_sun.bmp", "bmp");
    writeFile("_output.htm", "stale");
    f.Undo.setEnabled(true);
    f.Redo.setEnabled(false);
    // A scrolled grid is brought back to top 0 by Preview, and it stays there after End Preview.
    f.PictureGrid.setTop(-3000);

    f.Preview_Click();
    EXPECT_EQ(f.Preview.Caption(), "End Preview");
    EXPECT_NE(readFile("_output.htm").find("sun.bmp"), std::string::npos);
    EXPECT_NE(f.WebBrowser1.LocationURL().find("_output.htm"), std::string::npos);
    EXPECT_TRUE(f.WebBrowser1.Visible());
    EXPECT_EQ(f.WebBrowser1.Left(), 0);
    EXPECT_EQ(f.WebBrowser1.Top(), 0);
    EXPECT_EQ(f.PictureGrid.Top(), 0);
    EXPECT_FALSE(f.ControlPanel.Visible());
    EXPECT_FALSE(f.VScroll1.Visible());
    // While previewing, only Preview, Help and Quit stay usable.
    for (pf::Menu* m : {&f.File, &f.Edit, &f.Undo, &f.Options}) EXPECT_FALSE(m->Enabled()) << m->Caption();
    for (pf::Menu* m : {&f.Preview, &f.Help, &f.Quit}) EXPECT_TRUE(m->Enabled()) << m->Caption();

    f.Preview_Click();
    EXPECT_EQ(f.Preview.Caption(), "Preview");
    // End Preview parks the browser below the grid, at the grid's height plus 1000.
    EXPECT_EQ(f.WebBrowser1.Top(), f.PictureGrid.Height() + 1000);
    EXPECT_TRUE(f.ControlPanel.Visible());
    EXPECT_TRUE(f.VScroll1.Visible());
    EXPECT_TRUE(f.File.Enabled());
    // The menus come back as they were before Preview: Undo enabled, Redo still disabled.
    EXPECT_TRUE(f.Undo.Enabled());
    EXPECT_FALSE(f.Redo.Enabled());
    EXPECT_EQ(f.PictureGrid.Top(), 0);
}

}  // namespace
}  // namespace kelvo::test
