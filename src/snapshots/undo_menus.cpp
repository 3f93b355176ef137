#include "snapshots/undo_menus.h"

#include <string>

#include "forms/forms.h"
#include "shared/state.h"
#include "snapshots/snapshots.h"

namespace kelvo::snapshots {

void Disable_Undo_Menus() {
    Form1& f = Forms().Form1();
    for (platform::Menu* m : {&f.UndoToZero, &f.Undo, &f.UndoCounter, &f.Redo, &f.RedoToMax})
        m->setEnabled(false);
}

void Show_Undo_Menus() {
    Form1& f = Forms().Form1();
    const State& s = S();
    // A change whose step could not be stored is the newest change: it can be taken back, and
    // nothing lies ahead of it. Once taken back, it lies ahead of the newest step.
    const bool notStored = Change_Not_Stored();
    const bool any = s.UndoIndex > 0, back = any || notStored,
               ahead = !notStored && (s.UndoIndex < s.UndoMax || Change_Kept_For_Redo());
    f.UndoCounter.setCaption(std::to_string(s.UndoIndex));
    f.Undo.setEnabled(back);
    f.UndoToZero.setEnabled(back);
    f.UndoCounter.setEnabled(any);
    f.Redo.setEnabled(ahead);
    f.RedoToMax.setEnabled(ahead);
}

}  // namespace kelvo::snapshots
