// Scroll-bar layout after a resize, on both chrome layouts, and the vertical bar moving the
// canvas.

#include <gtest/gtest.h>

#include <string>

#include "canvas/canvas_b.h"
#include "shared/state.h"
#include "support/editor_fixture.h"

namespace kelvo {
namespace {

class Layout : public test::EditorFixture {
protected:
    // Sets the form's outer size in twips. Layout_Scroll_Bars reads this size when called.
    void sizeWindow(float width, float height) {
        form().setWidth(width);
        form().setHeight(height);
    }
};

// The horizontal bar runs from the readout's right edge at 1215 to the vertical bar's left, so
// 15120 − 1215 = 13905. Narrowing the window by 3480 raises hMax by 3480 (255 to 3735). Lowering
// it by 2520 twips raises vMax by 168, one per 15 twips. Under "Windows XP" the vertical bar is
// 120 shorter and the horizontal bar's top equals that bar's height. Otherwise the horizontal bar
// starts at 15 plus that height.
TEST_F(Layout, BarsReadoutsAndCoverFollowTheWindowSize) {
    struct Expected {
        float vLeft, vHeight;
        int vMax;
        float hLeft, hTop, hWidth;
        int hMax;
    };
    struct Case {
        const char* platformName;
        float fw, fh;
        Expected e;
    };
    // w = h = 255, readout 1215 wide, canvas 15360 x 37500.
    const Case cases[] = {
        {"", 15480, 11520, {15120, 10575, 1814, 1215, 10590, 13905, 255}},
        {"Windows XP", 15480, 11520, {15120, 10455, 1814, 1215, 10455, 13905, 255}},
        {"", 12000, 9000, {11640, 8055, 1982, 1215, 8070, 10425, 3735}},
        {"Windows XP", 12000, 9000, {11640, 7935, 1982, 1215, 7935, 10425, 3735}},
    };
    Form1& f = form();
    for (const Case& c : cases) {
        const std::string what =
            std::string(c.platformName) + " " + std::to_string(c.fw) + "x" + std::to_string(c.fh);
        // WindowsVersionName selects the chrome layout, and the empty name gives the other layout.
        S().WindowsVersionName = c.platformName;
        sizeWindow(c.fw, c.fh);
        canvas::Layout_Scroll_Bars();
        // Layout_Scroll_Bars records the form size and the canvas height it laid out for.
        EXPECT_FLOAT_EQ(S().SavedFormWidth, c.fw) << what;
        EXPECT_FLOAT_EQ(S().SavedFormHeight, c.fh) << what;
        EXPECT_EQ(S().GridHeightAtLayout, 37500) << what;
        EXPECT_FLOAT_EQ(f.VScroll1.Left(), c.e.vLeft) << what;
        EXPECT_FLOAT_EQ(f.VScroll1.Top(), 15) << what;
        EXPECT_FLOAT_EQ(f.VScroll1.Height(), c.e.vHeight) << what;
        EXPECT_EQ(f.VScroll1.Min(), -1) << what;
        EXPECT_EQ(f.VScroll1.Max(), c.e.vMax) << what;
        EXPECT_FLOAT_EQ(f.HScroll1.Left(), c.e.hLeft) << what;
        EXPECT_FLOAT_EQ(f.HScroll1.Top(), c.e.hTop) << what;
        EXPECT_FLOAT_EQ(f.HScroll1.Width(), c.e.hWidth) << what;
        EXPECT_EQ(f.HScroll1.Min(), 0) << what;
        EXPECT_EQ(f.HScroll1.Max(), c.e.hMax) << what;
        // Both readout holders sit at the window's left, on the horizontal bar's row, at the bar's
        // 255 thickness.
        for (const platform::Control* holder :
             {static_cast<const platform::Control*>(&f.PictureMouseLocHolder),
              static_cast<const platform::Control*>(&f.PictureMouseLocFakeHolder)}) {
            EXPECT_FLOAT_EQ(holder->Left(), 0) << what;
            EXPECT_FLOAT_EQ(holder->Top(), c.e.hTop) << what;
            EXPECT_FLOAT_EQ(holder->Height(), 255) << what;
        }
        EXPECT_FLOAT_EQ(f.PictureMouseLocFakeHolder.Width(), 1215) << what;
        // PictureLittleCover fills the 255-twip square corner where the two bars meet.
        EXPECT_FLOAT_EQ(f.PictureLittleCover.Left(), c.e.vLeft) << what;
        EXPECT_FLOAT_EQ(f.PictureLittleCover.Top(), c.e.hTop) << what;
        EXPECT_FLOAT_EQ(f.PictureLittleCover.Width(), 255) << what;
        EXPECT_FLOAT_EQ(f.PictureLittleCover.Height(), 255) << what;
        EXPECT_TRUE(f.PictureLittleCover.Visible()) << what;
    }
}

// Mended: a window wider than the canvas used to get a horizontal range below its minimum,
// so the bar ran backwards and pulled the canvas right of the window's edge.
TEST_F(Layout, AWindowWiderThanTheCanvasGetsNoRangeBelowTheMinimum) {
    // The test scrolls to 200 at the normal size first, then makes the window larger than the
    // canvas. The ranges collapse to their minimum: HScroll1 gets max 0 and its value is pulled
    // back to 0, and VScroll1's max becomes −1, equal to its min. Values below either minimum are
    // refused.
    Form1& f = form();
    sizeWindow(15480, 11520);
    canvas::Layout_Scroll_Bars();
    ASSERT_TRUE(f.HScroll1.setValue(200));
    sizeWindow(20000, 50000);
    canvas::Layout_Scroll_Bars();
    EXPECT_EQ(f.HScroll1.Max(), 0);
    EXPECT_EQ(f.HScroll1.Value(), 0);
    EXPECT_FALSE(f.HScroll1.setValue(-100));
    EXPECT_EQ(f.VScroll1.Max(), -1);
    EXPECT_FALSE(f.VScroll1.setValue(-2));
}

// The canvas top is −15 × (value + 1), one pixel per step with −1 as the resting value. So 1 gives
// −30, 120 gives −1815 and 2500 gives −37515. A value of 0 is sent back to −1 and leaves the
// canvas at 0.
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
        // The top is set to 123 before each change, so a case only passes if the change handler
        // set it.
        f.PictureGrid.setTop(123);
        ASSERT_TRUE(f.VScroll1.setValue(c.value));
        EXPECT_FLOAT_EQ(f.PictureGrid.Top(), c.top) << c.value;
        EXPECT_EQ(f.VScroll1.Value(), c.valueAfter) << c.value;
        // MouseMoveBusy is 0 after every change the handler carried out.
        EXPECT_EQ(S().MouseMoveBusy, 0) << c.value;
    }
}

// Before StartupDone, the bar's value changes but the canvas stays. While MouseMoveBusy is set,
// the change is skipped and the flag stays set. Once the flag is clear, 21 moves the canvas to −15
// × 22 = −330.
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

}  // namespace
}  // namespace kelvo
