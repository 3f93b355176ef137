// The block shift: which elements move and by how much, the three list files, the replay of
// the lists, and a whole Shift + right-button gesture on a text box.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "canvas/procedures.h"
#include "canvas/faces.h"
#include "shared/state.h"
#include "canvas_fixture.h"

namespace kelvo {
namespace {

class BlockShift : public test::CanvasFixture {
protected:
    BlockShift() : CanvasFixture({.ownTextEditors = true}) {}

    std::map<int, std::pair<float, float>> editorPlaces;  // where the editors were moved

    void SetUp() override {
        CanvasFixture::SetUp();
        canvas::TextEditors().Move = [this](int i, float l, float t) { editorPlaces[i] = {l, t}; };
        layOut("", 12000, 9000);
    }

    // An element of 600 x 300 twips at canvas (left, top); the counts are the test's to set.
    template <class T>
    T& element(platform::ControlArray<T>& array, int i, float left, float top) {
        return place(array, i, left, top, 600, 300);
    }
    // The element held since the pick-up at canvas (left, top), dropped with the outline over
    // canvas (x, y): the overlay shows a canvas point HScroll1 twips left and 15 x VScroll1
    // twips up (one twip pixel down at the bar's top value -1).
    void heldFromTo(float left, float top, float x, float y) {
        S().MoveOriginLeft = left;
        S().MoveOriginTop = top;
        Form1& f = form();
        f.FakeShape.Move(x - float(f.HScroll1.Value()), y - 15.0f * float(f.VScroll1.Value()), 600, 300);
    }
};

TEST_F(BlockShift, MovesVisibleElementsAtOrBelowTheLineAndListsThem) {
    Form1& f = form();
    element(f.RTB, 1, 300, 2400);   // exactly at the line
    element(f.RTB, 3, 1800, 5000);  // text 2 was deleted
    element(f.RTB, 4, 300, 2399);   // just above
    f.Pic.Load(1);                  // hidden (the held one, or picked up)
    f.Pic(1).Move(3000, 6000, 600, 300);
    element(f.Pic, 2, 4500, 2400);
    element(f.Hotspot, 1, 600, 9000);
    element(f.UniformText, 1, 600, 4000);  // labels never shift
    S().TextCount = 4;
    S().PicCount = 2;
    S().HotspotCount = 1;
    heldFromTo(600, 2400, 720, 3000);  // 120 right, 600 down

    canvas::Shift_Elements_Below_Line();

    struct Expect {
        const char* name;
        const platform::Control& c;
        float left, top;
    };
    const Expect expected[] = {
        {"text 1", f.RTB(1), 420, 3000},          {"text 3", f.RTB(3), 1920, 5600},
        {"text 4", f.RTB(4), 300, 2399},          {"picture 1", f.Pic(1), 3000, 6000},
        {"picture 2", f.Pic(2), 4620, 3000},      {"hotspot 1", f.Hotspot(1), 720, 9600},
        {"label 1", f.UniformText(1), 600, 4000},
    };
    for (const Expect& e : expected) {
        EXPECT_FLOAT_EQ(e.c.Left(), e.left) << e.name;
        EXPECT_FLOAT_EQ(e.c.Top(), e.top) << e.name;
        EXPECT_FLOAT_EQ(e.c.Width(), 600) << e.name;
    }
    EXPECT_EQ(readFile("shifttexts.txt"), " 1 \r\n 3 \r\n");
    EXPECT_EQ(readFile("shiftpictures.txt"), " 2 \r\n");
    EXPECT_EQ(readFile("shifthotspots.txt"), " 1 \r\n");
    EXPECT_EQ(S().BlockShiftRunning, 1);
    EXPECT_EQ(platform::Screen::MousePointer(), 0);
    // The editors follow their faces.
    EXPECT_EQ(editorPlaces.size(), 2u);
    EXPECT_EQ(editorPlaces[3], std::make_pair(1920.0f, 5600.0f));
}

// A text open for editing is on the page, its face hidden under its editor: it moves, and its
// editor with it. A face hidden for a pick-up (no editor shown) stays.
TEST_F(BlockShift, MovesATextOpenForEditingWithItsEditor) {
    Form1& f = form();
    element(f.RTB, 1, 300, 3000).setVisible(false);  // open
    f.RTBReal.Load(1);
    f.RTBReal(1).setVisible(true);
    element(f.RTB, 2, 300, 4000).setVisible(false);  // picked up
    S().TextCount = 2;
    heldFromTo(600, 2400, 720, 3000);

    canvas::Shift_Elements_Below_Line();

    EXPECT_FLOAT_EQ(f.RTB(1).Left(), 420);
    EXPECT_FLOAT_EQ(f.RTB(1).Top(), 3600);
    EXPECT_FLOAT_EQ(f.RTB(2).Top(), 4000);
    EXPECT_EQ(readFile("shifttexts.txt"), " 1 \r\n");
    EXPECT_EQ(editorPlaces[1], std::make_pair(420.0f, 3600.0f));
    EXPECT_EQ(editorPlaces.count(2), 0u);
}

TEST_F(BlockShift, TheDropIsTakenInCanvasCoordinatesWhenScrolled) {
    Form1& f = form();
    element(f.Pic, 1, 600, 3000);
    S().PicCount = 1;
    ASSERT_TRUE(f.VScroll1.setValue(100));
    ASSERT_TRUE(f.HScroll1.setValue(240));
    // Held at canvas (600, 2400), dropped 240 lower: the outline at overlay (360, 1140).
    heldFromTo(600, 2400, 600, 2640);
    EXPECT_FLOAT_EQ(f.FakeShape.Left(), 360);
    EXPECT_FLOAT_EQ(f.FakeShape.Top(), 1140);
    canvas::Shift_Elements_Below_Line();
    EXPECT_FLOAT_EQ(f.Pic(1).Left(), 600);
    EXPECT_FLOAT_EQ(f.Pic(1).Top(), 3240);
}

TEST_F(BlockShift, NothingBelowTheLineLeavesThreeEmptyListsAndNoReplay) {
    Form1& f = form();
    writeFile("shifttexts.txt", " 9 \r\n");  // from an earlier shift
    element(f.RTB, 1, 300, 600);
    S().TextCount = 1;
    heldFromTo(600, 2400, 600, 3000);
    canvas::Shift_Elements_Below_Line();
    for (const char* list : {"shifttexts.txt", "shiftpictures.txt", "shifthotspots.txt"}) {
        EXPECT_TRUE(exists(list)) << list;
        EXPECT_EQ(readFile(list), "") << list;
    }
    canvas::Reselect_Shifted_Elements();
    EXPECT_EQ(S().GestureActive, 0);
    EXPECT_TRUE(f.RTB(1).Visible());
}

// Mended: a list line that is not a number used to be read again and again; the replay of
// that list ends there.
TEST_F(BlockShift, ReplayEndsAListAtALineItCannotRead) {
    Form1& f = form();
    for (int i : {1, 2}) element(f.RTB, i, 300, 600.0f * i);
    element(f.Pic, 1, 300, 3000);
    S().TextCount = 2;
    S().PicCount = 1;
    writeFile("shifttexts.txt", " 1 \r\nxyz\r\n 2 \r\n");
    writeFile("shiftpictures.txt", "\x01\x02\x03");
    writeFile("shifthotspots.txt", "");
    canvas::Reselect_Shifted_Elements();
    EXPECT_FALSE(f.RTB(1).Visible());  // picked up by the replay
    EXPECT_TRUE(f.RTB(2).Visible());   // after the bad line: not reached
    EXPECT_EQ(S().ElementKind, "richtextbox");
    EXPECT_EQ(S().CurrentTextIndex, 1);
}

TEST_F(BlockShift, ReplayPicksEachListedElementUpInTurn) {
    Form1& f = form();
    element(f.RTB, 2, 300, 3000);
    element(f.Hotspot, 5, 300, 4000);
    S().TextCount = 2;
    S().HotspotCount = 5;
    writeFile("shifttexts.txt", " 2 \r\n 7 \r\n");  // 7 has gone meanwhile
    writeFile("shiftpictures.txt", "");
    writeFile("shifthotspots.txt", " 5 \r\n");
    canvas::Reselect_Shifted_Elements();
    // The last one picked up is held: the Esc the drop sends afterwards lets it go.
    EXPECT_EQ(S().GestureActive, 1);
    EXPECT_EQ(S().ElementKind, "hotspot");
    EXPECT_EQ(S().CurrentHotspotIndex, 5);
    EXPECT_FALSE(f.Hotspot(5).Visible());
}

TEST_F(BlockShift, ShiftRightDragOfATextBoxMovesEverythingBelowWithOneSnapshot) {
    Form1& f = form();
    activate();
    f.SnapToGridMove.setChecked(true);
    element(f.RTB, 1, 1200, 2400);  // the one held
    element(f.RTB, 2, 3600, 2400);  // at the line
    element(f.Pic, 1, 1200, 1200);  // above
    element(f.Hotspot, 1, 4800, 6000);
    element(f.UniformText, 1, 600, 6000);
    S().TextCount = 2;
    S().PicCount = 1;
    S().HotspotCount = 1;
    const int before = S().UndoMax;

    f.RTB_MouseDown(1, 2, 1, 0, 0);
    ASSERT_EQ(S().BlockShift, 1);
    // Move the outline 480 down, then press with the arrow pointer to drop.
    hoverAndDrag(1500, 2550, 1500, 3030);
    dropHeld(10000, 8000);

    EXPECT_FLOAT_EQ(f.RTB(1).Top(), 2880);
    EXPECT_FLOAT_EQ(f.RTB(2).Top(), 2880);
    EXPECT_FLOAT_EQ(f.RTB(2).Left(), 3600);
    EXPECT_FLOAT_EQ(f.Pic(1).Top(), 1200);
    EXPECT_FLOAT_EQ(f.Hotspot(1).Top(), 6480);
    EXPECT_FLOAT_EQ(f.UniformText(1).Top(), 6000);
    EXPECT_EQ(readFile("shifttexts.txt"), " 2 \r\n");
    EXPECT_EQ(readFile("shifthotspots.txt"), " 1 \r\n");
    EXPECT_EQ(S().UndoMax, before + 1);
    EXPECT_EQ(S().BlockShift, 0);
    EXPECT_EQ(S().BlockShiftRunning, 0);
    EXPECT_EQ(S().GestureActive, 0);
    EXPECT_TRUE(f.SnapToGridMove.Checked());
    for (int i : {1, 2}) EXPECT_TRUE(f.RTB(i).Visible()) << i;
    EXPECT_TRUE(f.Hotspot(1).Visible());
    EXPECT_FALSE(f.PictureFake.Visible());
}

}  // namespace
}  // namespace kelvo
