// Mouse handlers of text faces RTB() and labels UniformText(): hover readout and upkeep, the
// right-button pick-up (a text face onto the frozen overlay, a label on the live canvas), and
// selection by release. The drag and the drop belong to the overlay and canvas handlers.

#include "forms/forms.h"
#include "snapshots/undo_menus.h"
#include "canvas/handlers.h"
#include "canvas/overlay.h"
#include "canvas/procedures.h"
#include "shared/state.h"
#include "shared/vbstring.h"

namespace kelvo {

namespace {

// Menus and bars that must not be used while an element is held.
void Enter_Gesture(Form1& f) {
    S().GestureActive = 1;
    f.HScroll1.setVisible(false);
    f.VScroll1.setVisible(false);
    f.PictureLittleCover.setVisible(false);
}

void Disable_Menus_For_Gesture(Form1& f) {
    f.File.setEnabled(false);
    f.Preview.setEnabled(false);
    f.Options.setEnabled(false);
    snapshots::Disable_Undo_Menus();
}

void Set_Move_Pointers(Form1& f) {
    f.setMousePointer(platform::vbSizeAll);
    f.PictureGrid.setMousePointer(platform::vbSizeAll);
    f.PictureFake.setMousePointer(platform::vbSizeAll);
    f.HScroll1.setMousePointer(platform::vbArrow);
}

// The face's rectangle in overlay coordinates, carried by FakeRTB; a missing face leaves the
// carrier where the last pick-up put it.
void Place_Fake_Text_Box(Form1& f, int Index) {
    const SurfaceFace* face = f.RTB.at(Index);
    if (!face) return;
    const float left = face->Left() - float(f.HScroll1.Value());
    const float top = face->Top() - float(f.VScroll1.Value()) * 15.0f;
    f.FakeRTB.Move(left, top, face->Width(), face->Height());
}

void Outline_Over_Fake_Text_Box(Form1& f) {
    f.FakeShape.Move(f.FakeRTB.Left(), f.FakeRTB.Top(), f.FakeRTB.Width(), f.FakeRTB.Height());
    f.FakeShape.setVisible(true);
    f.Shape1.setVisible(false);
    f.FakeRTB.setVisible(false);
    f.FakePic.setVisible(false);
    f.FakeHotspot.setVisible(false);
}

}  // namespace

void Form1::RTB_MouseDown(int Index, int Button, int Shift, float, float) {
    State& s = S();
    s.HoverElementIndex = int16_t(Index);
    if (Button != platform::vbRightButton) return;
    const canvas::GestureStep step;
    if (const SurfaceFace* face = RTB.at(Index)) {
        s.MoveOriginLeft = face->Left();
        s.MoveOriginTop = face->Top();
    }
    if (Shift == platform::vbShiftMask) s.BlockShift = 1;  // Shift alone arms the block shift
    canvas::Finish_Text_Editing();
    Disable_Menus_For_Gesture(*this);
    Enter_Gesture(*this);
    s.CurrentTextIndex = int16_t(Index);
    Set_Move_Pointers(*this);
    s.ElementKind = "richtextbox";
    Place_Fake_Text_Box(*this, Index);
    if (SurfaceFace* face = RTB.at(Index)) face->setVisible(false);
    ControlPanel.setVisible(false);
    // The frozen image shows the canvas without the box, the panel and the bars.
    canvas::Capture_Canvas_To_PictureFake();
    Outline_Over_Fake_Text_Box(*this);
}

void Form1::RTB_MouseMove(int Index, int, int, float X, float Y) {
    State& s = S();
    canvas::Make_Hotspots_Transparent();
    s.HoverElementIndex = int16_t(Index);
    SurfaceFace* face = RTB.at(Index);
    if (face) face->setToolTipText(" Text " + CStr(static_cast<long long>(Index)));
    if (s.TextLoading == 0) canvas::Untint_Hovered_Text_Box();
    face = RTB.at(Index);  // the upkeep dispatches events
    if (!face) return;
    // The point on the canvas, summed in single precision as the control reports it.
    const float x = face->Left() + X;
    const float y = face->Top() + Y;
    const std::string readout = canvas::Pixel_Readout(x, y);
    LabelMouseLoc.setCaption(readout);
    LabelMouseLocFake.setCaption(readout);
}

void Form1::RTB_MouseUp(int Index, int Button, int, float, float) {
    State& s = S();
    if (Button == platform::vbRightButton) return;
    s.DrawArmed = 0;
    if (s.DragMoving == 1) return;
    s.ElementKind = "richtextbox";
    s.CurrentTextIndex = int16_t(Index);
}

// Labels move on the live canvas under Shape1: no capture, no block shift, no commit.
void Form1::UniformText_MouseDown(int Index, int Button, int, float, float) {
    State& s = S();
    if (Button != platform::vbRightButton) return;
    Enter_Gesture(*this);
    if (const platform::TextBox* label = UniformText.at(Index))
        Shape1.Move(label->Left(), label->Top(), label->Width(), label->Height());
    s.DrawArmed = 0;
    s.ElementKind = "label";
    s.CurrentLabelIndex = int16_t(Index);
    if (platform::TextBox* label = UniformText.at(Index)) label->setVisible(false);
    Shape1.setVisible(true);
}

void Form1::UniformText_MouseUp(int Index, int Button, int, float, float) {
    State& s = S();
    if (Button == platform::vbRightButton) return;
    s.DrawArmed = 0;
    if (s.DragMoving == 1) return;
    s.ElementKind = "label";
    s.CurrentLabelIndex = int16_t(Index);
}

}  // namespace kelvo
