#include "app/form1.h"
#include "snapshots/snapshots.h"

namespace kelvo::snapshots {

void Install(Form1& f) {
    f.UndoToZero.Click = [&f] { f.UndoToZero_Click(); };
    f.Undo.Click = [&f] { f.Undo_Click(); };
    f.Redo.Click = [&f] { f.Redo_Click(); };
    f.RedoToMax.Click = [&f] { f.RedoToMax_Click(); };
}

}  // namespace kelvo::snapshots
