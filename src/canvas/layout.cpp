// Scroll bars and canvas layout: the bars along the right and bottom edges of the client area,
// the mouse-position readouts left of the horizontal bar, the corner cover, the canvas grown to
// the area between the bars, and the vertical bar's Change that moves the canvas.

#include <algorithm>
#include <optional>

#include "forms/forms.h"
#include "canvas/procedures.h"
#include "page/wallpaper.h"
#include "shared/state.h"
#include "shared/vbstring.h"

namespace kelvo {

namespace canvas {

namespace {

// The window chrome differs on the one platform name the layout knows.
bool Xp_Layout() { return S().WindowsVersionName == "Windows XP"; }

// The arithmetic below measures from the window's outer edges and takes its frame as fixed: 105
// twips across, and around the client area's height the title, menu bar and borders (675 twips, or
// 300 + two bar heights on XP). The title and menu bars measure what the desktop's theme and font
// make them, so the arithmetic is given the client area's real size plus that fixed frame: the bars
// then land on the client area's edges.
struct OuterSize {
    float width, height;
};
OuterSize Outer_Size_Around_Client(const Form1& f, float h) {
    const float frameHeight = Xp_Layout() ? 300 + 2 * h : 675;
    return {f.ScaleWidth() + 105, f.ScaleHeight() + frameHeight};
}

// The canvas grows to fill the area between the bars when the window is larger than the canvas;
// it never shrinks, so nothing on it is lost. True when it grew.
bool Grow_Canvas_To_Fill(Form1& f, float w, float h) {
    platform::PictureBox& grid = f.PictureGrid;
    const float width = std::max(grid.Width(), f.ScaleWidth() - w);
    const float height = std::max(grid.Height(), f.ScaleHeight() - h);
    if (width == grid.Width() && height == grid.Height()) return false;
    grid.setWidth(width);
    grid.setHeight(height);
    return true;
}

// The grown part of the canvas gets the wallpaper, when the page has one, and the grid.
void Repaint_Grown_Canvas() {
    if (!S().WallpaperFileName.empty())
        page::Tile_Wallpaper_On_Canvas();
    else
        Draw_Grid();
}

// A scroll range computed below the bar's minimum would let the bar run backwards past the
// canvas; such a range is kept at the minimum instead.
void Set_Scroll_Max(platform::ScrollBar& bar, float computed) {
    std::optional<int16_t> max = TryCInt(computed);
    if (!max) return;  // an overflow leaves the range as it was
    bar.setMax(std::max<int>(*max, bar.Min()));
}

void Place_Vertical_Bar(Form1& f, OuterSize fs, float w, float h) {
    State& s = S();
    f.VScroll1.setLeft(fs.width - w - 105);
    f.VScroll1.setTop(15);
    f.VScroll1.setHeight(Xp_Layout() ? fs.height - 300 - 2 * h : fs.height - 555 - h);
    f.VScroll1.setMin(-1);
    Set_Scroll_Max(f.VScroll1, (f.PictureGrid.Height() - f.VScroll1.Height() + 270) / 15 + 10);
    s.GridHeightAtLayout = CLng(f.PictureGrid.Height());
}

void Place_Horizontal_Bar(Form1& f, OuterSize fs, float w, float h, float readoutWidth) {
    f.HScroll1.setLeft(0);
    if (Xp_Layout()) {
        f.HScroll1.setTop(f.VScroll1.Height() - h);
        f.HScroll1.setWidth(fs.width - w - 105);
    } else {
        f.HScroll1.setTop(f.VScroll1.Top() + f.VScroll1.Height() - 135);
        f.HScroll1.setWidth(fs.width - w - 105);
        f.VScroll1.setHeight(f.VScroll1.Height() + 120);
    }
    f.HScroll1.setMin(0);
    Set_Scroll_Max(f.HScroll1, f.PictureGrid.Width() - fs.width + w + 120);
    // The readouts take the bar's left end.
    f.HScroll1.setLeft(f.HScroll1.Left() + readoutWidth);
    f.HScroll1.setWidth(f.HScroll1.Width() - readoutWidth);
}

void Place_Readouts_And_Cover(Form1& f, float w, float h, float readoutWidth) {
    f.PictureMouseLocHolder.setLeft(0);
    f.PictureMouseLocHolder.setTop(f.HScroll1.Top());
    f.PictureMouseLocHolder.setHeight(h);
    f.PictureMouseLocFakeHolder.setLeft(0);
    f.PictureMouseLocFakeHolder.setTop(f.HScroll1.Top());
    f.PictureMouseLocFakeHolder.setHeight(h);
    f.PictureMouseLocFakeHolder.setWidth(readoutWidth);
    f.VScroll1.setHeight(f.VScroll1.Height() - h);
    // The bar reaches from the client area's top edge to the horizontal bar: a gap of 15 twips
    // above it (or an overlap, in the XP layout) would show the canvas beside the bar.
    f.VScroll1.setTop(0);
    f.VScroll1.setHeight(f.HScroll1.Top());
    f.PictureLittleCover.Move(f.HScroll1.Left() + f.HScroll1.Width(), f.HScroll1.Top(), w, h);
    f.PictureLittleCover.setVisible(true);
    f.PictureLittleCover.ZOrder(0);
}

}  // namespace

void Layout_Scroll_Bars() {
    Form1& f = Forms().Form1();
    State& s = S();
    const float w = f.VScroll1.Width();
    const float h = f.HScroll1.Height();
    const float readoutWidth = f.LabelMouseLoc.Width();
    s.SavedFormWidth = f.Width();
    s.SavedFormHeight = f.Height();
    const bool grown = Grow_Canvas_To_Fill(f, w, h);
    const OuterSize fs = Outer_Size_Around_Client(f, h);
    Place_Vertical_Bar(f, fs, w, h);
    Place_Horizontal_Bar(f, fs, w, h, readoutWidth);
    Place_Readouts_And_Cover(f, w, h, readoutWidth);
    if (grown) Repaint_Grown_Canvas();
}

}  // namespace canvas

void Form1::VScroll1_Change() {
    State& s = S();
    if (s.MouseMoveBusy == 1) return;
    if (s.StartupDone == 0) return;
    s.MouseMoveBusy = 1;
    const int v = VScroll1.Value();
    if (v == 0) VScroll1.setValue(-1);  // its own Change meets the busy flag
    // Values -1 and 0 show the top; v puts the canvas v + 1 pixels up.
    PictureGrid.setTop(v == -1 || v == 0 ? 0.0f : -15.0f * float(v + 1));
    s.MouseMoveBusy = 0;
}

// The canvas stays put while the thumb is dragged; Change moves it at the release.
void Form1::VScroll1_Scroll() {}

}  // namespace kelvo
