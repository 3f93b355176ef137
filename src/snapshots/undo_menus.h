#pragma once
// The undo menus.

namespace kelvo::snapshots {

// Disables the five undo menus ("<<", "< Undo", the counter, "Re-Do >", ">>") and nothing else.
void Disable_Undo_Menus();
// Sets the five undo menus for where the step on show stands, as after a step: the counter
// shows UndoIndex; "<<", "< Undo" and the counter are enabled above step 0, "Re-Do >" and ">>"
// below UndoMax.
void Show_Undo_Menus();

}  // namespace kelvo::snapshots
