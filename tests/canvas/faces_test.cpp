// The frozen overlay and the faces of elements: the capture's size and bands, the hotspot
// hatch and hover transparency, text-face tints with clearing of blank text, and picture
// backgrounds.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/shell.h"
#include "canvas/faces.h"
#include "canvas/procedures.h"
#include "canvas_fixture.h"
#include "platform/core/clipboard.h"
#include "shared/state.h"

namespace kelvo {
namespace {

using canvas::TintedTextFace;
using canvas::UntintedTextFace;

class Faces : public test::CanvasFixture {
protected:
    Faces() : CanvasFixture({.ownTextEditors = true}) {}

    // Rich-text editors of the test's own: text element i has an editor when it has an entry.
    std::map<int, std::string> editorText;

    void SetUp() override {
        CanvasFixture::SetUp();
        canvas::TextEditors().Text = [this](int i) -> std::optional<std::string> {
            auto it = editorText.find(i);
            if (it == editorText.end()) return std::nullopt;
            return it->second;
        };
        canvas::TextEditors().SetText = [this](int i, const std::string& t) { editorText[i] = t; };
    }

    SurfaceFace& textFace(int i, std::int32_t mask) {
        Form1& f = form();
        f.RTB.Load(i);
        f.RTB(i).setVisible(true);
        f.RTB(i).setMaskColor(mask);
        if (S().TextCount < i) S().TextCount = int16_t(i);
        return f.RTB(i);
    }
    SurfaceFace& hotspot(int i, bool visible, int backStyle) {
        Form1& f = form();
        f.Hotspot.Load(i);
        f.Hotspot(i).setVisible(visible);
        f.Hotspot(i).setBackStyle(int16_t(backStyle));
        if (S().HotspotCount < i) S().HotspotCount = int16_t(i);
        return f.Hotspot(i);
    }
    // The window laid out at a known size: the capture reads the recorded size.
    void layOut(const char* platformName) { CanvasFixture::layOut(platformName, 9000, 7500); }
};

TEST_F(Faces, CaptureShowsTheClientBandOfTheWindowScreenshot) {
    struct Case {
        const char* platformName;
        float bandTop, bandHeight;
    };
    const Case cases[] = {{"", 570, 7500 - 390}, {"Windows XP", 690, 7500 - 450}};
    Form1& f = form();
    f.Show();
    for (const Case& c : cases) {
        layOut(c.platformName);
        f.PictureFake.setVisible(false);
        pump();
        const platform::Picture shot = f.CaptureWindow();
        canvas::Capture_Canvas_To_PictureFake();
        EXPECT_TRUE(f.PictureFake.Visible()) << c.platformName;
        EXPECT_FLOAT_EQ(f.PictureFake.Width(), 9000) << c.platformName;
        EXPECT_FLOAT_EQ(f.PictureFake.Height(), 7500) << c.platformName;
        EXPECT_FLOAT_EQ(f.PictureWindowCapture.Width(), 9000) << c.platformName;
        EXPECT_FLOAT_EQ(f.PictureWindowCapture.Height(), 7500) << c.platformName;
        // The image of the whole window, chrome included, went into the capture buffer...
        ASSERT_EQ(shot.widthPx(), 600) << c.platformName;
        ASSERT_EQ(shot.heightPx(), 500) << c.platformName;
        const int w = shot.widthPx();
        const auto captured = f.PictureWindowCapture.CopyPixels(0, 0, w, shot.heightPx());
        EXPECT_EQ(std::vector<std::uint32_t>(captured.begin(), captured.end()), shot.argb())
            << c.platformName;
        // ...and the overlay shows its band from bandTop down, at its own top-left, as far as
        // the screenshot reaches.
        const int top = int(c.bandTop / 15);
        const int rows = std::min(int(c.bandHeight / 15), shot.heightPx() - top);
        EXPECT_EQ(f.PictureFake.CopyPixels(0, 0, w, rows), f.PictureWindowCapture.CopyPixels(0, top, w, rows))
            << c.platformName;
    }
    // On this platform the band starts where the client area does: the overlay's first row is
    // the canvas's, not the menu bar's.
    layOut("");
    f.PictureFake.setVisible(false);
    pump();
    const platform::Picture shot = f.CaptureWindow();
    canvas::Capture_Canvas_To_PictureFake();
    EXPECT_EQ(f.ChromeTop(), 570);
    EXPECT_NE(shot.pixelBGR(300, 0), shot.pixelBGR(300, 38));  // title bar above, canvas below
    EXPECT_EQ(f.PictureFake.Point(300 * 15, 0), f.PictureGrid.Point(300 * 15 + 1, 0));
}

// The capture takes the window's image itself: what the user copied stays on the clipboard.
TEST_F(Faces, CaptureLeavesTheClipboardAsTheUserLeftIt) {
    Form1& f = form();
    f.Show();
    layOut("");
    platform::Clipboard::Clear();
    platform::Clipboard::SetText("copied in another program");
    f.LabelRTB_Click();
    ASSERT_TRUE(f.PictureFake.Visible());
    EXPECT_EQ(platform::Clipboard::GetText(), "copied in another program");
    EXPECT_FALSE(platform::Clipboard::GetFormat(platform::vbCFBitmap));
}

TEST_F(Faces, CaptureWithoutAnActiveWindowKeepsTheOldBufferAndStillShows) {
    Form1& f = form();
    layOut("");
    f.Hide();  // no active window: no image
    f.PictureWindowCapture.setBackColor(platform::RGB(10, 200, 30));
    f.PictureWindowCapture.Cls();
    canvas::Capture_Canvas_To_PictureFake();
    EXPECT_TRUE(f.PictureFake.Visible());
    EXPECT_EQ(f.PictureFake.Point(300, 300), platform::RGB(10, 200, 30));
}

TEST_F(Faces, HatchCutToTheHotspotGoesToBothItsPictures) {
    Form1& f = form();
    ASSERT_FALSE(app::Crosshatch_Picture(f).empty());
    hotspot(2, true, 0).Move(600, 900, 600, 450);
    S().MovedHotspotIndex = 2;
    S().CurrentHotspotIndex = 2;
    canvas::Paint_Hotspot_Crosshatch();
    EXPECT_FLOAT_EQ(f.PictureCrosshatchCutout.Width(), 600);
    EXPECT_FLOAT_EQ(f.PictureCrosshatchCutout.Height(), 450);
    const platform::Picture face = f.Hotspot(2).Picture();
    ASSERT_EQ(face.widthPx(), 40);
    ASSERT_EQ(face.heightPx(), 30);
    const platform::Picture& hatch = f.PictureCrosshatch.picture();
    for (auto [x, y] : {std::pair{0, 0}, {7, 3}, {39, 29}, {20, 11}})
        EXPECT_EQ(face.pixelBGR(x, y), hatch.pixelBGR(x, y)) << x << "," << y;
    EXPECT_EQ(f.Hotspot(2).MaskPicture().argb(), face.argb());
}

// A hotspot larger than the canvas gets a hatch no larger than the canvas: what lies beyond it
// is never shown.
TEST_F(Faces, TheHatchOfAHotspotLargerThanTheCanvasIsCutToTheCanvas) {
    Form1& f = form();
    const float canvasW = f.PictureGrid.Width(), canvasH = f.PictureGrid.Height();
    hotspot(2, true, 0).Move(0, 0, canvasW + 1500, canvasH * 2);
    S().MovedHotspotIndex = 2;
    S().CurrentHotspotIndex = 2;
    canvas::Paint_Hotspot_Crosshatch();
    const platform::Picture face = f.Hotspot(2).Picture();
    EXPECT_EQ(face.widthPx() * 15, canvasW);
    EXPECT_EQ(face.heightPx() * 15, canvasH);
    EXPECT_EQ(f.Hotspot(2).Height(), canvasH * 2) << "the hotspot keeps its size";
}

TEST_F(Faces, HotspotsTurnTransparentUpToTheFirstHiddenOne) {
    Form1& f = form();
    hotspot(1, true, 1);
    hotspot(2, false, 1);
    hotspot(3, true, 1);
    canvas::Make_Hotspots_Transparent();
    EXPECT_EQ(f.Hotspot(1).BackStyle(), 0);
    EXPECT_EQ(f.Hotspot(3).BackStyle(), 1);  // the pass ended at the hidden hotspot 2

    f.Hotspot.Unload(2);
    canvas::Make_Hotspots_Transparent();
    EXPECT_EQ(f.Hotspot(1).BackStyle(), 0);
    EXPECT_EQ(f.Hotspot(3).BackStyle(), 0);  // a missing one is passed over
}

TEST_F(Faces, TintAndClearByTheEditorsText) {
    struct Case {
        const char* name;
        std::optional<std::string> text;  // nullopt: no editor
        std::int32_t mask;
        std::string textAfter;
    };
    const Case cases[] = {
        {"text", "Hello", TintedTextFace, "Hello"},
        {"spaces only", "   ", UntintedTextFace, "   "},
        {"two line breaks", "\r\n\r\n", UntintedTextFace, ""},
        {"break, space, break", "\r\n \r\n", TintedTextFace, "\r\n \r\n"},
        {"no editor", std::nullopt, UntintedTextFace, ""},
    };
    for (const Case& c : cases) {
        editorText.clear();
        if (c.text) editorText[1] = *c.text;
        SurfaceFace& face = textFace(1, UntintedTextFace);
        // The canvas's mouse-move order: clear, then tint.
        canvas::Clear_Blank_Text_Boxes();
        canvas::Tint_Filled_Text_Boxes();
        EXPECT_EQ(face.MaskColor(), c.mask) << c.name;
        if (c.text) {
            EXPECT_EQ(editorText[1], c.textAfter) << c.name;
        }
        form().RTB.Unload(1);
    }
}

TEST_F(Faces, ATintedBoxEmptiedToLineBreaksLosesItsTint) {
    editorText[1] = "\n\r\n";
    SurfaceFace& face = textFace(1, TintedTextFace);
    canvas::Clear_Blank_Text_Boxes();
    EXPECT_EQ(face.MaskColor(), UntintedTextFace);
    EXPECT_EQ(editorText[1], "");
}

TEST_F(Faces, HoverLiftsTheTintFromTheBoxUnderTheMouseOnly) {
    Form1& f = form();
    editorText = {{1, "one"}, {2, "two"}};
    textFace(1, TintedTextFace).Move(0, 0, 900, 600);
    textFace(2, TintedTextFace).Move(1200, 0, 900, 600);
    struct Step {
        int over;
        std::int32_t mask1, mask2;
    };
    const Step steps[] = {
        {1, UntintedTextFace, TintedTextFace},
        {2, TintedTextFace, UntintedTextFace},  // straight from box 1 onto box 2
        {2, TintedTextFace, UntintedTextFace},
        {1, UntintedTextFace, TintedTextFace},
    };
    for (const Step& s : steps) {
        f.RTB_MouseMove(s.over, 0, 0, 30, 30);
        EXPECT_EQ(f.RTB(1).MaskColor(), s.mask1) << "over " << s.over;
        EXPECT_EQ(f.RTB(2).MaskColor(), s.mask2) << "over " << s.over;
    }
    // Over the canvas the next tint pass puts the tint back.
    canvas::Tint_Filled_Text_Boxes();
    EXPECT_EQ(f.RTB(1).MaskColor(), TintedTextFace);
}

TEST_F(Faces, NoTextElementsNoChange) {
    Form1& f = form();
    f.RTB.Load(1);
    f.RTB(1).setMaskColor(UntintedTextFace);
    editorText[1] = "text";
    S().TextCount = 0;
    S().HoverElementIndex = 1;
    canvas::Tint_Filled_Text_Boxes();
    canvas::Clear_Blank_Text_Boxes();
    EXPECT_EQ(f.RTB(1).MaskColor(), UntintedTextFace);
    S().HoverElementIndex = 5;  // a member that does not exist
    canvas::Untint_Hovered_Text_Box();
    EXPECT_EQ(f.RTB(1).MaskColor(), UntintedTextFace);
}

TEST_F(Faces, PictureBackgroundsBackToTheButtonFace) {
    Form1& f = form();
    for (int i : {1, 3, 9999}) {
        f.Pic.Load(i);
        f.Pic(i).setBackColor(platform::RGB(255, 0, 0));
    }
    S().PicCount = 3;  // the pass covers every index, not only up to the count
    canvas::Reset_Picture_Backgrounds();
    for (int i : {1, 3, 9999}) EXPECT_EQ(f.Pic(i).BackColor(), canvas::PlainPictureBackground) << i;
}

}  // namespace
}  // namespace kelvo
