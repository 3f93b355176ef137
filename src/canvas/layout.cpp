// Scroll bars and canvas layout: the bars along the right and bottom edges of the window, the
// mouse-position readouts left of the horizontal bar, the corner cover, and the vertical
// bar's Change that moves the canvas.

#include <algorithm>
#include <optional>

#include "forms/forms.h"
#include "canvas/canvas_b.h"
#include "shared/state.h"
#include "shared/vbstring.h"

namespace kelvo {

namespace canvas {

namespace {

// The window chrome differs on the one platform name the layout knows.
bool Xp_Layout() { return S().WindowsVersionName == "Windows XP"; }

// A scroll range computed below the bar's minimum would let the bar run backwards past the
// canvas; such a range is kept at the minimum instead.
void Set_Scroll_Max(platform::ScrollBar& bar, float computed) {
    std::optional<int16_t> max = TryCInt(computed);
    if (!max) return;  // an overflow leaves the range as it was
    bar.setMax(std::max<int>(*max, bar.Min()));
}

void Place_Vertical_Bar(Form1& f, float w, float h) {
    State& s = S();
    f.VScroll1.setLeft(s.SavedFormWidth - w - 105);
    f.VScroll1.setTop(15);
    f.VScroll1.setHeight(Xp_Layout() ? s.SavedFormHeight - 300 - 2 * h : s.SavedFormHeight - 555 - h);
    f.VScroll1.setMin(-1);
    Set_Scroll_Max(f.VScroll1, (f.PictureGrid.Height() - f.VScroll1.Height() + 270) / 15 + 10);
    s.GridHeightAtLayout = CLng(f.PictureGrid.Height());
}

void Place_Horizontal_Bar(Form1& f, float w, float h, float readoutWidth) {
    State& s = S();
    f.HScroll1.setLeft(0);
    if (Xp_Layout()) {
        f.HScroll1.setTop(f.VScroll1.Height() - h);
        f.HScroll1.setWidth(s.SavedFormWidth - w - 105);
    } else {
        f.HScroll1.setTop(f.VScroll1.Top() + f.VScroll1.Height() - 135);
        f.HScroll1.setWidth(s.SavedFormWidth - w - 105);
        f.VScroll1.setHeight(f.VScroll1.Height() + 120);
    }
    f.HScroll1.setMin(0);
    Set_Scroll_Max(f.HScroll1, f.PictureGrid.Width() - s.SavedFormWidth + w + 120);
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
    Place_Vertical_Bar(f, w, h);
    Place_Horizontal_Bar(f, w, h, readoutWidth);
    Place_Readouts_And_Cover(f, w, h, readoutWidth);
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
