// Dragging the floating panels, Help and About.

#include <gtest/gtest.h>

#include "shared/file_ops.h"
#include "shared/state.h"
#include "support/editor_fixture.h"

namespace kelvo {
namespace {

class Panels : public test::EditorFixture {
protected:
    // The horizontal value is given in twips and the vertical in pixels: the canvas test below
    // places the canvas at -(h + 1) across and -15 (v + 1) down from these same two numbers. Both
    // maxima are set before the values.
    void scrollCanvas(int hTwips, int vPixels) {
        Form1& f = form();
        f.HScroll1.setMax(30000);
        f.VScroll1.setMax(2000);
        f.HScroll1.setValue(hTwips);
        f.VScroll1.setValue(vPixels);
    }
};

// The panel starts at 7000,3120. The grab point comes from the vbEnter call only. A drop on
// LabelPic is turned into panel coordinates by adding the label's Left and Top, and the panel then
// moves by that point minus the grab point. For example, with LabelPic at Left 120, x is 100 + 120
// - 300 = -80, so Left ends at 6920. A finished drop sets PanelDragGrabbed back to 0.
TEST_F(Panels, ControlPanelDroppedOnItselfMovesByThePointerDisplacement) {
    Form1& f = form();
    scrollCanvas(600, 40);
    f.ControlPanel_DragOver(f.ControlPanel, 300, 200, platform::vbEnter);
    f.ControlPanel_DragOver(f.ControlPanel, 900, 900, platform::vbOver);  // grab point stays
    f.LabelPic_DragDrop(f.LabelPic, 100, 50);
    // Drop point: the tool's place on the panel plus the panel's place.
    const float dx = (100 + f.LabelPic.Left()) - 300;
    const float dy = (50 + f.LabelPic.Top()) - 200;
    // The canvas was scrolled to 600,40 first, yet the expected place holds no scroll term.
    EXPECT_FLOAT_EQ(f.ControlPanel.Left(), 7000 + dx);
    EXPECT_FLOAT_EQ(f.ControlPanel.Top(), 3120 + dy);
    EXPECT_EQ(S().PanelDragGrabbed, 0);
}

// With h = 2400 the canvas Left is -2401, and the window x 10000 becomes the canvas x 12401. The
// panel must still move by 2000 and 600 alone. The tolerances allow 1 twip across and 15 twips,
// one pixel at 15 twips each, down.
TEST_F(Panels, DropOnTheScrolledCanvasMovesByTheDisplacementNotTheScroll) {
    Form1& f = form();
    const int h = 2400, v = 300;
    scrollCanvas(h, v);
    // The canvas lies at Left -(h + 1), Top -15 (v + 1) under the window.
    f.PictureGrid.setLeft(-float(h) - 1);
    f.PictureGrid.setTop(-15.0f * float(v + 1));
    f.ControlPanel_DragOver(f.ControlPanel, 1000, 500, platform::vbEnter);
    // The pointer 2000 twips right and 600 down of the grab point, over the canvas.
    const float windowX = 7000 + 1000 + 2000, windowY = 3120 + 500 + 600;
    f.PictureGrid_DragDrop(f.PictureGrid, windowX - f.PictureGrid.Left(), windowY - f.PictureGrid.Top());
    EXPECT_NEAR(f.ControlPanel.Left(), 7000 + 2000, 1.0f);
    EXPECT_NEAR(f.ControlPanel.Top(), 3120 + 600, 15.0f);
}

// Dropping at the grab point leaves the panel at 7000,3120. Then, from a fractional Top of 3120.5,
// a drop at 200,500 moves Left by 200 - 500 = -300 to 6700 and leaves the half twip of Top exactly
// as it was.
TEST_F(Panels, DropAtTheGrabPointAndHorizontalDrags) {
    Form1& f = form();
    f.ControlPanel_DragOver(f.ControlPanel, 500, 500, platform::vbEnter);
    f.ControlPanel_DragDrop(f.ControlPanel, 500, 500);
    EXPECT_EQ(f.ControlPanel.Left(), 7000);
    EXPECT_EQ(f.ControlPanel.Top(), 3120);
    EXPECT_EQ(S().PanelDragGrabbed, 0);

    f.ControlPanel.setTop(3120.5f);
    f.ControlPanel_DragOver(f.ControlPanel, 500, 500, platform::vbEnter);
    f.ControlPanel_DragDrop(f.ControlPanel, 200, 500);
    EXPECT_EQ(f.ControlPanel.Left(), 6700);
    EXPECT_EQ(f.ControlPanel.Top(), 3120.5f);
}

// The grab points 100,100 from the two drags that ended on the scroll bar and on the form must not
// carry over. The last drag, grabbed at 2000 and dropped at 2300, gives 7000 + 300 = 7300, not a
// move measured from 100.
TEST_F(Panels, ADragEndingWhereNoRelayRunsLeavesNoStaleGrabPoint) {
    Form1& f = form();
    // Released on a scroll bar: nothing moves, and the drag is over.
    f.ControlPanel_DragOver(f.ControlPanel, 100, 100, platform::vbEnter);
    f.VScroll1.DragDrop(f.ControlPanel, 10, 10);
    EXPECT_EQ(S().PanelDragGrabbed, 0);
    EXPECT_EQ(f.ControlPanel.Left(), 7000);
    // Released outside the window (the form receives it).
    f.ControlPanel_DragOver(f.ControlPanel, 100, 100, platform::vbEnter);
    f.DragDrop(f.ControlPanel, -500, -500);
    EXPECT_EQ(S().PanelDragGrabbed, 0);
    // The next drag moves by its own displacement.
    f.ControlPanel_DragOver(f.ControlPanel, 2000, 1000, platform::vbEnter);
    f.ControlPanel_DragDrop(f.ControlPanel, 2300, 1000);
    EXPECT_EQ(f.ControlPanel.Left(), 7300);
    EXPECT_EQ(f.ControlPanel.Top(), 3120);
}

TEST_F(Panels, LinkDialogDroppedOnAnOptionCountsTheOptionsFrame) {
    Form1& f = form();
    f.ControlPanel.setVisible(false);
    f.PictureHotspotCallSelectorHolder.setVisible(true);
    f.PictureHotspotCallSelectorHolder_DragOver(f.PictureHotspotCallSelectorHolder, 100, 100,
                                                platform::vbEnter);
    // OptionSendEmail sits at 0,720 in the frame at 720,1200 in the dialog.
    f.OptionSendEmail_DragDrop(f.OptionSendEmail, 10, 10);
    // The dialog starts at 240,240. Across: 10 + 0 + 720 - 100 = 630, giving 870. Down: 10 + 720 +
    // 1200 - 100 = 1830, giving 2070. ControlPanel is hidden and must not move.
    EXPECT_FLOAT_EQ(f.PictureHotspotCallSelectorHolder.Left(), 240 + (10 + 720) - 100);
    EXPECT_FLOAT_EQ(f.PictureHotspotCallSelectorHolder.Top(), 240 + (10 + 720 + 1200) - 100);
    EXPECT_EQ(f.ControlPanel.Left(), 7000);
}

// The tray starts at 4440,3600 and is grabbed at 200,200. The drop point encodes a move of +1000
// across and -300 down. The canvas scroll set here enters neither expected value, and the hidden
// ControlPanel stays put.
TEST_F(Panels, FontTrayOnTheCanvasMovesWithTheVisiblePanelsMover) {
    Form1& f = form();
    scrollCanvas(1200, 100);
    f.PictureFontChooserTray.setVisible(true);
    f.ControlPanel.setVisible(false);
    f.PictureFontChooserTray_DragOver(f.PictureFontChooserTray, 200, 200, platform::vbEnter);
    // Dropped on the canvas: its point is the canvas point itself.
    f.PictureGrid_DragDrop(f.PictureGrid, 4440 + 200 + 1000, 3600 + 200 - 300);
    EXPECT_FLOAT_EQ(f.PictureFontChooserTray.Left(), 4440 + 1000);
    EXPECT_FLOAT_EQ(f.PictureFontChooserTray.Top(), 3600 - 300);
    EXPECT_EQ(f.ControlPanel.Left(), 7000);
}

// Without the installed guide, Help opens the address shown on LabelHelpURL. Once the file exists,
// it opens the file's path instead. Neither case starts a program through the shell.
TEST_F(Panels, HelpOpensTheFileOrTheWebAddress) {
    Form1& f = form();
    Kill(path("help/kelvo_help.html"));  // start-up installed the guide: without it, the web help
    f.Internet_Click();
    ASSERT_EQ(ui().opened.size(), 1u);
    EXPECT_EQ(ui().opened[0], f.LabelHelpURL.Caption());
    // rfind with position 0 matches only at the start, so this checks that the address begins with
    // "http".
    EXPECT_EQ(ui().opened[0].rfind("http", 0), 0u);

    writeFile("help/kelvo_help.html", "help");
    f.Internet_Click();
    ASSERT_EQ(ui().opened.size(), 2u);
    EXPECT_EQ(ui().opened[1], path("help/kelvo_help.html"));
    EXPECT_TRUE(ui().shells.empty());
}

// Without quintarelle_help.html, Contents starts call_zentrow.exe with no arguments and normal
// focus. Once the file exists it is opened, and the shell count stays at 1, so nothing more is
// started.
TEST_F(Panels, HiddenContentsOpensItsOwnHelpFileOrStartsTheOutsideProgram) {
    Form1& f = form();
    f.Contents_Click();
    ASSERT_EQ(ui().shells.size(), 1u);
    EXPECT_EQ(ui().shells[0].program, path("call_zentrow.exe"));
    EXPECT_TRUE(ui().shells[0].args.empty());
    EXPECT_EQ(ui().shells[0].windowStyle, platform::vbNormalFocus);
    EXPECT_TRUE(ui().opened.empty());

    writeFile("help/quintarelle_help.html", "help");
    f.Contents_Click();
    ASSERT_EQ(ui().opened.size(), 1u);
    EXPECT_EQ(ui().opened[0], path("help/quintarelle_help.html"));
    EXPECT_EQ(ui().shells.size(), 1u);
}

// About places the panel at 2280,360 and fills the version label. A right-button press on the
// panel hides it, which shows that the button does not matter. A click on the version label hides
// it as well.
TEST_F(Panels, AboutShowsAtItsPlaceAndAnyPressHidesIt) {
    Form1& f = form();
    f.About_Click();
    EXPECT_TRUE(f.PictureAbout.Visible());
    EXPECT_EQ(f.PictureAbout.Left(), 2280);
    EXPECT_EQ(f.PictureAbout.Top(), 360);
    EXPECT_EQ(f.LabelVersion.Caption(), "# 1.302");
    f.PictureAbout_MouseDown(platform::vbRightButton, 0, 10, 10);
    EXPECT_FALSE(f.PictureAbout.Visible());
    f.About_Click();
    f.LabelVersion_Click();
    EXPECT_FALSE(f.PictureAbout.Visible());
}

}  // namespace
}  // namespace kelvo
