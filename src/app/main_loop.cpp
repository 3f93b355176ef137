// Main: the working area, Form1 shown, and the main loop that keeps the menus, the control
// panel, the caption and the chooser window in step with the editing state.

#include "app/shell.h"
#include "forms/forms.h"
#include "forms/resources.h"
#include "platform/core/events.h"
#include "platform/core/interaction.h"
#include "shared/app_path.h"
#include "shared/file_ops.h"
#include "shared/state.h"
#include "snapshots/undo_menus.h"

namespace kelvo::app {

namespace {

// Menus and the caption are set only when they change: a change repaints the menu bar, and a
// pass that always found new work would keep the dispatch from ever waiting.
void SetEnabled(platform::Menu& m, bool on) {
    if (m.Enabled() != on) m.setEnabled(on);
}
void SetEnabled(platform::Control& c, bool on) {
    if (c.Enabled() != on) c.setEnabled(on);
}

bool WorkingAreaWritable() {
    const std::string probe = AppPath(".kelvo_write_probe");
    const bool ok = WriteWholeFile(probe, "");
    Kill(probe);
    return ok;
}

void SetMenus(Form1& f, bool fileEtc) {
    SetEnabled(f.File, fileEtc);
    SetEnabled(f.Preview, fileEtc);
    SetEnabled(f.Options, fileEtc);
}

void DisableUndoMenusIfOn(Form1& f) {
    for (platform::Menu* m : {&f.UndoToZero, &f.Undo, &f.UndoCounter, &f.Redo, &f.RedoToMax})
        if (m->Enabled()) {
            snapshots::Disable_Undo_Menus();
            return;
        }
}

// Rules 1 to 8: the text-element scan, the chooser window and the control panel.
void EditingStateRules(Form1& f) {
    State& s = S();
    if (s.TextCount > 0) {
        bool editing = false;
        for (int i = 1; i <= s.TextCount && !editing; ++i) {
            switch (f.Text_Element_State(i)) {
                case Form1::TextElementState::Shown:
                case Form1::TextElementState::EditorHidden:
                    break;
                case Form1::TextElementState::Editing:  // rule 1
                    SetEnabled(f.Edit, true);
                    SetEnabled(f.RTBox, true);
                    SetMenus(f, false);
                    DisableUndoMenusIfOn(f);
                    editing = true;
                    break;
                case Form1::TextElementState::Missing:  // rule 2
                    SetEnabled(f.Edit, false);
                    SetEnabled(f.RTBox, false);
                    SetMenus(f, true);
                    break;
            }
        }
        if (!editing) {  // rule 3
            SetEnabled(f.Edit, false);
            SetEnabled(f.RTBox, false);
        }
    }
    if (f.Edit.Enabled() && f.RTBox.Enabled()) {  // rule 4
        SetMenus(f, false);
        DisableUndoMenusIfOn(f);
    }
    Form3& chooser = Forms().Form3();  // reading Visible loads it, hidden
    if (chooser.Visible()) {           // rule 5
        chooser.ZOrder(0);
        SetMenus(f, false);
        DisableUndoMenusIfOn(f);
    }
    if (s.EditBusy == 1) f.ControlPanel.setVisible(false);                     // rule 6
    if (f.Preview.Enabled() && f.Options.Enabled()) SetEnabled(f.File, true);  // rule 7
    if (f.Edit.Enabled() && f.RTBox.Enabled()) {                               // rule 8
        SetMenus(f, false);
        DisableUndoMenusIfOn(f);
    }
}

// Rules 9 to 12: Save As, Save, the Save button, the caption and New.
void SaveRules(Form1& f) {
    const State& s = S();
    if (s.PageModified == 1) {
        SetEnabled(f.SaveAs, true);
        SetEnabled(f.CommandSave, true);
    }
    if (!s.SavePageName.empty() && !s.SavePagePath.empty() && !s.PicturesFolderName.empty()) {
        SetEnabled(f.SaveAs, true);
        SetEnabled(f.Save, true);
        SetEnabled(f.CommandSave, true);
        const std::string caption = " " + s.SavePagePath;
        if (f.Caption() != caption) f.setCaption(caption);
    } else {
        SetEnabled(f.SaveAs, true);
    }
    SetEnabled(f.New, s.UndoMax > 0);
}

// While an element is held or the page is previewed, the handlers of the pick-up and of Preview
// keep the menus as they need them; the rules apply again once that has ended.
bool Gesture_Or_Preview_On(Form1& f) {
    return S().GestureActive == 1 || f.Preview.Caption() == "End Preview";
}

}  // namespace

bool Main_Loop_Pass() {
    if (platform::DoEventsNoWait() == 0) return false;
    Form1* f = Forms().Form1.ifLoaded();
    if (!f) return false;
    if (Gesture_Or_Preview_On(*f)) return true;
    const State& s = S();
    if (s.UndoStepped == 0 && s.UndoRebuildBusy == 0) EditingStateRules(*f);
    SaveRules(*f);
    return true;
}

void Run_Until_Last_Window_Closes() {
    while (platform::DoEventsNoWait() > 0) platform::WaitForEvents();
}

void Main() {
    const WorkingAreaReport report = PrepareWorkingArea(ShippedResourceDir());
    std::string trouble;
    for (const std::string& p : report.problems) trouble += "\r\n" + p;
    if (report.ok && !WorkingAreaWritable()) trouble += "\r\nThe folder cannot be written.";
    if (!trouble.empty())
        platform::MsgBox("Kelvo cannot prepare its working folder " + AppPath() + ":" + trouble +
                             "\r\n\r\nThe editor starts, but pages cannot be kept.",
                         platform::vbOKOnly | platform::vbExclamation);
    Forms().Form1().Show();
    // Every change of state comes with an event: a pass after each, and sleep in between.
    while (Main_Loop_Pass()) platform::WaitForEvents();
}

}  // namespace kelvo::app
