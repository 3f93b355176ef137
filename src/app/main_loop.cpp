// Main: the working area, Form1 shown, and the polling loop that keeps the menus, the control
// panel, the caption and the chooser window in step with the editing state.

#include "app/forms.h"
#include "app/resources.h"
#include "app/seams.h"
#include "app/shell.h"
#include "platform/events.h"
#include "platform/interaction.h"
#include "shared/app_path.h"
#include "shared/state.h"
#include "shared/vbfile.h"

namespace kelvo::app {

namespace {

bool WorkingAreaWritable() {
    const std::string probe = AppPath(".kelvo_write_probe");
    const bool ok = WriteWholeFile(probe, "");
    Kill(probe);
    return ok;
}

void SetMenus(Form1& f, bool fileEtc) {
    f.File.setEnabled(fileEtc);
    f.Preview.setEnabled(fileEtc);
    f.Options.setEnabled(fileEtc);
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
                    f.Edit.setEnabled(true);
                    f.RTBox.setEnabled(true);
                    SetMenus(f, false);
                    snapshots::Disable_Undo_Menus();
                    editing = true;
                    break;
                case Form1::TextElementState::Missing:  // rule 2
                    f.Edit.setEnabled(false);
                    f.RTBox.setEnabled(false);
                    SetMenus(f, true);
                    break;
            }
        }
        if (!editing) {  // rule 3
            f.Edit.setEnabled(false);
            f.RTBox.setEnabled(false);
        }
    }
    if (f.Edit.Enabled() && f.RTBox.Enabled()) {  // rule 4
        SetMenus(f, false);
        snapshots::Disable_Undo_Menus();
    }
    Form3& chooser = Forms().Form3();  // reading Visible loads it, hidden
    if (chooser.Visible()) {  // rule 5
        chooser.ZOrder(0);
        SetMenus(f, false);
        snapshots::Disable_Undo_Menus();
    }
    if (s.EditBusy == 1) f.ControlPanel.setVisible(false);           // rule 6
    if (f.Preview.Enabled() && f.Options.Enabled()) f.File.setEnabled(true);  // rule 7
    if (f.Edit.Enabled() && f.RTBox.Enabled()) {                      // rule 8
        SetMenus(f, false);
        snapshots::Disable_Undo_Menus();
    }
}

// Rules 9 to 12: Save As, Save, the Save button, the caption and New.
void SaveRules(Form1& f) {
    const State& s = S();
    if (s.PageModified == 1) {
        f.SaveAs.setEnabled(true);
        f.CommandSave.setEnabled(true);
    }
    if (!s.SavePageName.empty() && !s.SavePagePath.empty() && !s.PicturesFolderName.empty()) {
        f.SaveAs.setEnabled(true);
        f.Save.setEnabled(true);
        f.CommandSave.setEnabled(true);
        f.setCaption(" " + s.SavePagePath);
    } else {
        f.SaveAs.setEnabled(true);
    }
    f.New.setEnabled(s.UndoMax > 0);
}

}  // namespace

bool Main_Loop_Pass() {
    if (platform::DoEvents() == 0) return false;
    Form1* f = Forms().Form1.ifLoaded();
    if (!f) return false;
    if (f->Preview.Caption() == "End Preview") return false;
    const State& s = S();
    if (s.GestureActive == 1) return false;
    if (s.UndoStepped == 0 && s.UndoRebuildBusy == 0) EditingStateRules(*f);
    SaveRules(*f);
    return true;
}

void Run_Until_Last_Window_Closes() {
    while (platform::DoEvents() > 0) {
    }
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
    while (Main_Loop_Pass()) {
    }
}

}  // namespace kelvo::app
