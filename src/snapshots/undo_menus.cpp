#include "snapshots/undo_menus.h"

#include "forms/forms.h"

namespace kelvo::snapshots {

void Disable_Undo_Menus() {
    Form1& f = Forms().Form1();
    for (platform::Menu* m : {&f.UndoToZero, &f.Undo, &f.UndoCounter, &f.Redo, &f.RedoToMax})
        m->setEnabled(false);
}

}  // namespace kelvo::snapshots
