// The canvas keyboard, seen by the main window before the focused control: Delete removes the
// current element with its files, Esc or Insert drop a held element, F2 shows or hides the
// control panel. Delete and Insert typed into a text box or a list stay that box's own; with a
// tool armed, Delete, Esc and Insert give the tool up.

#include <string>

#include "canvas/handlers.h"
#include "canvas/palette.h"
#include "canvas/procedures.h"
#include "forms/forms.h"
#include "platform/core/events.h"
#include "platform/core/interaction.h"
#include "shared/app_path.h"
#include "shared/elements.h"
#include "shared/file_ops.h"
#include "shared/folder_list.h"
#include "shared/state.h"
#include "shared/vbstring.h"
#include "snapshots/snapshots.h"

namespace kelvo::canvas {

namespace pf = kelvo::platform;

constexpr int kKeyDelete = 46, kKeyEsc = 27, kKeyInsert = 45, kKeyF2 = 113;

std::vector<std::string> Picture_Files_Of_Index(const std::string& picturesFolder, int index) {
    std::vector<std::string> found;
    for (const std::string& name : ListFiles(picturesFolder, PicturePattern)) {
        const size_t cut = name.find('_');
        if (cut == std::string::npos) continue;
        if (Val(name.substr(0, cut)) == double(index)) found.push_back(name);
    }
    return found;
}

namespace {

// A key typed into a box that edits with keys (a text box of a dialog, tray or panel, a label,
// a list, a text being edited) belongs to that box: Delete and Insert edit it, not the canvas.
bool Editing_Key_Of_A_Box(const Form1& f, int KeyCode) {
    if (KeyCode != kKeyDelete && KeyCode != kKeyInsert) return false;
    const pf::Control* source = f.KeySource();
    return source && source->TakesEditingKeys();
}

// With Confirm Deletes: a beep when nothing is selected, else the question. False = stop.
bool Confirm_Delete(Form1& f) {
    const State& s = S();
    if (!f.ConfirmDeletes.Checked()) return true;
    if ((s.CurrentTextIndex == 0 && s.CurrentPicIndex == 0 && s.CurrentHotspotIndex == 0) ||
        s.ElementKind.empty()) {
        pf::Beep();
        return false;
    }
    return pf::MsgBox("Confirm delete?", pf::vbOKCancel) != pf::vbCancel;
}

void Remove_Current_Element(Form1& f) {
    const State& s = S();
    const std::string& kind = s.ElementKind;
    if (kind == "richtextbox") {
        const int n = s.CurrentTextIndex;
        f.RTB.Unload(n);
        f.RTBReal.Unload(n);
        for (const std::string& file : {TextRtfFileName(n), TextHtmFileName(n), TextBmpFileName(n)})
            Kill(AppPath(file));
    } else if (kind == "picture") {
        f.Pic.Unload(s.CurrentPicIndex);
        const std::string folder = AppPath("pictures");
        for (const std::string& name : Picture_Files_Of_Index(folder, s.CurrentPicIndex))
            Kill(AppPath("pictures", name));
    } else if (kind == "hotspot") {
        f.Hotspot.Unload(s.CurrentHotspotIndex);
        Kill(AppPath(HotspotLinkFileName(s.CurrentHotspotIndex)));
    }
}

void Delete_Current_Element(Form1& f) {
    State& s = S();
    if (f.PictureHeaderInfo.Visible()) return;
    if (f.Text_Being_Edited(s.TextCount)) return;  // Delete belongs to the text being edited
    if (!Confirm_Delete(f)) return;
    Remove_Current_Element(f);
    f.FakeShape.setVisible(false);
    f.PictureFake.setVisible(false);
    Show_All_Elements();
    f.ControlPanel.setVisible(true);
    f.ControlPanel.ZOrder(0);
    f.PictureGrid.setMousePointer(pf::vbArrow);
    s.ShowPanelOnGridMouseUp = 1;
    s.GestureActive = 0;
    // A delete ends a Shift pick-up too: otherwise its snapshot would be dropped and the next
    // drop of another element would shift everything below it.
    s.BlockShift = 0;
    f.HScroll1.setVisible(true);
    f.VScroll1.setVisible(true);
    f.PictureLittleCover.setVisible(true);
    f.setMousePointer(pf::vbArrow);
    snapshots::Take_Snapshot();
}

void Drop_Held_Element_By_Key(Form1& f) {
    if (!f.PictureFake.Visible() || S().GestureActive != 1) return;
    f.PictureFake.setMousePointer(pf::vbArrow);
    f.PictureFake_MouseDown(0, 0, 0, 0);
    f.PictureFake_MouseUp(0, 0, 0, 0);
}

void Toggle_Control_Panel(Form1& f) {
    if (!f.ControlPanel.Visible()) {
        f.ControlPanel.setLeft(7000);
        f.ControlPanel.setTop(3120);
        f.ControlPanel.setVisible(true);
        f.ControlPanel.ZOrder(0);
    } else {
        f.ControlPanel.setVisible(false);
    }
}

}  // namespace
}  // namespace kelvo::canvas

namespace kelvo {

void Form1::Form_KeyDown(int& KeyCode, int& /*Shift*/) {
    namespace cv = kelvo::canvas;
    // The key being handled has not reached its control yet: the keys typed after it stay queued.
    pf::DoEventsExceptInput();
    if (cv::Editing_Key_Of_A_Box(*this, KeyCode)) return;
    // With a tool armed nothing is selected to delete or held to drop: the key gives it up.
    if (S().DrawArmed == 1 && S().GestureActive != 1 &&
        (KeyCode == cv::kKeyDelete || KeyCode == cv::kKeyEsc || KeyCode == cv::kKeyInsert)) {
        cv::Disarm_Tool(*this);
        return;
    }
    if (KeyCode == cv::kKeyDelete)
        cv::Delete_Current_Element(*this);
    else if (KeyCode == cv::kKeyEsc || KeyCode == cv::kKeyInsert)
        cv::Drop_Held_Element_By_Key(*this);
    else if (KeyCode == cv::kKeyF2)
        cv::Toggle_Control_Panel(*this);
}

}  // namespace kelvo
