// Picture and hotspot pointer handlers (pick-up, selection, hover, the chooser on a double-click),
// driven as the window system calls them.

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <functional>

#include "canvas/handlers.h"
#include "shared/state.h"
#include "canvas_fixture.h"

namespace kelvo {
namespace {

// Each test's canvas fixture is built with its atTop option.
class PicturesAndHotspots : public test::CanvasFixture {
protected:
    PicturesAndHotspots() : CanvasFixture({.atTop = true}) {}

    // Hotspot i in a row along the canvas's top, 480 twips square.
    SurfaceFace& hotspot(int i) { return addHotspot(i, 600.0f * float(i), 600, 480, 480); }
};

TEST_F(PicturesAndHotspots, RightPressPicksThePictureUpOntoTheOverlay) {
    Form1& f = form();
    f.HScroll1.setValue(240);
    f.VScroll1.setValue(10);
    addPicture(2, 1000, 2000, 600, 400);
    f.ControlPanel.setVisible(true);
    // Button 2 is the right button and shift 0 means no key is held, so this press picks picture 2
    // up rather than only hovering it.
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
    // The outline stands in view coordinates, and the horizontal scroll counts in twips: 1000 −
    // 240 = 760.
    EXPECT_EQ(f.FakeShape.Left(), 1000 - 240);
    // The vertical scroll counts in pixels of 15 twips, so a value of 10 lifts the outline 150
    // twips: 2000 − 150 = 1850.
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

TEST_F(PicturesAndHotspots, OnlyShiftAloneArmsTheBlockShiftAndOtherButtonsPickNothingUp) {
    Form1& f = form();
    addPicture(1, 0, 0, 300, 300);
    hotspot(1);
    f.Hotspot_MouseDown(1, 2, 3, 0, 0);  // Shift and Ctrl
    EXPECT_EQ(S().BlockShift, 0);
    // Shift with Ctrl still picks the hotspot up; only the block shift stays off.
    EXPECT_EQ(S().MovedHotspotIndex, 1);
    // Cleared by hand so the presses below start with no gesture running.
    S().GestureActive = 0;

    S().PictureCutPending = 1;
    // A left press (button 1) clears a pending picture cut, but it starts no gesture and leaves
    // the picture shown.
    f.Pic_MouseDown(1, 1, 0, 0, 0);
    EXPECT_EQ(S().PictureCutPending, 0);
    EXPECT_EQ(S().GestureActive, 0);
    EXPECT_TRUE(f.Pic(1).Visible());

    f.Pic_MouseDown(1, 2, 1, 0, 0);
    EXPECT_EQ(S().BlockShift, 1);
}

TEST_F(PicturesAndHotspots, ReleaseSelectsUnlessRightButtonOrAMoveRuns) {
    Form1& f = form();
    addPicture(4, 0, 0, 300, 300);
    S().DrawArmed = 1;
    f.Pic_MouseUp(4, 2, 0, 0, 0);
    EXPECT_EQ(S().DrawArmed, 1);
    EXPECT_EQ(S().ElementKind, "");

    S().DragMoving = 1;
    // While an outline drag runs, a left release only disarms drawing and selects nothing.
    f.Pic_MouseUp(4, 1, 0, 0, 0);
    EXPECT_EQ(S().DrawArmed, 0);
    EXPECT_EQ(S().ElementKind, "");

    S().DragMoving = 0;
    f.Hotspot_MouseUp(7, 1, 0, 0, 0);
    EXPECT_EQ(S().ElementKind, "hotspot");
    EXPECT_EQ(S().CurrentHotspotIndex, 7);
    // Button 4 selects too, since only the right button is kept out; the hotspot's index stays 7
    // though the current kind turns to picture.
    f.Pic_MouseUp(4, 4, 0, 0, 0);
    EXPECT_EQ(S().ElementKind, "picture");
    EXPECT_EQ(S().CurrentPicIndex, 4);
    EXPECT_EQ(S().CurrentHotspotIndex, 7);
}

TEST_F(PicturesAndHotspots, HotspotHoverHighlightsItAndTheWalkStopsAtAHiddenOne) {
    Form1& f = form();
    // All five start opaque; hotspot 2 is then hidden and hotspot 4 made transparent.
    for (int i = 1; i <= 5; ++i) hotspot(i).setBackStyle(1);
    f.Hotspot(2).setVisible(false);
    f.Hotspot(4).setBackStyle(0);
    // Hovering 4 makes it opaque, and of the others only hotspot 1 is cleared: the walk from index
    // 1 ends at hidden hotspot 2, so 3 and 5 keep their highlight.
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

// A hotspot hovered (its highlight is opaque), picked up, moved or resized and dropped, the pointer
// still after the drop: it is drawn transparent at once, the picture under it showing through the
// holes of its hatch, and a press there reaches the picture.
TEST_F(PicturesAndHotspots, ADroppedHotspotLetsThePictureUnderItShowAndTakeItsPresses) {
    // Each case starts a fresh editor: the form is reached anew, never kept across cases.
    const struct {
        const char* gesture;
        std::function<void()> moveAndDrop;
    } cases[] = {
        {"moved, dropped by a press away",
         [&] {
             hoverAndDrag(1000, 1000, 1300, 1150);
             dropHeld();
         }},
        {"resized by its right edge, dropped by Esc",
         [&] {
             // The drag starts on the outline's right edge (Left plus Width), so it resizes the
             // hotspot instead of moving it.
             hoverAndDrag(form().FakeShape.Left() + form().FakeShape.Width(), 1000, 2100, 1000);
             int esc = 27, shift = 0;
             // Key code 27 is Esc; with no shift it drops the held hotspot.
             form().Form_KeyDown(esc, shift);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gesture);
        // gtest runs SetUp before the loop and TearDown after it, so each TearDown and SetUp pair
        // here keeps the calls balanced.
        TearDown();
        SetUp();
        Form1& f = form();
        addPicture(1, 0, 0, 4500, 4500).setPicture(platform::Picture::Filled(300, 300, 0x0000FF));
        draw(&Form1::LabelHotspot_Click, 600, 600, 900, 900);
        // The hover makes the highlight opaque, which is the state a drop has to undo.
        f.Hotspot_MouseMove(1, 0, 0, 120, 120);
        ASSERT_EQ(f.Hotspot(1).BackStyle(), 1);
        f.Hotspot_MouseDown(1, 2, 0, 120, 120);
        c.moveAndDrop();
        ASSERT_EQ(S().GestureActive, 0);

        // The hatch's lines lie where (x + y) % 16 is 0, counted from the hotspot's corner.
        QWidget* canvas = f.PictureGrid.widget();
        // The hotspot's corner in widget pixels, at 15 twips each.
        const QPoint corner(int(f.Hotspot(1).Left() / 15), int(f.Hotspot(1).Top() / 15));
        const auto shown = [&](QPoint p) {
            // A single pixel grabbed from the live widget, with its alpha forced to full so that
            // it compares equal with qRgb, which always sets alpha to 255.
            return canvas->grab(QRect(p, QSize(1, 1))).toImage().pixel(0, 0) | 0xFF000000u;
        };
        EXPECT_EQ(shown(corner + QPoint(8, 8)), qRgb(96, 112, 160));
        // (4 + 8) % 16 is 12 and not 0, so this pixel is a hole where the picture's own fill must
        // show; (8 + 8) above lands on a line.
        const QPoint hole = corner + QPoint(4, 8);
        EXPECT_EQ(shown(hole), qRgb(255, 0, 0));
        // childAt names the widget a press at the hole would reach, and it must be the picture or
        // a child of it rather than the hotspot.
        QWidget* pressed = canvas->childAt(hole);
        QWidget* picture = f.Pic(1).widget();
        EXPECT_TRUE(pressed == picture || picture->isAncestorOf(pressed));
    }
}

TEST_F(PicturesAndHotspots, PictureHoverShowsItsTooltipAndReadout) {
    Form1& f = form();
    addPicture(3, 300, 450, 300, 300);
    f.Pic_MouseMove(3, 0, 0, 0, 0);
    EXPECT_EQ(f.Pic(3).ToolTipText(), " Picture 3");
    // With the pointer at the picture's origin, the readout is its corner in pixels: 300 / 15 = 20
    // and 450 / 15 = 30.
    EXPECT_EQ(f.LabelMouseLoc.Caption(), "20,30");
}

TEST_F(PicturesAndHotspots, DoubleClickOpensTheChooserOnTheRememberedFolder) {
    Form1& f = form();
    const std::string folder = workDir() + "/mine";
    writeFile("mine/a.jpg", "x");
    writeFile("mine/b.txt", "x");
    // The folder is the file's first line, and its CRLF ending does not reach
    // ChooserFolderPictures, as the check below shows.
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
    // The pattern keeps b.txt out, which leaves a.jpg as the only entry.
    EXPECT_EQ(c.File1.Pattern(), "*.jpg;*.gif;*.png;*.bmp");
    ASSERT_EQ(c.File1.ListCount(), 1);
    EXPECT_EQ(c.File1.List(0), "a.jpg");
    EXPECT_TRUE(c.Option1.Value());
    EXPECT_TRUE(c.Visible());
    EXPECT_FALSE(f.RTBox.Enabled());

    // Without the file the folder last held stays in use.
    std::remove(path("DirInUse_pictures.txt").c_str());
    // Hidden so that the next double-click shows it again.
    c.Hide();
    f.Pic_DblClick(5);
    EXPECT_EQ(S().ChooserFolderPictures, folder);
    EXPECT_EQ(Forms().Form3().Dir1.Path(), folder);
}

}  // namespace
}  // namespace kelvo
