#pragma once
// The undo menus.

namespace kelvo::snapshots {

// Disables the five undo menus ("<<", "< Undo", the counter, "Re-Do >", ">>") and nothing else.
void Disable_Undo_Menus();
// Sets the five undo menus for where the step on show stands, as after a step: the counter
// shows UndoIndex and is enabled above step 0; "<<" and "< Undo" are enabled above step 0 and
// while the canvas shows a change not stored (Change_Not_Stored); "Re-Do >" and ">>" below
// UndoMax or while a change is kept for Re-Do (Change_Kept_For_Redo), unless the canvas shows a
// change not stored, which is newer than any step.
void Show_Undo_Menus();

}  // namespace kelvo::snapshots
