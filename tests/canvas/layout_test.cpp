// Scroll-bar layout after a resize, on both chrome layouts, and the bars moving the canvas.

#include <gtest/gtest.h>

#include <string>

#include "canvas/procedures.h"
#include "shared/state.h"
#include "shared/vbstring.h"
#include "canvas_fixture.h"

namespace kelvo {
namespace {

class Layout : public test::CanvasFixture {};

// What the window shows after a layout: the bars on the client area's right and bottom edges,
// the readouts and the corner cover on the rest of the bottom row, so that no part of the canvas
// shows outside the area between the bars; the canvas fills that area; each scroll range brings
// the canvas's far edge to its bar, and no further than one pixel past it.
void ExpectBarsOnTheClientEdges(Form1& f, const std::string& what) {
    const float cw = f.ScaleWidth(), ch = f.ScaleHeight();
    const float w = 255, h = 255;
    ASSERT_GT(cw, 2 * w) << what;
    EXPECT_FLOAT_EQ(S().SavedFormWidth, f.Width()) << what;
    EXPECT_FLOAT_EQ(S().SavedFormHeight, f.Height()) << what;
    // The vertical bar: the right edge, from the top edge down to the horizontal bar.
    EXPECT_FLOAT_EQ(f.VScroll1.Left(), cw - w) << what;
    EXPECT_FLOAT_EQ(f.VScroll1.Width(), w) << what;
    EXPECT_FLOAT_EQ(f.VScroll1.Top(), 0) << what;
    EXPECT_FLOAT_EQ(f.VScroll1.Height(), ch - h) << what;
    // The bottom row: readouts, then the horizontal bar, then the corner cover.
    for (const platform::Control* holder :
         {static_cast<const platform::Control*>(&f.PictureMouseLocHolder),
          static_cast<const platform::Control*>(&f.PictureMouseLocFakeHolder)}) {
        EXPECT_FLOAT_EQ(holder->Left(), 0) << what;
        EXPECT_FLOAT_EQ(holder->Top(), ch - h) << what;
        EXPECT_FLOAT_EQ(holder->Width(), 1215) << what;
        EXPECT_FLOAT_EQ(holder->Height(), h) << what;
    }
    EXPECT_FLOAT_EQ(f.HScroll1.Left(), 1215) << what;
    EXPECT_FLOAT_EQ(f.HScroll1.Top(), ch - h) << what;
    EXPECT_FLOAT_EQ(f.HScroll1.Left() + f.HScroll1.Width(), cw - w) << what;
    EXPECT_FLOAT_EQ(f.HScroll1.Height(), h) << what;
    EXPECT_FLOAT_EQ(f.PictureLittleCover.Left(), cw - w) << what;
    EXPECT_FLOAT_EQ(f.PictureLittleCover.Top(), ch - h) << what;
    EXPECT_FLOAT_EQ(f.PictureLittleCover.Width(), w) << what;
    EXPECT_FLOAT_EQ(f.PictureLittleCover.Height(), h) << what;
    EXPECT_TRUE(f.PictureLittleCover.Visible()) << what;
    // The canvas, at the top-left, fills the area between the bars.
    EXPECT_GE(f.PictureGrid.Width(), cw - w) << what;
    EXPECT_GE(f.PictureGrid.Height(), ch - h) << what;
    EXPECT_EQ(S().GridHeightAtLayout, CLng(f.PictureGrid.Height())) << what;
    // Ranges: HScroll1 Value v puts the canvas v + 1 twips left, VScroll1 Value v 15 (v + 1) up.
    EXPECT_EQ(f.HScroll1.Min(), 0) << what;
    const float rightAtMax = f.PictureGrid.Width() - float(f.HScroll1.Max() + 1);
    EXPECT_LE(rightAtMax, cw - w) << what;
    EXPECT_GE(rightAtMax, cw - w - 16) << what;
    EXPECT_EQ(f.VScroll1.Min(), -1) << what;
    const float bottomAtMax = f.PictureGrid.Height() - 15 * float(f.VScroll1.Max() + 1);
    EXPECT_LE(bottomAtMax, ch - h) << what;
}

TEST_F(Layout, BarsReadoutsAndCoverFollowTheWindowSize) {
    struct Case {
        const char* platformName;
        float fw, fh;
    };
    // Both chrome layouts, the plain one and XP's, end on the client area's edges here.
    const Case cases[] = {
        {"", 15480, 11520},
        {"Windows XP", 15480, 11520},
        {"", 12000, 9000},
        {"Windows XP", 12000, 9000},
    };
    for (const Case& c : cases) {
        const std::string what =
            std::string(c.platformName) + " " + std::to_string(c.fw) + "x" + std::to_string(c.fh);
        layOut(c.platformName, c.fw, c.fh);
        ExpectBarsOnTheClientEdges(form(), what);
        EXPECT_FLOAT_EQ(form().PictureGrid.Width(), 15360) << what;  // the window is not wider
        EXPECT_FLOAT_EQ(form().PictureGrid.Height(), 37500) << what;
    }
}

// Mended: the layout ran once, at the first activation, for the window's design size; the window
// system maximises the window after it is shown, so the bars stood in the middle of the window
// and the canvas showed below the horizontal bar and right of the vertical one. The layout now
// follows every size the window gets, and a window wider than the canvas gets a wider canvas.
TEST_F(Layout, EverySizeTheWindowGetsIsLaidOutAndTheCanvasFillsIt) {
    Form1& f = form();
    activate();
    struct Case {
        int widthPx, heightPx;
    };
    // Screen sizes, a maximised window at each, in the order a user might meet them.
    const Case cases[] = {{1024, 768}, {800, 600}, {1600, 1000}, {1920, 1080}, {1024, 768}};
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.widthPx) + "x" + std::to_string(c.heightPx);
        f.Move(0, 0, float(c.widthPx * 15), float(c.heightPx * 15));  // Resize follows
        ExpectBarsOnTheClientEdges(f, what);
    }
    // The canvas kept the largest size it had: nothing drawn on it is cut off.
    EXPECT_GE(f.PictureGrid.Width(), 1920 * 15 - 255);
}

// Mended: a window wider than the canvas used to get a horizontal range below its minimum,
// so the bar ran backwards and pulled the canvas right of the window's edge.
TEST_F(Layout, AWindowWiderThanTheCanvasGetsNoRangeBelowTheMinimum) {
    Form1& f = form();
    sizeWindow(12000, 9000);
    canvas::Layout_Scroll_Bars();
    ASSERT_TRUE(f.HScroll1.setValue(200));
    sizeWindow(20000, 50000);
    canvas::Layout_Scroll_Bars();
    EXPECT_GE(f.HScroll1.Max(), 0);
    EXPECT_LE(f.HScroll1.Max(), 15);
    EXPECT_LE(f.HScroll1.Value(), 15);
    EXPECT_FALSE(f.HScroll1.setValue(-100));
    EXPECT_GE(f.VScroll1.Max(), -1);
    EXPECT_FALSE(f.VScroll1.setValue(-2));
}

TEST_F(Layout, VerticalValueMovesTheCanvasInPixels) {
    Form1& f = form();
    S().StartupDone = 1;
    f.VScroll1.setMax(3000);
    struct Case {
        int value;
        float top;
        int valueAfter;
    };
    const Case cases[] = {
        {1, -30, 1}, {120, -1815, 120}, {-1, 0, -1}, {2500, -37515, 2500}, {0, 0, -1},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(f.VScroll1.setValue(7));  // so that the case's value is a change
        f.PictureGrid.setTop(123);
        ASSERT_TRUE(f.VScroll1.setValue(c.value));
        EXPECT_FLOAT_EQ(f.PictureGrid.Top(), c.top) << c.value;
        EXPECT_EQ(f.VScroll1.Value(), c.valueAfter) << c.value;
        EXPECT_EQ(S().MouseMoveBusy, 0) << c.value;
    }
}

TEST_F(Layout, VerticalChangeWaitsForStartUpAndForABusyMouseMove) {
    Form1& f = form();
    f.PictureGrid.setTop(0);
    S().StartupDone = 0;
    ASSERT_TRUE(f.VScroll1.setValue(10));
    EXPECT_FLOAT_EQ(f.PictureGrid.Top(), 0);
    EXPECT_EQ(S().MouseMoveBusy, 0);

    S().StartupDone = 1;
    S().MouseMoveBusy = 1;
    ASSERT_TRUE(f.VScroll1.setValue(20));
    EXPECT_FLOAT_EQ(f.PictureGrid.Top(), 0);  // the bar shows 20, the canvas stays
    EXPECT_EQ(S().MouseMoveBusy, 1);
    S().MouseMoveBusy = 0;
    ASSERT_TRUE(f.VScroll1.setValue(21));
    EXPECT_FLOAT_EQ(f.PictureGrid.Top(), -330);

    f.VScroll1_Scroll();  // a thumb drag moves nothing
    EXPECT_FLOAT_EQ(f.PictureGrid.Top(), -330);
}

TEST_F(Layout, HorizontalScrollPlacesTheCanvasAtTheComplement) {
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
