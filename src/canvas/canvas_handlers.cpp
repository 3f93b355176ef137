// Pointer handlers of the bare canvas: the paste point and the Text context menu on a press,
// the readout and hover upkeep on a move, a label held and dragged on the canvas itself with
// the outline Shape1, the drawing road for a tool armed while the overlay is down, and the
// control panel brought back by the first release after a drop or a delete.

#include <cmath>
#include <cstdint>

#include "forms/forms.h"
#include "canvas/handlers.h"
#include "canvas/palette.h"
#include "canvas/procedures.h"
#include "canvas/overlay.h"
#include "shared/state.h"
#include "shared/vbstring.h"

namespace kelvo::canvas {

namespace pf = kelvo::platform;

std::string Pixel_Readout(double xTwips, double yTwips) {
    const auto pixels = [](double v) { return std::to_string(IntDiv(v, 15)); };
    return pixels(xTwips) + "," + pixels(yTwips);
}

namespace {

void Show_Scroll_Bars(Form1& f) {
    f.HScroll1.setVisible(true);
    f.VScroll1.setVisible(true);
    f.PictureLittleCover.setVisible(true);
}

void Set_Paste_Point(Form1& f, float X, float Y) {
    State& s = S();
    s.GridClickX = X;
    s.GridClickY = Y;
    if (f.SnapToGridPaste.Checked()) {
        Snap_Paste_Position_To_Grid();
    } else {
        s.PasteX = s.GridClickX;
        s.PasteY = s.GridClickY;
    }
}

void Start_Shape1_Band(Form1& f, float X, float Y) {
    State& s = S();
    s.DrawStartX = X;
    s.DrawStartY = Y;
    f.Shape1.Move(X, Y, 0, 0);
    f.Shape1.setVisible(true);
}

// The held element takes Shape1's rectangle as it is: no offsets, snap or minimum.
bool Commit_Held_Element(Form1& f) {
    State& s = S();
    const std::string& kind = s.ElementKind;
    if (kind != "richtextbox" && kind != "picture" && kind != "hotspot" && kind != "label") return false;
    if (pf::Control* el = Current_Element(f, kind)) {
        el->Move(f.Shape1.Left(), f.Shape1.Top(), f.Shape1.Width(), f.Shape1.Height());
        el->setVisible(true);
    }
    if (kind == "hotspot") Paint_Hotspot_Crosshatch();
    if (kind != "label") Show_Palette_After_Gesture(f);  // the pick-up of a label left it alone
    s.GestureActive = 0;
    Show_Scroll_Bars(f);
    f.setMousePointer(pf::vbArrow);
    return true;
}

void Press_Gesture_Mode(Form1& f, float X, float Y) {
    const State& s = S();
    const int pointer = f.PictureGrid.MousePointer();
    if (pointer == pf::vbArrow && Commit_Held_Element(f)) return;
    if (pointer == pf::vbCrosshair && s.DragDrawing == 0) {
        Start_Shape1_Band(f, X, Y);
        S().DragDrawing = 1;
        return;
    }
    if (f.Shape1.Visible() && s.DragResizing == 0) Start_Outline_Drag(f.Shape1, pointer, X, Y);
}

template <class T>
T* Load_New_Member(platform::ControlArray<T>& arr, int n, float X, float Y, bool toFront) {
    arr.Load(n);  // an existing member is sized and placed as a new one would be
    T* m = arr.at(n);
    if (!m) return nullptr;
    if (toFront) m->ZOrder(0);
    m->Move(X, Y, 15, 15);
    return m;
}

void Raise_Count(int16_t& count, int n) {
    if (count < n) count = int16_t(n);
}

// The drawing road: the press loads the new element itself, hidden, at 15 x 15 twips.
void Start_Canvas_Drawing(Form1& f, float X, float Y) {
    State& s = S();
    Start_Shape1_Band(f, X, Y);
    const int n = s.NewElementIndex;
    const std::string& kind = s.ElementKind;
    if (kind == "richtextbox") {
        Load_New_Member(f.RTB, n, X, Y, true);
        Raise_Count(s.TextCount, n);
    } else if (kind == "picture") {
        Load_New_Member(f.Pic, n, X, Y, false);
        Raise_Count(s.PicCount, n);
    } else if (kind == "hotspot") {
        Load_New_Member(f.Hotspot, n, X, Y, true);
        Raise_Count(s.HotspotCount, n);
    } else if (kind == "label") {
        Load_New_Member(f.UniformText, n, X, Y, true);
    }
    s.DragDrawing = 1;
}

void Press_Draw_Mode(Form1& f, float X, float Y) {
    const State& s = S();
    const int pointer = f.MousePointer();
    if (pointer == pf::vbCrosshair && s.DragDrawing == 0) {
        Start_Canvas_Drawing(f, X, Y);
    } else if (f.Shape1.Visible() && s.DragResizing == 0) {
        Start_Outline_Drag(f.Shape1, pointer, X, Y);
    }
}

int Drawn_Pointer(const std::string& kind) {
    if (kind == "picture") return pf::vbArrow;
    if (kind == "hotspot") return pf::vbCustom;
    return pf::vbIbeam;
}

void End_Canvas_Drawing(Form1& f) {
    State& s = S();
    if (pf::Control* el = Current_Element(f, s.ElementKind)) {
        el->Move(f.Shape1.Left(), f.Shape1.Top(), f.Shape1.Width(), f.Shape1.Height());
        el->setVisible(true);
        el->setMousePointer(Drawn_Pointer(s.ElementKind));
    }
    s.DragDrawing = 0;
    s.DragResizing = 0;
    s.DragMoving = 0;
    s.ElementKind.clear();
    f.PictureGrid.setMousePointer(pf::vbArrow);
    f.Shape1.setVisible(false);
    s.DrawArmed = 0;
    Show_Palette_After_Gesture(f);  // the tool took it down
}

}  // namespace
}  // namespace kelvo::canvas

namespace kelvo {

namespace cv = kelvo::canvas;

void Form1::PictureGrid_MouseDown(int Button, int /*Shift*/, float X, float Y) {
    const State& s = S();
    cv::Set_Paste_Point(*this, X, Y);
    SelectAll.setVisible(true);
    if (RTBox.Enabled() && s.GestureActive == 0 && Button == 2) {
        // X is taken as a window position, as the menu has always been placed.
        PopupMenu(RTBox, 2, X);
        return;
    }
    if (s.GestureActive == 1)
        cv::Press_Gesture_Mode(*this, X, Y);
    else if (s.DrawArmed == 1)
        cv::Press_Draw_Mode(*this, X, Y);
}

void Form1::PictureGrid_MouseMove(int /*Button*/, int /*Shift*/, float X, float Y) {
    State& s = S();
    if (s.DrawArmed == 0) setMousePointer(pf::vbArrow);
    LabelMouseLoc.setCaption(cv::Pixel_Readout(X, Y));
    PictureMouseLocHolder.setVisible(true);
    PictureMouseLocFakeHolder.setVisible(false);
    if (s.CanvasBusy == 1) return;
    cv::Make_Hotspots_Transparent();
    if (s.TextLoading == 0) {
        cv::Clear_Blank_Text_Boxes();
        cv::Tint_Filled_Text_Boxes();
    }
    if (s.MouseMoveBusy == 1) return;
    s.MouseMoveBusy = 1;
    const cv::OutlineTrack track{Shape1, PictureGrid, *this, s.GestureActive == 1, [this](float w, float h) {
                                     if (pf::Control* el = cv::Current_Element(*this, S().ElementKind)) {
                                         el->setWidth(w);
                                         el->setHeight(h);
                                     }
                                 }};
    cv::Track_Outline(track, X, Y);
    s.MouseMoveBusy = 0;
}

void Form1::PictureGrid_MouseUp(int /*Button*/, int /*Shift*/, float /*X*/, float /*Y*/) {
    State& s = S();
    if (s.ShowPanelOnGridMouseUp == 1) {
        ControlPanel.setVisible(true);
        ControlPanel.ZOrder(0);
        PictureGrid.setMousePointer(pf::vbArrow);
        s.ShowPanelOnGridMouseUp = 0;
        return;
    }
    if (s.GestureActive == 1) {
        s.DragDrawing = 0;
        s.DragResizing = 0;
        s.DragMoving = 0;
        return;
    }
    if (s.DrawArmed != 1) return;
    cv::End_Canvas_Drawing(*this);
}

}  // namespace kelvo
