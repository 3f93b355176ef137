/*
 * Binds the snapshot module's four clicks on Form1, UndoToZero through RedoToMax, using
 * KELVO_CLICK.
 */
#include "forms/form1.h"
#include "snapshots/snapshots.h"

#include "forms/wiring.h"

namespace kelvo::snapshots {

void Install(Form1& f) {
    KELVO_CLICK(f, UndoToZero);
    KELVO_CLICK(f, Undo);
    KELVO_CLICK(f, Redo);
    KELVO_CLICK(f, RedoToMax);
}

}  // namespace kelvo::snapshots
