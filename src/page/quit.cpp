// The Exit command: the question about unsaved changes, then clean-up and the end of the program.

#include "app/shell.h"
#include "forms/forms.h"
#include "forms/wiring.h"
#include "platform/interaction.h"
#include "shared/state.h"

namespace kelvo {

namespace {
bool SaveTargetSet(const State& s) {
    return !s.SavePageName.empty() && !s.SavePagePath.empty() && !s.PicturesFolderName.empty();
}
}  // namespace

// A save that failed keeps the page marked as changed, and then the program stays with it.
void Form1::Quit_Click() {
    State& s = S();
    if (s.PageModified == 1) {
        const int answer = platform::MsgBox("Save webpage before exit?", platform::vbYesNoCancel);
        if (answer == platform::vbCancel) return;
        if (answer == platform::vbYes) {
            if (!SaveTargetSet(s)) {
                forms::Raise(SaveAs.Click);
                s.QuitAfterSave = 1;
                return;
            }
            forms::Raise(Save.Click);
            if (s.PageModified == 1) return;
        }
    }
    app::Clean_Up_On_Exit();
    platform::End(0);
}

}  // namespace kelvo
