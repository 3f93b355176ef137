// The palette: a click on a tool arms the drawing of one element of its kind on the overlay.

#include "canvas/palette.h"

#include <cstdint>

#include "canvas/handlers.h"
#include "canvas/overlay.h"
#include "canvas/procedures.h"
#include "forms/forms.h"
#include "platform/core/interaction.h"
#include "shared/state.h"
#include "snapshots/undo_menus.h"

namespace kelvo::canvas {

namespace pf = kelvo::platform;

namespace {

constexpr int kMaxIndex = 9999;

const char* Kind_Of(Tool tool) {
    switch (tool) {
        case Tool::Text:
            return "richtextbox";
        case Tool::Picture:
            return "picture";
        case Tool::Hotspot:
            return "hotspot";
        case Tool::Label:
            return "label";
    }
    return "";
}

// The lowest index from 1 to kMaxIndex whose member is missing or hidden and that `inUse`
// does not hold; 0 when none. The array finds those members itself: no look-up per member.
template <class T>
int First_Free_Member(const platform::ControlArray<T>& arr, const std::function<bool(int)>& inUse = {}) {
    for (int i = arr.FirstUnshown(1); i <= kMaxIndex; i = arr.FirstUnshown(i + 1))
        if (!inUse || !inUse(i)) return i;
    return 0;
}

// Free members of the tool's kind. A text face hidden while its text is edited is in use:
// finishing the edit shows it again.
int Free_Index(Form1& f, Tool tool, bool editedTextsInUse) {
    switch (tool) {
        case Tool::Text:
            return First_Free_Member(f.RTB, [&](int i) {
                return editedTextsInUse && f.Text_Element_State(i) == Form1::TextElementState::Editing;
            });
        case Tool::Picture:
            return First_Free_Member(f.Pic);
        case Tool::Hotspot:
            return First_Free_Member(f.Hotspot);
        case Tool::Label:
            return First_Free_Member(f.UniformText);
    }
    return 0;
}

int16_t& Current_Index_Of(Tool tool) {
    State& s = S();
    switch (tool) {
        case Tool::Text:
            return s.CurrentTextIndex;
        case Tool::Picture:
            return s.CurrentPicIndex;
        case Tool::Hotspot:
            return s.CurrentHotspotIndex;
        case Tool::Label:
            break;
    }
    return s.CurrentLabelIndex;
}

void Hide_Panel_And_Outlines(Form1& f) {
    f.ControlPanel.setVisible(false);
    for (pf::Control* c :
         {static_cast<pf::Control*>(&f.FakeRTB), static_cast<pf::Control*>(&f.FakePic),
          static_cast<pf::Control*>(&f.FakeHotspot), static_cast<pf::Control*>(&f.FakeUniformText),
          static_cast<pf::Control*>(&f.Shape1), static_cast<pf::Control*>(&f.FakeShape)})
        c->setVisible(false);
}

// The scroll bars, the top menus and open text edits: not for the label tool.
void Clear_Canvas_Chrome(Form1& f, Tool tool) {
    f.HScroll1.setVisible(false);
    f.VScroll1.setVisible(false);
    f.PictureLittleCover.setVisible(false);
    f.File.setEnabled(false);
    f.Preview.setEnabled(false);
    f.Options.setEnabled(false);
    snapshots::Disable_Undo_Menus();
    Finish_Text_Editing();
    if (tool == Tool::Picture || tool == Tool::Hotspot) {
        for (pf::Menu* m : {&f.File, &f.Preview, &f.Options, &f.UndoToZero, &f.Undo, &f.UndoCounter})
            m->setEnabled(false);
    }
}

void Set_Draw_Pointers(Form1& f) {
    f.setMousePointer(pf::vbCrosshair);
    f.PictureGrid.setMousePointer(pf::vbCrosshair);
    f.PictureFake.setMousePointer(pf::vbCrosshair);
    f.HScroll1.setMousePointer(pf::vbArrow);
}

}  // namespace

void Show_Palette_After_Gesture(Form1& f) {
    if (S().BlockShiftRunning == 1) return;
    f.ControlPanel.setVisible(true);
    f.ControlPanel.ZOrder(0);
}

int First_Free_Index(const std::function<bool(int)>& isFree) {
    for (int i = 1; i <= kMaxIndex; ++i)
        if (isFree(i)) return i;
    return 0;
}

void Arm_Tool(Form1& f, Tool tool) {
    const GestureStep step;
    State& s = S();
    if (s.GestureActive == 1 || s.DrawArmed == 1) {
        pf::Beep();
        return;
    }
    // A kind with all 9999 members in use is refused before anything changes, so that no
    // element is ever drawn outside the index range.
    if (Free_Index(f, tool, true) == 0) {
        pf::Beep();
        return;
    }
    Hide_Panel_And_Outlines(f);
    if (tool != Tool::Label) Clear_Canvas_Chrome(f, tool);

    const int index = Free_Index(f, tool, false);
    s.NewElementIndex = int16_t(index);
    Current_Index_Of(tool) = s.NewElementIndex;
    Set_Draw_Pointers(f);
    s.ElementKind = Kind_Of(tool);
    if (tool == Tool::Label) f.Shape1.setVisible(true);
    s.DrawArmed = 1;
    Capture_Canvas_To_PictureFake();
}

void Disarm_Tool(Form1& f) {
    const State& s = S();
    if (s.DrawArmed != 1 || s.GestureActive == 1) return;
    Hide_Panel_And_Outlines(f);
    Tear_Down_Draw(f);
    snapshots::Show_Undo_Menus();
    Show_Palette_After_Gesture(f);
}

}  // namespace kelvo::canvas

namespace kelvo {

void Form1::LabelRTB_Click() { canvas::Arm_Tool(*this, canvas::Tool::Text); }
void Form1::LabelPic_Click() { canvas::Arm_Tool(*this, canvas::Tool::Picture); }
void Form1::LabelHotspot_Click() { canvas::Arm_Tool(*this, canvas::Tool::Hotspot); }
void Form1::LabelLab_Click() { canvas::Arm_Tool(*this, canvas::Tool::Label); }

}  // namespace kelvo
