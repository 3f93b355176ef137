// Picture and hotspot pointer handlers, the canvas's own pointer handlers and horizontal
// scrolling, driven as the window system calls them.

#include <gtest/gtest.h>

#include "canvas/handlers.h"
#include "shared/state.h"
#include "support/editor_fixture.h"

namespace kelvo {
namespace {

class Elements : public test::EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        form().VScroll1.setValue(0);
    }
    platform::PictureBox& picture(int i, float l, float t, float w, float h) {
        Form1& f = form();
        f.Pic.Load(i);
        f.Pic(i).Move(l, t, w, h);
        f.Pic(i).setVisible(true);
        if (S().PicCount < i) S().PicCount = int16_t(i);
        return f.Pic(i);
    }
    SurfaceFace& hotspot(int i) {
        Form1& f = form();
        f.Hotspot.Load(i);
        f.Hotspot(i).Move(600.0f * float(i), 600, 480, 480);
        f.Hotspot(i).setVisible(true);
        if (S().HotspotCount < i) S().HotspotCount = int16_t(i);
        return f.Hotspot(i);
    }
};

TEST_F(Elements, RightPressPicksThePictureUpOntoTheOverlay) {
    Form1& f = form();
    f.HScroll1.setValue(240);
    f.VScroll1.setValue(10);
    picture(2, 1000, 2000, 600, 400);
    f.ControlPanel.setVisible(true);
    f.Pic_MouseDown(2, 2, 0, 0, 0);
    const State& s = S();
    EXPECT_EQ(s.GestureActive, 1);
    EXPECT_EQ(s.BlockShift, 0);
    EXPECT_EQ(s.MoveOriginLeft, 1000);
    EXPECT_EQ(s.MoveOriginTop, 2000);
    EXPECT_EQ(s.CurrentPicIndex, 2);
    EXPECT_EQ(s.ElementKind, "picture");
    EXPECT_FALSE(f.Pic(2).Visible());
    EXPECT_TRUE(f.PictureFake.Visible());
    EXPECT_TRUE(f.FakeShape.Visible());
    EXPECT_EQ(f.FakeShape.Left(), 1000 - 240);
    EXPECT_EQ(f.FakeShape.Top(), 2000 - 150);
    EXPECT_EQ(f.FakeShape.Width(), 600);
    EXPECT_FALSE(f.FakePic.Visible());
    EXPECT_FALSE(f.ControlPanel.Visible());
    EXPECT_FALSE(f.HScroll1.Visible());
    EXPECT_EQ(f.MousePointer(), 15);
    EXPECT_EQ(f.PictureFake.MousePointer(), 15);
    EXPECT_FALSE(f.File.Enabled());
    EXPECT_FALSE(f.Undo.Enabled());
    EXPECT_FALSE(f.Edit.Enabled());
}

TEST_F(Elements, OnlyShiftAloneArmsTheBlockShiftAndOtherButtonsPickNothingUp) {
    Form1& f = form();
    picture(1, 0, 0, 300, 300);
    hotspot(1);
    f.Hotspot_MouseDown(1, 2, 3, 0, 0);  // Shift and Ctrl
    EXPECT_EQ(S().BlockShift, 0);
    EXPECT_EQ(S().MovedHotspotIndex, 1);
    S().GestureActive = 0;

    S().PictureCutPending = 1;
    f.Pic_MouseDown(1, 1, 0, 0, 0);
    EXPECT_EQ(S().PictureCutPending, 0);
    EXPECT_EQ(S().GestureActive, 0);
    EXPECT_TRUE(f.Pic(1).Visible());

    f.Pic_MouseDown(1, 2, 1, 0, 0);
    EXPECT_EQ(S().BlockShift, 1);
}

TEST_F(Elements, ReleaseSelectsUnlessRightButtonOrAMoveRuns) {
    Form1& f = form();
    picture(4, 0, 0, 300, 300);
    S().DrawArmed = 1;
    f.Pic_MouseUp(4, 2, 0, 0, 0);
    EXPECT_EQ(S().DrawArmed, 1);
    EXPECT_EQ(S().ElementKind, "");

    S().DragMoving = 1;
    f.Pic_MouseUp(4, 1, 0, 0, 0);
    EXPECT_EQ(S().DrawArmed, 0);
    EXPECT_EQ(S().ElementKind, "");

    S().DragMoving = 0;
    f.Hotspot_MouseUp(7, 1, 0, 0, 0);
    EXPECT_EQ(S().ElementKind, "hotspot");
    EXPECT_EQ(S().CurrentHotspotIndex, 7);
    f.Pic_MouseUp(4, 4, 0, 0, 0);
    EXPECT_EQ(S().ElementKind, "picture");
    EXPECT_EQ(S().CurrentPicIndex, 4);
    EXPECT_EQ(S().CurrentHotspotIndex, 7);
}

TEST_F(Elements, HotspotHoverHighlightsItAndTheWalkStopsAtAHiddenOne) {
    Form1& f = form();
    for (int i = 1; i <= 5; ++i) hotspot(i).setBackStyle(1);
    f.Hotspot(2).setVisible(false);
    f.Hotspot(4).setBackStyle(0);
    f.Hotspot_MouseMove(4, 0, 0, 22.5f, 37.5f);
    EXPECT_EQ(f.Hotspot(4).BackStyle(), 1);
    EXPECT_EQ(f.Hotspot(1).BackStyle(), 0);
    EXPECT_EQ(f.Hotspot(3).BackStyle(), 1);
    EXPECT_EQ(f.Hotspot(5).BackStyle(), 1);
    EXPECT_EQ(S().HoverElementIndex, 4);
    EXPECT_EQ(f.Hotspot(4).ToolTipText(), " Hotspot 4");
    // Hotspot 4 stands at 2400, 600: canvas pixels of the pointer.
    EXPECT_EQ(f.LabelMouseLoc.Caption(), "161,42");
    EXPECT_EQ(f.LabelMouseLocFake.Caption(), "161,42");
}

TEST_F(Elements, PictureHoverShowsItsTooltipAndReadout) {
    Form1& f = form();
    picture(3, 300, 450, 300, 300);
    f.Pic_MouseMove(3, 0, 0, 0, 0);
    EXPECT_EQ(f.Pic(3).ToolTipText(), " Picture 3");
    EXPECT_EQ(f.LabelMouseLoc.Caption(), "20,30");
}

TEST_F(Elements, DoubleClickOpensTheChooserOnTheRememberedFolder) {
    Form1& f = form();
    const std::string folder = workDir() + "/mine";
    writeFile("mine/a.jpg", "x");
    writeFile("mine/b.txt", "x");
    writeFile("DirInUse_pictures.txt", folder + "\r\n");
    S().ChosenFilePath = "old.jpg";
    f.Pic_DblClick(5);
    Form3& c = Forms().Form3();
    EXPECT_EQ(S().CurrentPicIndex, 5);
    EXPECT_EQ(S().ChosenFilePath, "");
    EXPECT_EQ(S().ChooserFolderPictures, folder);
    EXPECT_EQ(c.Caption(), " Choose Picture");
    EXPECT_EQ(c.Command1.Caption(), "Select Pic");
    EXPECT_EQ(c.Label1.Caption(), "To preview, click on the filenames below:");
    EXPECT_EQ(c.Dir1.Path(), folder);
    EXPECT_EQ(c.File1.Path(), folder);
    EXPECT_EQ(c.File1.Pattern(), "*.jpg;*.gif;*.png;*.bmp");
    ASSERT_EQ(c.File1.ListCount(), 1);
    EXPECT_EQ(c.File1.List(0), "a.jpg");
    EXPECT_TRUE(c.Option1.Value());
    EXPECT_TRUE(c.Visible());
    EXPECT_FALSE(f.RTBox.Enabled());

    // Without the file the folder last held stays in use.
    std::remove(path("DirInUse_pictures.txt").c_str());
    c.Hide();
    f.Pic_DblClick(5);
    EXPECT_EQ(S().ChooserFolderPictures, folder);
    EXPECT_EQ(Forms().Form3().Dir1.Path(), folder);
}

TEST_F(Elements, CanvasPressKeepsThePastePointSnappedWhenAsked) {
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
        f.SnapToGridPaste.setChecked(c.snap);
        f.SelectAll.setVisible(false);
        f.PictureGrid_MouseDown(1, 0, c.x, c.y);
        EXPECT_EQ(S().GridClickX, c.x);
        EXPECT_EQ(S().PasteX, c.pasteX) << c.x << "," << c.y;
        EXPECT_EQ(S().PasteY, c.pasteY) << c.x << "," << c.y;
        EXPECT_TRUE(f.SelectAll.Visible());
    }
}

TEST_F(Elements, CanvasReadoutRoundsHalvesToEven) {
    Form1& f = form();
    f.PictureGrid_MouseMove(0, 0, 22.5f, 37.5f);
    EXPECT_EQ(f.LabelMouseLoc.Caption(), "1,2");
    EXPECT_TRUE(f.PictureMouseLocHolder.Visible());
    EXPECT_FALSE(f.PictureMouseLocFakeHolder.Visible());
    f.PictureGrid_MouseMove(0, 0, 300, 450);
    EXPECT_EQ(f.LabelMouseLoc.Caption(), "20,30");
    EXPECT_EQ(canvas::Pixel_Readout(-15, 29.9), "-1,2");
}

TEST_F(Elements, RightPressWhileEditingPopsUpTheTextMenuOnly) {
    Form1& f = form();
    f.RTBox.setEnabled(true);
    S().DrawArmed = 1;
    f.setMousePointer(2);
    f.PictureGrid_MouseDown(2, 0, 700, 800);
    ASSERT_EQ(ui().popups.size(), 1u);
    EXPECT_EQ(ui().popups[0].menuCaption, "Text");
    EXPECT_EQ(ui().popups[0].flags, 2);
    EXPECT_EQ(ui().popups[0].xPx, 47);  // 700 twips, the canvas X unscrolled
    EXPECT_EQ(S().DragDrawing, 0);
    EXPECT_FALSE(f.Shape1.Visible());
}

TEST_F(Elements, LabelHeldOnTheCanvasMovesAndIsCommittedAsTheOutlineStands) {
    Form1& f = form();
    f.UniformText.Load(1);
    f.UniformText(1).Move(1200, 1200, 600, 300);
    f.UniformText(1).setVisible(true);
    f.UniformText_MouseDown(1, 2, 0, 0, 0);
    ASSERT_EQ(S().GestureActive, 1);
    EXPECT_TRUE(f.Shape1.Visible());

    f.PictureGrid_MouseMove(0, 0, 1500, 1350);  // inside
    EXPECT_EQ(f.PictureGrid.MousePointer(), 15);
    f.PictureGrid_MouseDown(1, 0, 1500, 1350);
    f.PictureGrid_MouseMove(1, 0, 1537, 1361);
    f.PictureGrid_MouseUp(1, 0, 1537, 1361);
    EXPECT_EQ(S().GestureActive, 1);            // a release leaves it held
    f.PictureGrid_MouseMove(0, 0, 9000, 9000);  // outside: arrow
    EXPECT_EQ(f.PictureGrid.MousePointer(), 1);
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

TEST_F(Elements, CanvasDrawingRoadLoadsTheElementAtThePress) {
    Form1& f = form();
    S().DrawArmed = 1;
    S().ElementKind = "hotspot";
    S().NewElementIndex = 2;
    S().CurrentHotspotIndex = 2;
    f.setMousePointer(2);
    f.PictureGrid_MouseDown(1, 0, 900, 900);
    ASSERT_TRUE(f.Hotspot.exists(2));
    EXPECT_FALSE(f.Hotspot(2).Visible());
    EXPECT_EQ(S().HotspotCount, 2);
    f.PictureGrid_MouseMove(1, 0, 1500, 1200);
    f.PictureGrid_MouseUp(1, 0, 1500, 1200);
    EXPECT_EQ(f.Hotspot(2).Left(), 900);
    EXPECT_EQ(f.Hotspot(2).Width(), 600);
    EXPECT_EQ(f.Hotspot(2).Height(), 300);
    EXPECT_TRUE(f.Hotspot(2).Visible());
    EXPECT_EQ(f.Hotspot(2).MousePointer(), 99);
    EXPECT_EQ(S().DrawArmed, 0);
    EXPECT_EQ(S().ElementKind, "");
    EXPECT_FALSE(f.Shape1.Visible());
    EXPECT_FALSE(exists("hotspots/2.txt"));
    EXPECT_EQ(S().UndoMax, 0);
}

TEST_F(Elements, FirstCanvasReleaseAfterADropShowsThePanelAndNothingElse) {
    Form1& f = form();
    S().ShowPanelOnGridMouseUp = 1;
    S().DrawArmed = 1;
    f.ControlPanel.setVisible(false);
    f.PictureGrid_MouseUp(1, 0, 0, 0);
    EXPECT_TRUE(f.ControlPanel.Visible());
    EXPECT_EQ(S().ShowPanelOnGridMouseUp, 0);
    EXPECT_EQ(S().DrawArmed, 1);
}

TEST_F(Elements, HorizontalScrollPlacesTheCanvasAtTheComplement) {
    Form1& f = form();
    f.HScroll1.setMax(2000);
    f.PictureGrid.setLeft(0);
    f.HScroll1.setValue(120);
    EXPECT_EQ(f.PictureGrid.Left(), 0);  // before the first activation's work is done
    S().StartupDone = 1;
    for (int v : {0, 120, 2000}) {
        f.HScroll1.setValue(v);
        f.HScroll1_Change();
        EXPECT_EQ(f.PictureGrid.Left(), -float(v) - 1);
    }
}

}  // namespace
}  // namespace kelvo
