// Connects the canvas handlers of this half to their controls' events.

#include "app/forms.h"
#include "canvas/canvas_a.h"
#include "canvas/canvas_b.h"

namespace kelvo::canvas {

// Binds each control event of this half to the Form1 handler of the same name. Every lambda
// captures the form by reference, so the form must outlive any event these controls can still
// raise.
void Install_A(Form1& f) {
    f.LabelRTB.Click = [&f] { f.LabelRTB_Click(); };
    f.LabelPic.Click = [&f] { f.LabelPic_Click(); };
    f.LabelHotspot.Click = [&f] { f.LabelHotspot_Click(); };
    f.LabelLab.Click = [&f] { f.LabelLab_Click(); };

    f.PictureFake.MouseDown = [&f](int b, int s, float x, float y) { f.PictureFake_MouseDown(b, s, x, y); };
    f.PictureFake.MouseMove = [&f](int b, int s, float x, float y) { f.PictureFake_MouseMove(b, s, x, y); };
    f.PictureFake.MouseUp = [&f](int b, int s, float x, float y) { f.PictureFake_MouseUp(b, s, x, y); };

    f.PictureGrid.MouseDown = [&f](int b, int s, float x, float y) { f.PictureGrid_MouseDown(b, s, x, y); };
    f.PictureGrid.MouseMove = [&f](int b, int s, float x, float y) { f.PictureGrid_MouseMove(b, s, x, y); };
    f.PictureGrid.MouseUp = [&f](int b, int s, float x, float y) { f.PictureGrid_MouseUp(b, s, x, y); };

    // Control-array events pass the member's index first, and the handler receives it unchanged
    // along with the button, shift and position.
    f.Pic.MouseDown = [&f](int i, int b, int s, float x, float y) { f.Pic_MouseDown(i, b, s, x, y); };
    f.Pic.MouseMove = [&f](int i, int b, int s, float x, float y) { f.Pic_MouseMove(i, b, s, x, y); };
    f.Pic.MouseUp = [&f](int i, int b, int s, float x, float y) { f.Pic_MouseUp(i, b, s, x, y); };
    f.Pic.DblClick = [&f](int i) { f.Pic_DblClick(i); };
    f.Hotspot.MouseDown = [&f](int i, int b, int s, float x, float y) { f.Hotspot_MouseDown(i, b, s, x, y); };
    f.Hotspot.MouseMove = [&f](int i, int b, int s, float x, float y) { f.Hotspot_MouseMove(i, b, s, x, y); };
    f.Hotspot.MouseUp = [&f](int i, int b, int s, float x, float y) { f.Hotspot_MouseUp(i, b, s, x, y); };

    // Key code and shift go by reference, so any change the handler makes to them reaches the
    // caller.
    f.KeyDown = [&f](int& k, int& s) { f.Form_KeyDown(k, s); };
    // Change and Scroll both run the same placement, so the canvas follows the thumb while
    // dragging as well as on release.
    f.HScroll1.Change = [&f] { f.HScroll1_Change(); };
    f.HScroll1.Scroll = [&f] { f.HScroll1_Scroll(); };
}

// Runs this half, then Install_B, which binds the text faces, labels and vertical bar.
void Install(Form1& f) {
    Install_A(f);
    Install_B(f);
}

}  // namespace kelvo::canvas
