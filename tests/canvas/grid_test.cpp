// The grid drawn on the canvas and the four snaps, on tables of single-precision twips:
// halves, negatives, and the values where a quotient is exactly whole.

#include <gtest/gtest.h>

#include <string>

#include "canvas/procedures.h"
#include "canvas/grid.h"
#include "shared/state.h"
#include "support/editor_fixture.h"

namespace kelvo {
namespace {

// A rectangle in twips, in the order Move takes its arguments. The tables below use it both for
// the geometry set up and for the geometry expected.
struct Rect {
    float left, top, width, height;
};

// Each table case loads Pic(1) afresh and unloads it at the end, so no geometry carries from one
// case into the next.
class Grid : public test::EditorFixture {
protected:
    // Picture 1 as the element of the gesture.
    platform::PictureBox& currentPicture(Rect r) {
        Form1& f = form();
        f.Pic.Load(1);
        f.Pic(1).Move(r.left, r.top, r.width, r.height);
        // Setting ElementKind to "picture" and CurrentPicIndex to 1 makes the snap procedures act
        // on this picture, not on whatever element the state last named.
        S().ElementKind = "picture";
        S().CurrentPicIndex = 1;
        return f.Pic(1);
    }
    // Compares all four edges as floats, and tags each failure with the case name so a table row
    // can be found at once.
    static void expectRect(const platform::Control& c, Rect r, const std::string& what) {
        EXPECT_FLOAT_EQ(c.Left(), r.left) << what;
        EXPECT_FLOAT_EQ(c.Top(), r.top) << what;
        EXPECT_FLOAT_EQ(c.Width(), r.width) << what;
        EXPECT_FLOAT_EQ(c.Height(), r.height) << what;
    }
};

TEST_F(Grid, DrawSnapPutsEdgesOnTheGridAndFarEdgesFifteenPast) {
    struct Case {
        const char* name;
        Rect drawn, expected;
    };
    const Case cases[] = {
        {"off the grid", {130, 250, 500, 300}, {120, 240, 495, 375}},
        {"on the grid, whole sizes gain 15", {120, 240, 480, 360}, {120, 240, 495, 375}},
        {"smallest band at the origin", {0, 0, 45, 45}, {0, 0, 45, 45}},
        {"smallest band further in", {1000, 1000, 45, 45}, {960, 960, 135, 135}},
        {"both quotients whole: nothing changes", {61, 61, 500, 300}, {61, 61, 500, 300}},
        {"far edges 61 past a line", {130, 250, 411, 291}, {120, 240, 480, 360}},
        {"halves", {130.5f, 250.5f, 500, 300}, {120, 240, 495, 375}},
        {"negative position", {-130, -250, 500, 300}, {0, -120, 375, 135}},
    };
    for (const Case& c : cases) {
        platform::PictureBox& pic = currentPicture(c.drawn);
        // The outline starts as a 15 by 15 square at the origin. It still ends equal to the
        // snapped element, so the draw snap sets the outline from the element's result and does
        // not round the outline's own geometry.
        form().FakeShape.Move(0, 0, 15, 15);
        canvas::Snap_Drawn_Element_To_Grid();
        expectRect(pic, c.expected, c.name);
        expectRect(form().FakeShape, c.expected, std::string(c.name) + " (outline)");
        // Unloading index 1 lets the next case load it again from scratch.
        form().Pic.Unload(1);
    }
}

// A label's outline gets the same rounding as a picture's (130,250,500,300 becomes
// 120,240,495,375). The label's own rectangle stays exactly where it was drawn.
TEST_F(Grid, DrawSnapOfALabelRoundsOnlyTheOutline) {
    Form1& f = form();
    f.UniformText.Load(1);
    f.UniformText(1).Move(130, 250, 500, 300);
    S().ElementKind = "label";
    S().CurrentLabelIndex = 1;
    f.FakeShape.Move(130, 250, 500, 300);
    canvas::Snap_Drawn_Element_To_Grid();
    expectRect(f.FakeShape, {120, 240, 495, 375}, "outline");
    expectRect(f.UniformText(1), {130, 250, 500, 300}, "label");
}

TEST_F(Grid, SnapsWithTheirItemUncheckedChangeNothing) {
    Form1& f = form();
    platform::PictureBox& pic = currentPicture({130, 250, 500, 300});
    f.FakeShape.Move(130, 250, 500, 300);
    // Each of the four snaps is gated by its own menu item. With all four unchecked, nothing
    // moves: not the element, not the outline, and not PasteX/PasteY. This holds even though
    // GridClickX/Y lie off the grid.
    f.SnapToGridDraw.setChecked(false);
    f.SnapToGridMove.setChecked(false);
    f.SnapToGridResize.setChecked(false);
    f.SnapToGridPaste.setChecked(false);
    S().PasteX = 7;
    S().PasteY = 8;
    S().GridClickX = 130;
    S().GridClickY = 250;
    canvas::Snap_Drawn_Element_To_Grid();
    canvas::Snap_Moved_Element_To_Grid();
    canvas::Snap_Resized_Element_To_Grid();
    canvas::Snap_Paste_Position_To_Grid();
    expectRect(pic, {130, 250, 500, 300}, "element");
    expectRect(f.FakeShape, {130, 250, 500, 300}, "outline");
    EXPECT_FLOAT_EQ(S().PasteX, 7);
    EXPECT_FLOAT_EQ(S().PasteY, 8);
}

// Only left and top move, to the nearest line, with an exact half going up. For example, 178 is
// 1.48 steps and goes to 120; 300 is 2.5 steps and goes to 360; 180 is 1.5 steps and goes to 240.
// The 333 by 222 size is never touched.
TEST_F(Grid, MoveSnapPullsLeftAndTopToTheNearestLineTiesUp) {
    struct Case {
        float left, top;
        float expectedLeft, expectedTop;
    };
    const Case cases[] = {
        {178, 300, 120, 360}, {179, 299, 179, 299},  // both quotients whole: not moved
        {180, 0, 240, 0},     {59, 0, 59, 0},           {58.5f, 130.5f, 0, 120},
        {-61, -180, -61, 0},  {-181, -182, -181, -120}, {1000.5f, 2400, 960, 2400},
    };
    for (const Case& c : cases) {
        platform::PictureBox& pic = currentPicture({c.left, c.top, 333, 222});
        canvas::Snap_Moved_Element_To_Grid();
        const std::string what = std::to_string(c.left) + ", " + std::to_string(c.top);
        expectRect(pic, {c.expectedLeft, c.expectedTop, 333, 222}, what);
        form().Pic.Unload(1);
    }
}

TEST_F(Grid, MoveSnapDuringAnEdgeDragLeavesOutlineAndElement) {
    Form1& f = form();
    platform::PictureBox& pic = currentPicture({178, 178, 300, 300});
    f.FakeShape.Move(10, 10, 20, 20);
    // With DragResizing set, the move snap does nothing. The element at 178,178 stays put, and so
    // does the 10,10 outline.
    S().DragResizing = 1;
    canvas::Snap_Moved_Element_To_Grid();
    expectRect(pic, {178, 178, 300, 300}, "element");
    expectRect(f.FakeShape, {10, 10, 20, 20}, "outline");
}

// The resize snap rounds only the outline, even when the position is already whole. The element
// stays at 500,500, 700 by 700. In the last row, 1000 goes to 960 and a 10-twip outline comes out
// 15 by 15, so nothing raises a size above 15 past a line.
TEST_F(Grid, ResizeSnapRoundsTheOutlineOnlyAndKeepsNoEarlyReturn) {
    struct Case {
        const char* name;
        Rect outline, expected;
    };
    const Case cases[] = {
        {"off the grid", {130, 250, 500, 300}, {120, 240, 495, 375}},
        {"position whole, sizes still rounded", {61, 61, 500, 300}, {61, 61, 495, 255}},
        {"position and sizes whole", {61, 61, 480, 360}, {61, 61, 480, 360}},
        {"no minimum size", {1000, 1000, 10, 10}, {960, 960, 15, 15}},
    };
    for (const Case& c : cases) {
        platform::PictureBox& pic = currentPicture({500, 500, 700, 700});
        form().FakeShape.Move(c.outline.left, c.outline.top, c.outline.width, c.outline.height);
        S().DragResizing = 1;
        canvas::Snap_Resized_Element_To_Grid();
        expectRect(form().FakeShape, c.expected, c.name);
        expectRect(pic, {500, 500, 700, 700}, std::string(c.name) + " (element)");
        form().Pic.Unload(1);
    }
}

// The press point in GridClickX/Y is rounded into PasteX/PasteY, and no element is involved. For
// example, −0.5 goes to 0 and 178 (1.48 steps) goes to 120.
TEST_F(Grid, PasteSnapRoundsThePressPoint) {
    struct Case {
        float x, y, pasteX, pasteY;
    };
    const Case cases[] = {
        {59, 300, 59, 360},      {59, 179, 59, 179},     {178, 61.5f, 120, 120},
        {-0.5f, 130.5f, 0, 120}, {-200, -61, -120, -61},
    };
    for (const Case& c : cases) {
        S().GridClickX = c.x;
        S().GridClickY = c.y;
        canvas::Snap_Paste_Position_To_Grid();
        EXPECT_FLOAT_EQ(S().PasteX, c.pasteX) << c.x << ", " << c.y;
        EXPECT_FLOAT_EQ(S().PasteY, c.pasteY) << c.x << ", " << c.y;
    }
}

// A grid step is 120 twips, which is 8 pixels at the 15 twips per pixel used below. The probes
// read single points with Point.
TEST_F(Grid, GridLinesEveryEightPixelsDarkerEveryTenth) {
    Form1& f = form();
    f.PictureGrid.Cls();
    canvas::Draw_Grid();
    const platform::PictureBox& g = f.PictureGrid;
    struct Probe {
        const char* name;
        float x, y;
        std::int64_t colour;
    };
    const Probe probes[] = {
        {"horizontal at 0", 60, 0, canvas::MajorGridColour},
        {"horizontal at 120", 60, 120, canvas::MinorGridColour},
        {"horizontal at 1200", 60, 1200, canvas::MajorGridColour},
        {"vertical at 0", 0, 60, canvas::MinorGridColour},
        {"vertical at 120", 120, 60, canvas::MinorGridColour},
        {"vertical at 1200", 1200, 60, canvas::MajorGridColour},
        {"crossing at the origin: the vertical shows", 0, 0, canvas::MinorGridColour},
        {"between lines", 60, 60, 0xFFFFFF},
        {"last line at the canvas bottom", 60, 37440, canvas::MinorGridColour},
    };
    // A point between lines must keep the white 0xFFFFFF background.
    for (const Probe& p : probes) EXPECT_EQ(g.Point(p.x, p.y), p.colour) << p.name;
}

// The grid is every pixel of its lines drawn one by one (Line without B or BF, the last point
// left out), at the design size and at canvas sizes that are no whole number of steps.
TEST_F(Grid, GridIsThePixelsOfItsLinesDrawnOneByOne) {
    Form1& f = form();
    // The first size is the design size. The second adds 45 and 75 twips (3 and 5 pixels) past the
    // last step. The third is small and uneven in both directions.
    const struct { float width, height; } sizes[] = {{15360, 37500}, {15360 + 45, 37500 + 75}, {1000, 1207}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        platform::PictureBox& g = f.PictureGrid;
        g.setWidth(size.width);
        g.setHeight(size.height);
        g.Cls();
        canvas::Draw_Grid();
        platform::PictureBox reference(&f);
        reference.setBorderStyle(0);
        reference.setBackColor(0xFFFFFF);
        reference.Move(0, 0, size.width, size.height);
        reference.Cls();
        for (int i = 0; float(i) * 120 <= size.height; ++i)
            reference.Line(0, i * 120.f, size.width, i * 120.f,
                           i % 10 == 0 ? canvas::MajorGridColour : canvas::MinorGridColour);
        for (int i = 0; float(i) * 120 <= size.width; ++i)
            reference.Line(i * 120.f, 0, i * 120.f, size.height,
                           i % 10 == 0 && i != 0 ? canvas::MajorGridColour : canvas::MinorGridColour);
        // The compared area is width / 15 + 2 pixels. For 15360 that is 1024 + 2 = 1026, two
        // pixels beyond the canvas, to check that nothing is drawn outside it.
        const int w = int(size.width / 15) + 2, h = int(size.height / 15) + 2;  // and a margin outside
        EXPECT_EQ(g.CopyPixels(0, 0, w, h), reference.CopyPixels(0, 0, w, h));
    }
}

}  // namespace
}  // namespace kelvo
