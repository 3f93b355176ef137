// Connects the canvas handlers to their controls' events.

#include "forms/forms.h"
#include "forms/wiring.h"
#include "canvas/handlers.h"
#include "canvas/procedures.h"
#include "platform/core/input_gate.h"
#include "platform/vb.h"

namespace kelvo::canvas {

void Install_Gesture_Handlers(Form1& f) {
    KELVO_CLICK(f, LabelRTB);
    KELVO_CLICK(f, LabelPic);
    KELVO_CLICK(f, LabelHotspot);
    KELVO_CLICK(f, LabelLab);

    KELVO_MOUSE(f, PictureFake, MouseDown);
    KELVO_MOUSE(f, PictureFake, MouseMove);
    KELVO_MOUSE(f, PictureFake, MouseUp);

    KELVO_MOUSE(f, PictureGrid, MouseDown);
    KELVO_MOUSE(f, PictureGrid, MouseMove);
    KELVO_MOUSE(f, PictureGrid, MouseUp);

    KELVO_ARRAY_MOUSE(f, Pic, MouseDown);
    KELVO_ARRAY_MOUSE(f, Pic, MouseMove);
    KELVO_ARRAY_MOUSE(f, Pic, MouseUp);
    KELVO_ARRAY_DBLCLICK(f, Pic);
    KELVO_ARRAY_MOUSE(f, Hotspot, MouseDown);
    KELVO_ARRAY_MOUSE(f, Hotspot, MouseMove);
    KELVO_ARRAY_MOUSE(f, Hotspot, MouseUp);

    KELVO_FORM_KEYDOWN(f);
    // F2 only shows or hides the palette: it works at any time, also while a change is being
    // finished (a text's commit, a drop) and the rest of the user's input is refused.
    platform::LetStepFreeKeyPass(platform::vbKeyF2);
    KELVO_CHANGE(f, HScroll1);
    KELVO_SCROLL(f, HScroll1);
}

void Install_Text_Label_And_Scroll_Handlers(Form1& f) {
    KELVO_ARRAY_MOUSE(f, RTB, MouseDown);
    KELVO_ARRAY_MOUSE(f, RTB, MouseMove);
    KELVO_ARRAY_MOUSE(f, RTB, MouseUp);
    KELVO_ARRAY_MOUSE(f, UniformText, MouseDown);
    KELVO_ARRAY_MOUSE(f, UniformText, MouseUp);
    KELVO_CHANGE(f, VScroll1);
    KELVO_SCROLL(f, VScroll1);
}

void Install(Form1& f) {
    Install_Gesture_Handlers(f);
    Install_Text_Label_And_Scroll_Handlers(f);
}

}  // namespace kelvo::canvas
