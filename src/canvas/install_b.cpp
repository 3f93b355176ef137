// Connects the handlers of this half of the canvas to their controls' events.

#include "app/forms.h"
#include "canvas/canvas_b.h"

namespace kelvo::canvas {

void Install_B(Form1& f) {
    f.RTB.MouseDown = [&f](int i, int b, int s, float x, float y) { f.RTB_MouseDown(i, b, s, x, y); };
    f.RTB.MouseMove = [&f](int i, int b, int s, float x, float y) { f.RTB_MouseMove(i, b, s, x, y); };
    f.RTB.MouseUp = [&f](int i, int b, int s, float x, float y) { f.RTB_MouseUp(i, b, s, x, y); };
    f.UniformText.MouseDown = [&f](int i, int b, int s, float x, float y) {
        f.UniformText_MouseDown(i, b, s, x, y);
    };
    f.UniformText.MouseUp = [&f](int i, int b, int s, float x, float y) {
        f.UniformText_MouseUp(i, b, s, x, y);
    };
    f.VScroll1.Change = [&f] { f.VScroll1_Change(); };
    f.VScroll1.Scroll = [&f] { f.VScroll1_Scroll(); };
}

}  // namespace kelvo::canvas
