#include "snapshots/undo_menus.h"

#include <string>

#include "forms/forms.h"
#include "shared/state.h"

namespace kelvo::snapshots {

void Disable_Undo_Menus() {
    Form1& f = Forms().Form1();
    for (platform::Menu* m : {&f.UndoToZero, &f.Undo, &f.UndoCounter, &f.Redo, &f.RedoToMax})
        m->setEnabled(false);
}

void Show_Undo_Menus() {
    Form1& f = Forms().Form1();
    const State& s = S();
    const bool any = s.UndoIndex > 0, ahead = s.UndoIndex < s.UndoMax;
    f.UndoCounter.setCaption(std::to_string(s.UndoIndex));
    f.Undo.setEnabled(any);
    f.UndoToZero.setEnabled(any);
    f.UndoCounter.setEnabled(any);
    f.Redo.setEnabled(ahead);
    f.RedoToMax.setEnabled(ahead);
}

}  // namespace kelvo::snapshots
