// Connects the handlers of this half of the canvas to their controls' events.

#include "forms/forms.h"
#include "forms/wiring.h"
#include "canvas/canvas_b.h"

namespace kelvo::canvas {

void Install_B(Form1& f) {
    KELVO_ARRAY_MOUSE(f, RTB, MouseDown);
    KELVO_ARRAY_MOUSE(f, RTB, MouseMove);
    KELVO_ARRAY_MOUSE(f, RTB, MouseUp);
    KELVO_ARRAY_MOUSE(f, UniformText, MouseDown);
    KELVO_ARRAY_MOUSE(f, UniformText, MouseUp);
    KELVO_CHANGE(f, VScroll1);
    KELVO_SCROLL(f, VScroll1);
}

}  // namespace kelvo::canvas
