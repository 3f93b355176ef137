// The overlay: the hit test and drags of the outline, the drop of a held element and the
// creation of a drawn one, driven by made-up presses, moves and releases as the mouse gives them.

#include <gtest/gtest.h>

#include <cmath>

#include "canvas/handlers.h"
#include "shared/state.h"
#include "canvas_fixture.h"

namespace kelvo {
namespace {

// Every test here runs on a fixture built with atTop and snapsOff set; the tests that need
// snapping turn it on themselves with snap(true).
class Overlay : public test::CanvasFixture {
protected:
    Overlay() : CanvasFixture({.atTop = true, .snapsOff = true}) {}
};

// Each case places the outline at 1000,1000 and moves the pointer once over the overlay. The
// numbers show the zones: a point 30 twips in from the left edge still lands on the left band (9,
// L), while 1300 is inside (15). Where bands overlap, top beats left at 1010,1010. On a 60-twip
// outline a point 30 twips in lies in both opposite bands, so bottom wins at height 60 and right
// wins at width 60.
TEST_F(Overlay, HitTestZonesSetThePointerAndTheGrabbedEdge) {
    enum Grab { L, R, T, B };
    struct Case {
        const char* name;
        bool gesture;
        float w, h, x, y;  // outline at 1000, 1000
        int pointer;       // on the overlay in gesture mode, on the window in draw mode
        Grab grab;         // Right when the zone leaves the flags alone (the start value)
    };
    const Case cases[] = {
        {"inside", true, 600, 600, 1300, 1300, 15, R},
        {"outside shows the arrow when holding", true, 600, 600, 500, 1300, 1, R},
        {"outside is the crosshair when drawing", false, 600, 600, 500, 1300, 2, R},
        {"top band", true, 600, 600, 1300, 1010, 7, T},
        {"bottom band", true, 600, 600, 1300, 1590, 7, B},
        {"30 twips in is not inside", true, 600, 600, 1030, 1300, 9, L},
        {"top wins over left", true, 600, 600, 1010, 1010, 7, T},
        {"low outline: bottom wins", true, 600, 60, 1300, 1030, 7, B},
        {"narrow outline: right wins", true, 60, 600, 1030, 1300, 9, R},
        {"left edge when drawing", false, 600, 600, 1020, 1300, 9, L},
    };
    Form1& f = form();
    for (const Case& c : cases) {
        State& s = S();
        // Gesture mode and draw mode are set as opposites, so each case tests exactly one of them.
        s.GestureActive = c.gesture ? 1 : 0;
        s.DrawArmed = c.gesture ? 0 : 1;
        // The grab flags are reset to the start value, Right alone, so a zone that sets no flag
        // reads as R.
        s.GrabLeftEdge = s.GrabTopEdge = s.GrabBottomEdge = 0;
        s.GrabRightEdge = 1;
        f.FakeShape.Move(1000, 1000, c.w, c.h);
        f.FakeShape.setVisible(true);
        // Both pointers are cleared to 0 so the check below sees only what this one move set.
        f.PictureFake.setMousePointer(0);
        f.setMousePointer(0);
        f.PictureFake_MouseMove(0, 0, c.x, c.y);
        const int pointer = c.gesture ? f.PictureFake.MousePointer() : f.MousePointer();
        EXPECT_EQ(pointer, c.pointer) << c.name;
        EXPECT_EQ(s.GrabLeftEdge, c.grab == L ? 1 : 0) << c.name;
        EXPECT_EQ(s.GrabRightEdge, c.grab == R ? 1 : 0) << c.name;
        EXPECT_EQ(s.GrabTopEdge, c.grab == T ? 1 : 0) << c.name;
        EXPECT_EQ(s.GrabBottomEdge, c.grab == B ? 1 : 0) << c.name;
        // The move must leave MouseMoveBusy cleared; while it is set, the vertical bar leaves the
        // canvas in place, as the layout tests show.
        EXPECT_EQ(s.MouseMoveBusy, 0) << c.name;
    }
    // In draw mode the ring away from the top and bottom bands also gives the overlay the arrow.
    EXPECT_EQ(f.PictureFake.MousePointer(), 1);
}

TEST_F(Overlay, ReadoutAddsTheScrollOffsetsAndBusyCanvasStopsTheRest) {
    Form1& f = form();
    f.HScroll1.setValue(600);
    f.VScroll1.setValue(40);
    // With CanvasBusy set, the move still updates the readout but skips the hit test, which the
    // pointer left at 0 shows.
    S().CanvasBusy = 1;
    S().GestureActive = 1;
    f.FakeShape.Move(1000, 1000, 600, 600);
    f.FakeShape.setVisible(true);
    f.PictureFake.setMousePointer(0);
    // The sums are cut down to whole pixels, not rounded: 1900/15 is 126.67 and shows as 126, and
    // 1600/15 is 106.67 and shows as 106.
    f.PictureFake_MouseMove(0, 0, 1300, 1000);
    EXPECT_EQ(f.LabelMouseLocFake.Caption(), "126,106");  // (600+1300)/15, (40*15+1000)/15
    // The move shows the overlay's readout holder and hides the canvas one.
    EXPECT_TRUE(f.PictureMouseLocFakeHolder.Visible());
    EXPECT_FALSE(f.PictureMouseLocHolder.Visible());
    EXPECT_EQ(f.PictureFake.MousePointer(), 0);  // no hit test while the canvas is busy
}

// The press starts a band at 1200,900 on the overlay with the scroll values 600 and 40. Moves can
// widen and lengthen it from the press point, but they never pull its left or top edge back.
TEST_F(Overlay, BandGrowsOnlyRightAndDownAndCreatesTheTextBoxAtTheCanvasPlace) {
    Form1& f = form();
    f.HScroll1.setValue(600);
    f.VScroll1.setValue(40);
    f.LabelRTB_Click();
    f.PictureFake_MouseDown(1, 0, 1200, 900);
    EXPECT_TRUE(f.FakeShape.Visible());
    EXPECT_EQ(f.FakeRTB.Width(), 15);
    f.PictureFake_MouseMove(1, 0, 1230, 2900);
    f.PictureFake_MouseMove(1, 0, 1100, 2900);  // left of the press point: width stays
    EXPECT_EQ(f.FakeShape.Width(), 30);
    EXPECT_EQ(f.FakeShape.Height(), 2000);
    f.PictureFake_MouseUp(1, 0, 1100, 2900);

    ASSERT_TRUE(f.RTB.exists(1));
    const SurfaceFace& box = f.RTB(1);
    // The new box lands at the canvas place: 1200 + 600 = 1800 across and 900 + 15 × 40 = 1500
    // down, because the vertical value counts in 15-twip pixels.
    EXPECT_EQ(box.Left(), 1800);
    EXPECT_EQ(box.Top(), 1500);
    // The 30-twip band is raised to the 45-twip minimum, while the 2000-twip height is kept.
    EXPECT_EQ(box.Width(), 45);
    EXPECT_EQ(box.Height(), 2000);
    EXPECT_TRUE(box.Visible());
    const State& s = S();
    // Creation sets the count and the current index, disarms the tool and clears the kind. It also
    // hands the window back: overlay and outline hidden, bar, panel and menu shown, pointer
    // restored, and one snapshot written.
    EXPECT_EQ(s.TextCount, 1);
    EXPECT_EQ(s.CurrentTextIndex, 1);
    EXPECT_EQ(s.DrawArmed, 0);
    EXPECT_EQ(s.DragDrawing, 0);
    EXPECT_EQ(s.ElementKind, "");
    EXPECT_EQ(s.TextLoading, 0);
    EXPECT_FALSE(f.PictureFake.Visible());
    EXPECT_FALSE(f.FakeShape.Visible());
    EXPECT_TRUE(f.HScroll1.Visible());
    EXPECT_TRUE(f.ControlPanel.Visible());
    EXPECT_TRUE(f.File.Enabled());
    EXPECT_EQ(f.MousePointer(), 1);
    EXPECT_EQ(s.UndoMax, 1);
    EXPECT_TRUE(exists("snapshots/1/texts.txt"));
}

// A 10-twip square band gives text, picture and hotspot the 45-twip minimum on both sides, while a
// label keeps the 10 twips it was drawn at. In every case the left stays at the press point.
TEST_F(Overlay, SmallBandsGetTheMinimumExceptLabels) {
    struct Case {
        void (Form1::*tool)();
        const char* name;
        float expected;
    };
    const Case cases[] = {{&Form1::LabelRTB_Click, "text", 45},
                          {&Form1::LabelPic_Click, "picture", 45},
                          {&Form1::LabelHotspot_Click, "hotspot", 45},
                          {&Form1::LabelLab_Click, "label", 10}};
    Form1& f = form();
    for (const Case& c : cases) {
        (f.*c.tool)();
        drag(2000, 2000, 2010, 2010);
        const platform::Control* el = nullptr;
        // Each kind lives in its own array, and a label goes to UniformText. Index 1 is the first
        // free one for each kind, since none were loaded before.
        if (std::string(c.name) == "text") el = f.RTB.at(1);
        if (std::string(c.name) == "picture") el = f.Pic.at(1);
        if (std::string(c.name) == "hotspot") el = f.Hotspot.at(1);
        if (std::string(c.name) == "label") el = f.UniformText.at(1);
        ASSERT_NE(el, nullptr) << c.name;
        EXPECT_EQ(el->Width(), c.expected) << c.name;
        EXPECT_EQ(el->Height(), c.expected) << c.name;
        EXPECT_EQ(el->Left(), 2000) << c.name;
        EXPECT_TRUE(el->Visible()) << c.name;
    }
    // Three counts rise to 1; no label count is checked.
    EXPECT_EQ(S().TextCount, 1);
    EXPECT_EQ(S().PicCount, 1);
    EXPECT_EQ(S().HotspotCount, 1);
}

TEST_F(Overlay, NewHotspotGetsItsHatchedFaceAndItsLinkRecord) {
    Form1& f = form();
    writeFile("hotspots/3.txt", "\"popup\",\"x.htm\",1,1,1,1,1,1,1,\"1\",\"2\",\"3\",\"4\"\r\n");
    // Hotspots 1 and 2 are shown, so the tool arms index 3, whose record file already holds a
    // longer line.
    for (int i : {1, 2}) {
        f.Hotspot.Load(i);
        f.Hotspot(i).setVisible(true);
    }
    S().HotspotCount = 2;
    f.LabelHotspot_Click();
    EXPECT_EQ(S().CurrentHotspotIndex, 3);
    drag(3000, 3000, 3600, 3450);
    ASSERT_TRUE(f.Hotspot.exists(3));
    EXPECT_TRUE(f.Hotspot(3).Visible());
    // The new hotspot gets a hatch image 40 pixels wide, which is its 600-twip width divided by
    // 15.
    EXPECT_FALSE(f.Hotspot(3).Picture().empty());
    EXPECT_EQ(f.Hotspot(3).Picture().widthPx(), 40);
    EXPECT_EQ(readFile("hotspots/3.txt"), "\"same browser\",\"\"\r\n");
    // The 19-byte length shows that the old, longer record was replaced, not appended to.
    EXPECT_EQ(readFile("hotspots/3.txt").size(), 19u);
    // The count rises from 2 to 3, and the canvas is left free.
    EXPECT_EQ(S().HotspotCount, 3);
    EXPECT_EQ(S().CanvasBusy, 0);
    EXPECT_EQ(f.PictureGrid.MousePointer(), 1);
}

// The hatch follows the hotspot's size. 600 twips give 40 pixels; after the right edge is dragged
// from 3600 to 3900, the 900-twip width gives 60 pixels for both the picture and its mask.
TEST_F(Overlay, DroppedHotspotGetsItsHatchCutToTheNewSize) {
    Form1& f = form();
    f.LabelHotspot_Click();
    drag(3000, 3000, 3600, 3450);
    ASSERT_EQ(f.Hotspot(1).Picture().widthPx(), 40);
    // A press with button value 2 on the hotspot picks it up into the outline, as the picture
    // tests below also do.
    f.Hotspot_MouseDown(1, 2, 0, 0, 0);
    f.PictureFake_MouseMove(0, 0, 3590, 3200);  // right edge
    drag(3590, 3200, 3900, 3200);
    dropHeld();
    EXPECT_EQ(f.Hotspot(1).Width(), 900);
    EXPECT_EQ(f.Hotspot(1).Picture().widthPx(), 60);
    EXPECT_EQ(f.Hotspot(1).MaskPicture().widthPx(), 60);
    EXPECT_TRUE(f.Hotspot(1).Visible());
}

TEST_F(Overlay, CountsAreRaisedNeverLowered) {
    Form1& f = form();
    // Slot 2 is the only gap among the shown texts, so the new text takes it. TextCount stays at
    // 5, because the new index is below it.
    for (int i : {1, 3, 4, 5}) {
        f.RTB.Load(i);
        f.RTB(i).setVisible(true);
    }
    S().TextCount = 5;
    f.LabelRTB_Click();
    drag(500, 500, 900, 900);
    EXPECT_EQ(S().CurrentTextIndex, 2);
    EXPECT_EQ(S().TextCount, 5);
}

TEST_F(Overlay, DrawSnapPutsTheNewElementOnTheGrid) {
    Form1& f = form();
    snap(true);
    f.LabelPic_Click();
    // With snapping on, both corners of a picture drawn from 250,250 end on multiples of 120.
    drag(250, 250, 500, 500);
    const platform::PictureBox& p = f.Pic(1);
    EXPECT_EQ(std::fmod(p.Left(), 120.0f), 0) << p.Left();
    EXPECT_EQ(std::fmod(p.Top(), 120.0f), 0) << p.Top();
}

TEST_F(Overlay, ReleaseWithNothingArmedOrHeldChangesNothing) {
    Form1& f = form();
    // A press and release with no tool armed and nothing held write no snapshot and leave all drag
    // flags clear.
    f.PictureFake_MouseDown(1, 0, 100, 100);
    f.PictureFake_MouseUp(1, 0, 100, 100);
    EXPECT_EQ(S().UndoMax, 0);
    EXPECT_EQ(S().DragDrawing, 0);
    EXPECT_EQ(S().DragMoving, 0);
    EXPECT_EQ(S().ElementKind, "");
}

TEST_F(Overlay, PressesAreIgnoredWhileTextEditsClose) {
    Form1& f = form();
    f.LabelRTB_Click();
    // While EditBusy is set, a press with a tool armed starts no band and shows no outline.
    S().EditBusy = 1;
    f.PictureFake_MouseDown(1, 0, 100, 100);
    EXPECT_EQ(S().DragDrawing, 0);
    EXPECT_FALSE(f.FakeShape.Visible());
}

TEST_F(Overlay, HeldPictureMovesWithTheOutlineAndDropsWithOneSnapshot) {
    Form1& f = form();
    addPicture(1, 1000, 2000, 600, 400);
    f.ControlPanel.setVisible(true);
    // The press picks the picture up: the picture is hidden, and the outline takes its rectangle.
    f.Pic_MouseDown(1, 2, 0, 0, 0);
    EXPECT_FALSE(f.Pic(1).Visible());
    EXPECT_EQ(f.FakeShape.Left(), 1000);
    EXPECT_EQ(f.FakeShape.Top(), 2000);

    f.PictureFake_MouseMove(0, 0, 1300, 2200);  // inside: size-all
    EXPECT_EQ(f.PictureFake.MousePointer(), 15);
    // The whole outline follows the drag by 120 across and 240 down, from 1000,2000 to 1120,2240.
    drag(1300, 2200, 1420, 2440);  // whole-outline drag
    EXPECT_EQ(f.FakeShape.Left(), 1120);
    EXPECT_EQ(f.FakeShape.Top(), 2240);
    EXPECT_EQ(S().GestureActive, 1);
    dropHeld();

    // The drop puts the picture at the outline's place with its size kept, ends the gesture, and
    // brings back the panel, bar and menus. Shape1 moves with it, and one snapshot is written.
    const platform::PictureBox& p = f.Pic(1);
    EXPECT_EQ(p.Left(), 1120);
    EXPECT_EQ(p.Top(), 2240);
    EXPECT_EQ(p.Width(), 600);
    EXPECT_TRUE(p.Visible());
    EXPECT_EQ(p.MousePointer(), 99);
    const State& s = S();
    EXPECT_EQ(s.GestureActive, 0);
    EXPECT_EQ(s.ShowPanelOnGridMouseUp, 1);
    EXPECT_EQ(s.DragMoving, 0);
    EXPECT_FALSE(f.PictureFake.Visible());
    EXPECT_TRUE(f.ControlPanel.Visible());
    EXPECT_TRUE(f.VScroll1.Visible());
    EXPECT_TRUE(f.Options.Enabled());
    EXPECT_EQ(f.Shape1.Top(), 2240);
    EXPECT_EQ(s.UndoMax, 1);
}

TEST_F(Overlay, EdgeDragResizesAndTheReleaseSnapsOnlyWhenAsked) {
    Form1& f = form();
    addPicture(1, 1200, 1200, 600, 600);
    f.Pic_MouseDown(1, 2, 0, 0, 0);
    f.PictureFake_MouseMove(0, 0, 1790, 1500);  // right edge
    EXPECT_EQ(S().GrabRightEdge, 1);
    // The right edge follows the pointer itself, not the distance dragged. Released at 1450 on a
    // picture starting at 1200, the width becomes 1450 - 1200 = 250.
    drag(1790, 1500, 1450, 1500);
    EXPECT_EQ(f.FakeShape.Width(), 250);
    f.PictureFake_MouseMove(0, 0, 1210, 1500);  // left edge; past the right one it carries along
    EXPECT_EQ(S().GrabLeftEdge, 1);
    // Dragging the left edge to 1700 passes the right edge at 1450. The width stays 250, so the
    // right edge moves on to 1950.
    drag(1210, 1500, 1700, 1500);
    EXPECT_EQ(f.FakeShape.Left(), 1700);
    EXPECT_EQ(f.FakeShape.Width(), 250);
    EXPECT_EQ(S().GestureActive, 1);

    snap(true);
    f.PictureFake_MouseMove(0, 0, 1950, 1500);  // right edge again
    EXPECT_EQ(S().GrabRightEdge, 1);
    // This resize is done step by step so the width can be read before the release: 2150 - 1700 =
    // 450.
    f.PictureFake_MouseDown(1, 0, 1950, 1500);
    f.PictureFake_MouseMove(1, 0, 2150, 1500);
    EXPECT_EQ(f.FakeShape.Width(), 450);
    f.PictureFake_MouseUp(1, 0, 2150, 1500);
    EXPECT_EQ(S().DragResizing, 0);
    EXPECT_NE(f.FakeShape.Width(), 450);  // the resize snap ran
    dropHeld();
    // The drop gives the picture the snapped outline width.
    EXPECT_EQ(f.Pic(1).Width(), f.FakeShape.Width());
}

// Each case picks up a picture at left 960, a multiple of 120, and drops it unmoved. With snapping
// on, a top of 250 lands on 240 and a top of 179 lands on 59, 120 twips above 179. With snapping
// off, the top is kept.
TEST_F(Overlay, MoveSnapAtTheDropAndTheExtraStepUpOffTheGrid) {
    struct Case {
        float top;
        bool snapOn;
        float expected;
    };
    const Case cases[] = {{250, true, 240}, {179, true, 59}, {179, false, 179}, {250, false, 250}};
    Form1& f = form();
    for (const Case& c : cases) {
        // The same index 1 is placed again in each case.
        addPicture(1, 960, c.top, 300, 300);
        snap(c.snapOn);
        f.Pic_MouseDown(1, 2, 0, 0, 0);
        dropHeld();
        EXPECT_EQ(f.Pic(1).Top(), c.expected) << c.top << (c.snapOn ? " snapped" : "");
        EXPECT_EQ(S().GestureActive, 0);
    }
}

// With the vertical value 2400 the canvas is 36000 twips up, so a picture at 36900 shows its
// outline at 900. The drop adds the 36000 back, and the 30-twip sides rise to the 45 minimum.
TEST_F(Overlay, DropAddsTheVerticalScrollOverItsWholeRangeAndGivesTheMinimum) {
    Form1& f = form();
    f.VScroll1.setValue(2400);
    addPicture(1, 1000, 36000 + 900, 30, 30);
    f.Pic_MouseDown(1, 2, 0, 0, 0);
    EXPECT_EQ(f.FakeShape.Top(), 900);
    dropHeld();
    EXPECT_EQ(f.Pic(1).Top(), 36900);
    EXPECT_EQ(f.Pic(1).Width(), 45);
    EXPECT_EQ(f.Pic(1).Height(), 45);
}

TEST_F(Overlay, DropOfAMemberThatWentAwayStillEndsTheGesture) {
    Form1& f = form();
    addPicture(1, 1000, 1000, 300, 300);
    f.Pic_MouseDown(1, 2, 0, 0, 0);
    // The picture is unloaded while held; the drop must still end the gesture, hide the overlay,
    // show the bar and write its snapshot.
    f.Pic.Unload(1);
    dropHeld();
    EXPECT_EQ(S().GestureActive, 0);
    EXPECT_FALSE(f.PictureFake.Visible());
    EXPECT_TRUE(f.HScroll1.Visible());
    EXPECT_EQ(S().UndoMax, 1);
}

// The drop gives the canvas outline the element's rectangle but leaves it hidden, as the pick-up
// left it; a label drawn afterwards (its tool shows the outline for the canvas road) ends without
// it, as a label drawn on the canvas does: no outline is left on the canvas where the text was, at
// any step or back on the empty page.
TEST_F(Overlay, AHeldTextLeavesNoOutlineOnTheCanvasThroughUndo) {
    Form1& f = form();
    addText(1, 1200, 1200, 900, 600);
    f.RTB_MouseDown(1, 2, 0, 0, 0);
    hoverAndDrag(1500, 1500, 2100, 1800);
    dropHeld();
    ASSERT_EQ(S().GestureActive, 0);
    // The outline took the text's new left, 1200 + 600 = 1800, yet it stays hidden.
    EXPECT_EQ(f.Shape1.Left(), 1800);
    EXPECT_FALSE(f.Shape1.Visible());
    // A label drawn after the drop shows, and the outline its tool showed is gone once the label
    // ends.
    draw(&Form1::LabelLab_Click, 4000, 4000, 900, 300);
    ASSERT_TRUE(f.UniformText.exists(1));
    EXPECT_TRUE(f.UniformText(1).Visible());
    EXPECT_FALSE(f.Shape1.Visible());
    // Undoing every step removes the text and still leaves the outline hidden.
    f.UndoToZero_Click();
    ASSERT_EQ(S().UndoIndex, 0);
    EXPECT_FALSE(f.RTB.exists(1));
    EXPECT_FALSE(f.Shape1.Visible());
}

TEST_F(Overlay, ArrowPressOnAHeldLabelOnlyEndsTheGesture) {
    Form1& f = form();
    f.UniformText.Load(1);
    f.UniformText(1).Move(500, 500, 900, 300);
    // The label is held and the overlay shows pointer 1. A press there ends the gesture only,
    // keeping the overlay, the label's place and the undo count.
    S().GestureActive = 1;
    S().ElementKind = "label";
    S().CurrentLabelIndex = 1;
    f.PictureFake.setVisible(true);
    f.PictureFake.setMousePointer(1);
    f.PictureFake_MouseDown(1, 0, 0, 0);
    EXPECT_EQ(S().GestureActive, 0);
    EXPECT_TRUE(f.PictureFake.Visible());
    EXPECT_EQ(f.UniformText(1).Left(), 500);
    EXPECT_EQ(S().UndoMax, 0);
}

}  // namespace
}  // namespace kelvo
