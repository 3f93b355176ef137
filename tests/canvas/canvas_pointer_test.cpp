// Pointer handlers of the bare canvas, driven as the window system calls them: the paste point
// and the Text menu on a press, the readout on a move, a label held and moved on the canvas
// itself, the drawing road, and the first release after a drop.

#include <gtest/gtest.h>

#include "canvas/handlers.h"
#include "shared/state.h"
#include "canvas_fixture.h"

namespace kelvo {
namespace {

class CanvasPointer : public test::CanvasFixture {
protected:
    CanvasPointer() : CanvasFixture({.atTop = true}) {}
};

// Each case gives a press point, whether the paste snap is ticked, and the paste point expected;
// with the snap off the paste point is the press point itself.
TEST_F(CanvasPointer, CanvasPressKeepsThePastePointSnappedWhenAsked) {
    struct Case {
        float x, y;
        bool snap;
        float pasteX, pasteY;
    };
    const Case cases[] = {{250, 130, true, 240, 120},
                          {59, 130, true, 59, 120},
                          {300, 299, true, 360, 299},
                          {250, 130, false, 250, 130}};
    Form1& f = form();
    for (const Case& c : cases) {
        // The form is reused across cases, so the paste snap is set again for each one.
        f.SnapToGridPaste.setChecked(c.snap);
        // Hiding SelectAll first means the visibility checked at the end can only come from this
        // press.
        f.SelectAll.setVisible(false);
        f.PictureGrid_MouseDown(1, 0, c.x, c.y);
        EXPECT_EQ(S().GridClickX, c.x);
        EXPECT_EQ(S().PasteX, c.pasteX) << c.x << "," << c.y;
        EXPECT_EQ(S().PasteY, c.pasteY) << c.x << "," << c.y;
        EXPECT_TRUE(f.SelectAll.Visible());
    }
}

TEST_F(CanvasPointer, CanvasReadoutRoundsHalvesToEven) {
    Form1& f = form();
    f.PictureGrid_MouseMove(0, 0, 22.5f, 37.5f);
    EXPECT_EQ(f.LabelMouseLoc.Caption(), "1,2");
    EXPECT_TRUE(f.PictureMouseLocHolder.Visible());
    EXPECT_FALSE(f.PictureMouseLocFakeHolder.Visible());
    // 300 and 450 twips are exactly 20 and 30 pixels at 15 twips a pixel, so no rounding is
    // involved here.
    f.PictureGrid_MouseMove(0, 0, 300, 450);
    EXPECT_EQ(f.LabelMouseLoc.Caption(), "20,30");
    // -15 twips is exactly -1; 29.9 twips is about 1.99 pixels and reads as 2.
    EXPECT_EQ(canvas::Pixel_Readout(-15, 29.9), "-1,2");
}

TEST_F(CanvasPointer, RightPressWhileEditingPopsUpTheTextMenuOnly) {
    Form1& f = form();
    f.RTBox.setEnabled(true);
    S().DrawArmed = 1;
    f.setMousePointer(2);
    // Button 2 is the right button; the rich-text box is enabled and a tool is armed, yet the
    // press must start no drawing.
    f.PictureGrid_MouseDown(2, 0, 700, 800);
    ASSERT_EQ(ui().popups.size(), 1u);
    EXPECT_EQ(ui().popups[0].menuCaption, "Text");
    EXPECT_EQ(ui().popups[0].flags, 2);
    // 700 / 15 is about 46.7 pixels, which rounds to 47.
    EXPECT_EQ(ui().popups[0].xPx, 47);  // 700 twips, the canvas X unscrolled
    EXPECT_EQ(S().DragDrawing, 0);
    EXPECT_FALSE(f.Shape1.Visible());
}

TEST_F(CanvasPointer, LabelHeldOnTheCanvasMovesAndIsCommittedAsTheOutlineStands) {
    Form1& f = form();
    addLabel(1, 1200, 1200, 600, 300);
    // Button 2 on label 1 picks the label up, and the outline shape appears.
    f.UniformText_MouseDown(1, 2, 0, 0, 0);
    ASSERT_EQ(S().GestureActive, 1);
    EXPECT_TRUE(f.Shape1.Visible());

    f.PictureGrid_MouseMove(0, 0, 1500, 1350);  // inside
    EXPECT_EQ(f.PictureGrid.MousePointer(), 15);
    f.PictureGrid_MouseDown(1, 0, 1500, 1350);
    // The move is 37 twips right and 11 down, so the committed label should sit at 1237, 1211.
    f.PictureGrid_MouseMove(1, 0, 1537, 1361);
    f.PictureGrid_MouseUp(1, 0, 1537, 1361);
    EXPECT_EQ(S().GestureActive, 1);            // a release leaves it held
    f.PictureGrid_MouseMove(0, 0, 9000, 9000);  // outside: arrow
    EXPECT_EQ(f.PictureGrid.MousePointer(), 1);
    // A press outside the outline drops the label, which commits it where the outline stands.
    f.PictureGrid_MouseDown(1, 0, 9000, 9000);

    const platform::TextBox& label = f.UniformText(1);
    EXPECT_EQ(label.Left(), 1237);
    EXPECT_EQ(label.Top(), 1211);
    EXPECT_EQ(label.Width(), 600);
    EXPECT_TRUE(label.Visible());
    EXPECT_TRUE(f.Shape1.Visible());
    EXPECT_EQ(S().GestureActive, 0);
    EXPECT_TRUE(f.HScroll1.Visible());
    EXPECT_EQ(S().UndoMax, 0);
}

TEST_F(CanvasPointer, CanvasDrawingRoadLoadsTheElementAtThePress) {
    Form1& f = form();
    S().DrawArmed = 1;
    S().ElementKind = "hotspot";
    S().NewElementIndex = 2;
    S().CurrentHotspotIndex = 2;
    f.setMousePointer(2);
    // The press alone loads hotspot 2, hidden, and raises the count to 2.
    f.PictureGrid_MouseDown(1, 0, 900, 900);
    ASSERT_TRUE(f.Hotspot.exists(2));
    EXPECT_FALSE(f.Hotspot(2).Visible());
    EXPECT_EQ(S().HotspotCount, 2);
    f.PictureGrid_MouseMove(1, 0, 1500, 1200);
    // The band from 900,900 to 1500,1200 gives a hotspot 600 twips wide and 300 high.
    f.PictureGrid_MouseUp(1, 0, 1500, 1200);
    EXPECT_EQ(f.Hotspot(2).Left(), 900);
    EXPECT_EQ(f.Hotspot(2).Width(), 600);
    EXPECT_EQ(f.Hotspot(2).Height(), 300);
    EXPECT_TRUE(f.Hotspot(2).Visible());
    EXPECT_EQ(f.Hotspot(2).MousePointer(), 99);
    EXPECT_EQ(S().DrawArmed, 0);
    EXPECT_EQ(S().ElementKind, "");
    EXPECT_FALSE(f.Shape1.Visible());
    // Drawing writes no hotspot file.
    EXPECT_FALSE(exists("hotspots/2.txt"));
    EXPECT_EQ(S().UndoMax, 0);
}

TEST_F(CanvasPointer, FirstCanvasReleaseAfterADropShowsThePanelAndNothingElse) {
    Form1& f = form();
    S().ShowPanelOnGridMouseUp = 1;
    S().DrawArmed = 1;
    f.ControlPanel.setVisible(false);
    // The waiting flag is cleared by this release, while the armed tool is left as it was.
    f.PictureGrid_MouseUp(1, 0, 0, 0);
    EXPECT_TRUE(f.ControlPanel.Visible());
    EXPECT_EQ(S().ShowPanelOnGridMouseUp, 0);
    EXPECT_EQ(S().DrawArmed, 1);
}

}  // namespace
}  // namespace kelvo
