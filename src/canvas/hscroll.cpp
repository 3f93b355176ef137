// Horizontal scrolling: the canvas follows the scroll bar, which counts twips.

#include "forms/forms.h"
#include "shared/state.h"

namespace kelvo {

namespace {
// The bitwise complement of the bar's value: 0 puts the canvas at -1, 120 at -121.
void Place_Canvas_Horizontally(Form1& f) {
    if (S().StartupDone != 1) return;
    f.PictureGrid.setLeft(-(float(f.HScroll1.Value()) + 1));
}
}  // namespace

void Form1::HScroll1_Change() { Place_Canvas_Horizontally(*this); }
void Form1::HScroll1_Scroll() { Place_Canvas_Horizontally(*this); }

}  // namespace kelvo
