// The grid and the snaps. Every intermediate value is a float, as the geometry the controls
// report: a quotient that is whole in single precision leaves its coordinate alone, which
// double arithmetic would decide differently in rare cases.

#include "canvas/grid.h"

#include <cmath>

#include "canvas/procedures.h"
#include "forms/forms.h"
#include "platform/core/events.h"
#include "shared/state.h"

namespace kelvo::canvas {

namespace {

// Offsets of the position rounding: the move and paste snaps pull ties up, the draw and
// resize snaps keep an extra twip of slack before they round up.
constexpr float MoveOffset = 61;
constexpr float DrawOffset = 59;

struct Rounded {
    bool whole;      // the quotient was a whole number: the value stays
    float value;     // 120 x its whole part otherwise
    float fraction;  // quotient less its whole part
};

Rounded Round_Position(float v, float offset) {
    const float q = (v + offset) / GridStep;
    const float n = std::trunc(q);
    if (q == n) return {true, v, 0};
    return {false, GridStep * n, q - n};
}

bool Is_Whole_Size(float s) {
    const float q = s / GridStep;
    return q == std::trunc(q);
}

// A size that is not a whole number of steps ends 15 twips past its last grid line.
float Round_Size(float s) {
    const float q = s / GridStep;
    const float n = std::trunc(q);
    if (q == n) return s;
    return GridStep * n + 15;
}

// The element the gesture works on (ElementKind and its current index); nullptr for a label,
// an empty kind, or a member that does not exist.
platform::Control* Gesture_Element(Form1& f) {
    const State& s = S();
    if (s.ElementKind == "richtextbox") return f.RTB.at(s.CurrentTextIndex);
    if (s.ElementKind == "picture") return f.Pic.at(s.CurrentPicIndex);
    if (s.ElementKind == "hotspot") return f.Hotspot.at(s.CurrentHotspotIndex);
    return nullptr;
}

void Copy_Element_To_Outline(Form1& f) {
    if (platform::Control* e = Gesture_Element(f))
        f.FakeShape.Move(e->Left(), e->Top(), e->Width(), e->Height());
}

void Copy_Outline_To_Element(Form1& f) {
    if (platform::Control* e = Gesture_Element(f)) {
        const platform::Shape& o = f.FakeShape;
        e->setLeft(o.Left());
        e->setTop(o.Top());
        e->setWidth(o.Width());
        e->setHeight(o.Height());
    }
}

// The position stage of the draw and resize snaps: each edge that is off the grid goes to the
// grid line below (offset 59) and its size takes up the difference. False when both quotients
// were whole, so nothing changed.
bool Snap_Outline_Position_With_Size(platform::Shape& o) {
    const Rounded left = Round_Position(o.Left(), DrawOffset);
    const Rounded top = Round_Position(o.Top(), DrawOffset);
    if (left.whole && top.whole) return false;
    if (!left.whole) {
        o.setLeft(left.value);
        o.setWidth(o.Width() + GridStep * left.fraction);
    }
    if (!top.whole) {
        o.setTop(top.value);
        o.setHeight(o.Height() + GridStep * top.fraction);
    }
    return true;
}

// The size stage: false when both sizes were already whole numbers of steps.
bool Snap_Outline_Size(platform::Shape& o) {
    if (Is_Whole_Size(o.Width()) && Is_Whole_Size(o.Height())) return false;
    o.setWidth(Round_Size(o.Width()));
    o.setHeight(Round_Size(o.Height()));
    return true;
}

}  // namespace

void Draw_Grid() {
    Form1& f = Forms().Form1();
    platform::PictureBox& grid = f.PictureGrid;
    const float w = grid.Width();
    const float h = grid.Height();
    // Horizontal lines first; the vertical ones, drawn last, show at the crossings. Each line
    // runs to the far edge of the box, so a one-pixel filled box is the line's pixels (the
    // line's last point, left out, lies past the edge) and draws a tall line many times faster.
    for (int i = 0; float(i) * GridStep <= h; ++i) {
        const float y = float(i) * GridStep;
        grid.Line(0, y, w, y, i % 10 == 0 ? MajorGridColour : MinorGridColour,
                  platform::PictureBox::BoxFilled);
    }
    for (int i = 0; float(i) * GridStep <= w; ++i) {
        const float x = float(i) * GridStep;
        grid.Line(x, 0, x, h, (i % 10 == 0 && i != 0) ? MajorGridColour : MinorGridColour,
                  platform::PictureBox::BoxFilled);
    }
}

void Snap_Drawn_Element_To_Grid() {
    platform::EventWait(1000);
    Form1& f = Forms().Form1();
    if (!f.SnapToGridDraw.Checked()) return;
    Copy_Element_To_Outline(f);
    platform::Shape& o = f.FakeShape;
    if (!Snap_Outline_Position_With_Size(o)) return;
    Snap_Outline_Size(o);
    if (o.Width() < MinimumDrawnSize) o.setWidth(MinimumDrawnSize);
    if (o.Height() < MinimumDrawnSize) o.setHeight(MinimumDrawnSize);
    Copy_Outline_To_Element(f);
}

void Snap_Moved_Element_To_Grid() {
    platform::EventWait(1000);
    Form1& f = Forms().Form1();
    if (!f.SnapToGridMove.Checked()) return;
    if (S().DragResizing == 1) return;
    Copy_Element_To_Outline(f);
    platform::Shape& o = f.FakeShape;
    const Rounded left = Round_Position(o.Left(), MoveOffset);
    const Rounded top = Round_Position(o.Top(), MoveOffset);
    if (left.whole && top.whole) return;
    if (!left.whole) o.setLeft(left.value);
    if (!top.whole) o.setTop(top.value);
    Copy_Outline_To_Element(f);
}

void Snap_Resized_Element_To_Grid() {
    platform::EventWait(1000);
    Form1& f = Forms().Form1();
    if (!f.SnapToGridResize.Checked()) return;
    platform::Shape& o = f.FakeShape;
    Snap_Outline_Position_With_Size(o);
    if (!Snap_Outline_Size(o)) return;
    // The element takes the outline at the drop; from the edge drag's end this only waits.
    Snap_Moved_Element_To_Grid();
}

void Snap_Paste_Position_To_Grid() {
    Form1& f = Forms().Form1();
    if (!f.SnapToGridPaste.Checked()) return;
    State& s = S();
    s.PasteX = s.GridClickX;
    s.PasteY = s.GridClickY;
    const Rounded x = Round_Position(s.PasteX, MoveOffset);
    const Rounded y = Round_Position(s.PasteY, MoveOffset);
    if (x.whole && y.whole) return;
    if (!x.whole) s.PasteX = x.value;
    if (!y.whole) s.PasteY = y.value;
}

}  // namespace kelvo::canvas
