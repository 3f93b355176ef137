// The overlay PictureFake: the frozen window over the canvas while an element is drawn,
// moved or resized. Its pointer tracking sets the pointer that the next press acts by; the
// press starts a drag or drops the held element; the release ends a drag or creates the
// element that was drawn.

#include "canvas/overlay.h"

#include <cmath>

#include "canvas/faces.h"
#include "canvas/handlers.h"
#include "canvas/palette.h"
#include "canvas/procedures.h"
#include "editing/editing.h"
#include "forms/forms.h"
#include "platform/core/events.h"
#include "shared/app_path.h"
#include "shared/elements.h"
#include "shared/file_ops.h"
#include "shared/record_file.h"
#include "shared/state.h"
#include "shared/vbstring.h"
#include "snapshots/snapshots.h"

namespace kelvo::canvas {

namespace pf = kelvo::platform;

namespace {

constexpr float kInsideMargin = 30;   // twips inside the outline that count as "inside"
constexpr float kOutsideMargin = 30;  // twips beyond it that count as "outside"
constexpr float kEdgeBand = 45;       // half width of an edge's grab band

void Grab(int left, int right, int top, int bottom) {
    State& s = S();
    s.GrabLeftEdge = left;
    s.GrabRightEdge = right;
    s.GrabTopEdge = top;
    s.GrabBottomEdge = bottom;
}

// The hit test of one move: the first zone that holds (inside, outside, top or bottom band,
// left or right band; strict comparisons) sets the pointer and the grabbed edge.
void Hit_Test(const OutlineTrack& t, float X, float Y, float L, float T, float R, float B) {
    pf::Control& target = t.gestureMode ? t.surface : t.window;
    if (L + kInsideMargin < X && X < R - kInsideMargin && T + kInsideMargin < Y && Y < B - kInsideMargin) {
        target.setMousePointer(pf::vbSizeAll);
        return;
    }
    if (X < L - kOutsideMargin || X > R + kOutsideMargin || Y < T - kOutsideMargin ||
        Y > B + kOutsideMargin) {
        target.setMousePointer(pf::vbCrosshair);
        return;
    }
    const bool nearTop = T - kEdgeBand < Y && Y < T + kEdgeBand;
    const bool nearBottom = B - kEdgeBand < Y && Y < B + kEdgeBand;
    if (nearTop || nearBottom) {
        target.setMousePointer(pf::vbSizeNS);
        if (nearTop) Grab(0, 0, 1, 0);
        if (nearBottom) Grab(0, 0, 0, 1);
        return;
    }
    // The ring between the zones, away from the top and bottom bands.
    if (!t.gestureMode) t.surface.setMousePointer(pf::vbArrow);
    const bool nearLeft = L - kEdgeBand < X && X < L + kEdgeBand;
    const bool nearRight = R - kEdgeBand < X && X < R + kEdgeBand;
    if (nearLeft || nearRight) {
        target.setMousePointer(pf::vbSizeWE);
        if (nearLeft) Grab(1, 0, 0, 0);
        if (nearRight) Grab(0, 1, 0, 0);
    }
}

}  // namespace

void Track_Outline(const OutlineTrack& t, float X, float Y) {
    State& s = S();
    pf::Shape& o = t.outline;
    pf::Control& target = t.gestureMode ? t.surface : t.window;
    // The rectangle as it stood before this move's drag step.
    const float L = o.Left(), T = o.Top(), R = L + o.Width(), B = T + o.Height();

    if (o.Visible() && s.DragDrawing == 0) {
        if (!t.gestureMode && t.followSize) t.followSize(o.Width(), o.Height());
        Hit_Test(t, X, Y, L, T, R, B);
    }
    // Holding an element, the outside shows the arrow: a press there drops it.
    if (t.gestureMode && t.surface.MousePointer() == pf::vbCrosshair) t.surface.setMousePointer(pf::vbArrow);

    if (s.DragDrawing == 1) {
        o.setWidth(X - s.DrawStartX);
        o.setHeight(Y - s.DrawStartY);
    }
    if (o.Visible() && s.DragMoving == 1) {
        const float dx = X - s.MoveLastX, dy = Y - s.MoveLastY;
        o.setLeft(L + dx);
        o.setTop(T + dy);
        s.MoveLastX += dx;
        s.MoveLastY += dy;
    }
    if (o.Visible() && s.DragResizing == 1 && (s.GrabLeftEdge == 1 || s.GrabRightEdge == 1)) {
        target.setMousePointer(pf::vbSizeWE);
        if (s.GrabRightEdge == 1) o.setWidth(X - s.ResizeStartLeft);
        if (s.GrabLeftEdge == 1) {
            o.setLeft(X);
            o.setWidth(R - X);
        }
    }
    if (o.Visible() && s.DragResizing == 1 && (s.GrabTopEdge == 1 || s.GrabBottomEdge == 1)) {
        target.setMousePointer(pf::vbSizeNS);
        if (s.GrabBottomEdge == 1) o.setHeight(Y - s.ResizeStartTop);
        if (s.GrabTopEdge == 1) {
            o.setTop(Y);
            o.setHeight(B - Y);
        }
    }
}

void Start_Outline_Drag(const pf::Shape& outline, int pointer, float X, float Y) {
    State& s = S();
    if (pointer == pf::vbSizeWE || pointer == pf::vbSizeNS) {
        s.DragResizing = 1;
        s.ResizeStartLeft = outline.Left();
        s.ResizeStartTop = outline.Top();
    } else if (pointer == pf::vbSizeAll) {
        s.DragResizing = 0;
        s.DragDrawing = 0;
        s.DragMoving = 1;
        s.MoveLastX = X;
        s.MoveLastY = Y;
    }
}

pf::Control* Current_Element(Form1& f, const std::string& kind) {
    const State& s = S();
    if (kind == "richtextbox") return f.RTB.at(s.CurrentTextIndex);
    if (kind == "picture") return f.Pic.at(s.CurrentPicIndex);
    if (kind == "hotspot") return f.Hotspot.at(s.CurrentHotspotIndex);
    if (kind == "label") return f.UniformText.at(s.CurrentLabelIndex);
    return nullptr;
}

pf::Control* Fake_Control(Form1& f, const std::string& kind) {
    if (kind == "richtextbox") return &f.FakeRTB;
    if (kind == "picture") return &f.FakePic;
    if (kind == "hotspot") return &f.FakeHotspot;
    if (kind == "label") return &f.FakeUniformText;
    return nullptr;
}

namespace {

// Overlay twips to canvas twips: the horizontal bar counts twips, the vertical one pixels.
float Canvas_Left(Form1& f, float overlayX) { return overlayX + float(f.HScroll1.Value()); }
float Canvas_Top(Form1& f, float overlayY) { return overlayY + 15.0f * float(f.VScroll1.Value()); }

void Show_Scroll_Bars(Form1& f) {
    f.HScroll1.setVisible(true);
    f.VScroll1.setVisible(true);
    f.PictureLittleCover.setVisible(true);
}

void Enable_Top_Menus(Form1& f) {
    f.File.setEnabled(true);
    f.Preview.setEnabled(true);
    f.Options.setEnabled(true);
}

// ---- the press ------------------------------------------------------------------------------

void Start_Band(Form1& f, float X, float Y) {
    State& s = S();
    s.DrawStartX = X;
    s.DrawStartY = Y;
    f.FakeShape.Move(X, Y, 0, 0);
    f.FakeShape.setVisible(true);
    if (pf::Control* fake = Fake_Control(f, s.ElementKind)) {
        fake->Move(X, Y, 15, 15);
        if (fake != &f.FakePic) fake->ZOrder(0);
    }
    s.DragDrawing = 1;
}

void Press_Draw_Mode(Form1& f, float X, float Y) {
    const State& s = S();
    const int pointer = f.MousePointer();
    if (pointer == pf::vbCrosshair && s.DragDrawing == 0) {
        Start_Band(f, X, Y);
    } else if (f.FakeShape.Visible() && s.DragResizing == 0) {
        Start_Outline_Drag(f.FakeShape, pointer, X, Y);
    }
}

// Block shift, first half: everything at or below the line moves before the held element.
bool Begin_Block_Shift(Form1& f) {
    const bool snapMove = f.SnapToGridMove.Checked();
    f.SnapToGridMove.setChecked(false);
    pf::DoEvents();
    Shift_Elements_Below_Line();
    return snapMove;
}

// The Esc key the shift sends to its own window, processed before the shift goes on. It goes
// straight to the window's key handler: a key sent through the focus could land in another
// window the user brought to the front meanwhile.
void Send_Esc(Form1& f) {
    int key = 27, shift = 0;
    f.Form_KeyDown(key, shift);
}

// Block shift, second half: pick the dropped element up again, re-select every shifted
// element, and let the Esc drop end it; one snapshot for the whole shift.
void End_Block_Shift(Form1& f, bool snapMove) {
    State& s = S();
    s.BlockShift = 0;
    f.SnapToGridMove.setChecked(snapMove);
    f.ControlPanel.setVisible(false);
    pf::EventWait(1000);
    const std::string kind = s.ElementKind;
    if (kind == "richtextbox")
        f.RTB_MouseDown(s.CurrentTextIndex, 2, 0, 0, 0);
    else if (kind == "picture")
        f.Pic_MouseDown(s.CurrentPicIndex, 2, 0, 0, 0);
    else if (kind == "hotspot")
        f.Hotspot_MouseDown(s.CurrentHotspotIndex, 2, 0, 0, 0);
    pf::DoEvents();
    f.PictureFake_MouseDown(1, 0, 0, 0);
    f.PictureGrid_MouseDown(1, 0, 0, 0);
    pf::DoEvents();
    Snap_Moved_Element_To_Grid();
    Reselect_Shifted_Elements();
    Send_Esc(f);
    s.BlockShiftRunning = 0;
    snapshots::Take_Snapshot();
    // A picture's shift shows the palette at once; a text's or a hotspot's leaves it to the next
    // release on the canvas, which the Esc drop above set to show it (never to the next Undo).
    if (kind == "picture") Show_Palette_After_Gesture(f);
}

// The held element takes the outline's place.
void Place_Dropped_Element(Form1& f, const std::string& kind) {
    if (pf::Control* el = Current_Element(f, kind)) {
        el->setLeft(Canvas_Left(f, f.FakeShape.Left()));
        el->setTop(Canvas_Top(f, f.FakeShape.Top()));
        el->setWidth(f.FakeShape.Width());
        el->setHeight(f.FakeShape.Height());
        el->setVisible(true);
    }
    if (f.SnapToGridMove.Checked()) {
        Snap_Moved_Element_To_Grid();  // dispatches events: the element is looked up again
        pf::Control* el = Current_Element(f, kind);
        if (el && std::fmod(el->Top(), 120.0f) != 0) el->setTop(el->Top() - 120);
    }
    pf::Control* el = Current_Element(f, kind);
    if (!el) return;
    el->setMousePointer(pf::vbCustom);
    if (el->Width() < 45) el->setWidth(45);
    if (el->Height() < 45) el->setHeight(45);
    f.Shape1.Move(el->Left(), el->Top(), el->Width(), el->Height());
}

void Take_Down_Overlay(Form1& f, const std::string& kind) {
    if (kind == "richtextbox") {
        f.FakeRTB.setVisible(false);
    } else if (kind == "picture") {
        f.FakePic.setVisible(false);
    } else {
        Paint_Hotspot_Crosshatch();
        f.FakeRTB.setVisible(false);
        f.FakePic.setVisible(false);
        f.FakeHotspot.setVisible(false);
    }
    f.PictureFake.setVisible(false);
}

// A dropped text face is rendered anew at its size when its text is not blank; a face
// without an editor of its own counts as blank.
void Render_Dropped_Text(Form1& f) {
    const platform::RichTextBox* editor = f.RTBReal.at(S().CurrentTextIndex);
    if (editor && !Trim(editor->Text()).empty()) editing::Render_Text_Box_Image();
}

void Drop_Held_Element(Form1& f) {
    State& s = S();
    const std::string kind = s.ElementKind;
    const bool shifting = s.BlockShift == 1;
    bool snapMove = false;
    if (shifting) snapMove = Begin_Block_Shift(f);

    Place_Dropped_Element(f, kind);
    Take_Down_Overlay(f, kind);
    if (kind == "richtextbox") Render_Dropped_Text(f);
    Show_All_Elements();
    Show_Palette_After_Gesture(f);
    f.PictureGrid.setMousePointer(pf::vbArrow);
    f.setMousePointer(pf::vbArrow);
    pf::DoEvents();
    s.ShowPanelOnGridMouseUp = 1;
    s.GestureActive = 0;
    // A drop by key can come in the middle of a drag whose release then finds no gesture to
    // end: the drop ends it, or the stale flag would keep releases from selecting anything.
    s.DragDrawing = 0;
    s.DragResizing = 0;
    s.DragMoving = 0;
    Show_Scroll_Bars(f);
    Enable_Top_Menus(f);
    snapshots::Take_Snapshot();

    if (shifting) End_Block_Shift(f, snapMove);
}

void Press_Gesture_Mode(Form1& f, float X, float Y) {
    State& s = S();
    const int pointer = f.PictureFake.MousePointer();
    if (pointer == pf::vbArrow) {
        const std::string& kind = s.ElementKind;
        if (kind == "richtextbox" || kind == "picture" || kind == "hotspot") {
            Drop_Held_Element(f);
        } else if (kind == "label") {
            s.GestureActive = 0;
            Show_Scroll_Bars(f);
            f.setMousePointer(pf::vbArrow);
        }
    } else if (f.FakeShape.Visible() && s.DragResizing == 0) {
        Start_Outline_Drag(f.FakeShape, pointer, X, Y);
    }
}

// ---- the release ------------------------------------------------------------------------

void Show_Fake_At_Outline(Form1& f, const std::string& kind) {
    pf::Control* fake = Fake_Control(f, kind);
    if (!fake) return;
    fake->Move(f.FakeShape.Left(), f.FakeShape.Top(), f.FakeShape.Width(), f.FakeShape.Height());
    fake->setVisible(true);
    if (fake == &f.FakePic)
        fake->setMousePointer(pf::vbArrow);
    else if (fake == &f.FakeHotspot)
        fake->setMousePointer(pf::vbCustom);
    else
        fake->setMousePointer(pf::vbIbeam);
}

// The new element's place: the outline on the canvas, at least 45 twips a side unless a label.
void Place_New_Element(Form1& f, pf::Control& el, bool minimumSize) {
    el.setLeft(Canvas_Left(f, f.FakeShape.Left()));
    el.setTop(Canvas_Top(f, f.FakeShape.Top()));
    if (minimumSize) {
        if (f.FakeShape.Width() < 45) f.FakeShape.setWidth(45);
        if (f.FakeShape.Height() < 45) f.FakeShape.setHeight(45);
    }
    el.setWidth(f.FakeShape.Width());
    el.setHeight(f.FakeShape.Height());
}

template <class T>
T* Load_Member(platform::ControlArray<T>& arr, int n) {
    arr.Load(n);  // an existing (hidden) member is taken as it is
    return arr.at(n);
}

void Raise_Count(int16_t& count, int n) {
    if (n > count) count = int16_t(n);
}

// The hatch cut to the outline's size, the face of a new hotspot, and its link record.
void Make_Hotspot_Face_And_Record(Form1& f, SurfaceFace& h, int n) {
    State& s = S();
    s.CanvasBusy = 1;
    f.PictureGrid.setMousePointer(pf::vbHourglass);
    const pf::Picture face = Hotspot_Hatch(f.FakeShape.Width(), f.FakeShape.Height());
    h.setPicture(face);
    h.setMaskPicture(face);
    h.setVisible(true);
    h.ZOrder(0);
    // Whole or kept to be written again by the next step, as a text's files are: no step holds
    // a hotspot without its record.
    const std::string record = AppPath(HotspotLinkFileName(n));
    const std::string bytes = WriteRecord({"same browser", ""});
    if (ReplaceFileBeside(record, bytes, LinkAtTarget::Replace))
        snapshots::Forget_Unwritten_File(record);
    else
        snapshots::Keep_Unwritten_File(record, bytes, [n] { return Forms().Form1().Hotspot.exists(n); });
    f.PictureGrid.setMousePointer(pf::vbDefault);
    s.CanvasBusy = 0;
}

void Create_Drawn_Element(Form1& f) {
    State& s = S();
    const std::string& kind = s.ElementKind;
    if (kind == "richtextbox") {
        const int n = s.CurrentTextIndex;
        s.TextLoading = 1;
        if (SurfaceFace* el = Load_Member(f.RTB, n)) {
            Place_New_Element(f, *el, true);
            el->setVisible(true);
            el->ZOrder(0);
        }
        Raise_Count(s.TextCount, n);
        s.TextLoading = 0;
    } else if (kind == "picture") {
        const int n = s.CurrentPicIndex;
        if (pf::PictureBox* el = Load_Member(f.Pic, n)) {
            Place_New_Element(f, *el, true);
            el->setVisible(true);
            el->ZOrder(0);
        }
        Raise_Count(s.PicCount, n);
    } else if (kind == "hotspot") {
        const int n = s.CurrentHotspotIndex;
        SurfaceFace* el = Load_Member(f.Hotspot, n);
        if (el) Place_New_Element(f, *el, true);
        Raise_Count(s.HotspotCount, n);
        if (el) Make_Hotspot_Face_And_Record(f, *el, n);
    } else if (kind == "label") {
        if (pf::TextBox* el = Load_Member(f.UniformText, s.CurrentLabelIndex)) {
            Place_New_Element(f, *el, false);
            el->setVisible(true);
            el->ZOrder(0);
        }
        // The tool showed the canvas outline for a drawing on the canvas; drawn here, the label
        // ends as one drawn there does, without it, or the outline would stay where the last
        // dropped element was, through every step.
        f.Shape1.setVisible(false);
    }
}

void Release_Draw_Mode(Form1& f) {
    State& s = S();
    Show_Fake_At_Outline(f, s.ElementKind);
    Show_All_Elements();
    Create_Drawn_Element(f);
    if (f.SnapToGridDraw.Checked()) Snap_Drawn_Element_To_Grid();
    Tear_Down_Draw(f);
    Show_Palette_After_Gesture(f);
    snapshots::Take_Snapshot();
}

}  // namespace

void Tear_Down_Draw(Form1& f) {
    State& s = S();
    f.setMousePointer(pf::vbArrow);
    s.DragDrawing = 0;
    s.DragResizing = 0;
    s.DragMoving = 0;
    s.ElementKind.clear();
    f.PictureFake.setMousePointer(pf::vbArrow);
    f.PictureGrid.setMousePointer(pf::vbArrow);
    f.FakeShape.setVisible(false);
    Show_Scroll_Bars(f);
    Enable_Top_Menus(f);
    f.setMousePointer(pf::vbArrow);
    s.DrawArmed = 0;
    f.PictureFake.setVisible(false);
}

}  // namespace kelvo::canvas

namespace kelvo {

namespace cv = kelvo::canvas;

void Form1::PictureFake_MouseMove(int /*Button*/, int /*Shift*/, float X, float Y) {
    State& s = S();
    LabelMouseLocFake.setCaption(
        cv::Pixel_Readout(double(HScroll1.Value()) + X, double(VScroll1.Value()) * 15 + Y));
    PictureMouseLocHolder.setVisible(false);
    PictureMouseLocFakeHolder.setVisible(true);
    if (s.CanvasBusy == 1 || s.MouseMoveBusy == 1) return;
    s.MouseMoveBusy = 1;
    const cv::OutlineTrack track{FakeShape, PictureFake, *this, s.GestureActive == 1,
                                 [this](float w, float h) {
                                     if (pf::Control* fake = cv::Fake_Control(*this, S().ElementKind)) {
                                         fake->setWidth(w);
                                         fake->setHeight(h);
                                     }
                                 }};
    cv::Track_Outline(track, X, Y);
    s.MouseMoveBusy = 0;
}

void Form1::PictureFake_MouseDown(int /*Button*/, int /*Shift*/, float X, float Y) {
    const cv::GestureStep step;
    const State& s = S();
    if (s.EditBusy == 1) return;
    if (s.GestureActive == 1)
        cv::Press_Gesture_Mode(*this, X, Y);
    else if (s.DrawArmed == 1)
        cv::Press_Draw_Mode(*this, X, Y);
}

void Form1::PictureFake_MouseUp(int /*Button*/, int /*Shift*/, float /*X*/, float /*Y*/) {
    const cv::GestureStep step;
    State& s = S();
    if (s.GestureActive == 1) {
        s.DragDrawing = 0;
        if (s.DragResizing == 1) cv::Snap_Resized_Element_To_Grid();
        s.DragResizing = 0;
        s.DragMoving = 0;
        return;
    }
    // A release without a press on the overlay draws nothing: the second click of a double-click
    // on a tool arrives here as a release alone (its press made the double-click).
    if (s.DrawArmed != 1 || s.DragDrawing != 1) return;
    cv::Release_Draw_Mode(*this);
}

}  // namespace kelvo
