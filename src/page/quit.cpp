// The Exit command: the question about unsaved changes, then clean-up and the end of the program.

#include "app/shell.h"
#include "canvas/procedures.h"
#include "forms/forms.h"
#include "page/save_tray.h"
#include "platform/core/interaction.h"
#include "shared/state.h"

namespace kelvo {

// A save that failed keeps the page marked as changed, and then the program stays with it; so
// does a text edit that could not be finished as a step.
void Form1::Quit_Click() {
    if (!canvas::Finish_Open_Edits()) return;
    State& s = S();
    if (s.PageModified == 1) {
        const int answer = platform::MsgBox("Save webpage before exit?", platform::vbYesNoCancel);
        if (answer == platform::vbCancel) return;
        if (answer == platform::vbYes) {
            if (!page::Save_Target_Set()) {
                SaveAs_Click();
                s.QuitAfterSave = 1;
                return;
            }
            Save_Click();
            if (s.PageModified == 1) return;
        }
    }
    app::Clean_Up_On_Exit();
    platform::End(0);
}

}  // namespace kelvo
