#pragma once
// The undo menus.

namespace kelvo::snapshots {

// Disables the five undo menus ("<<", "< Undo", the counter, "Re-Do >", ">>") and nothing else.
void Disable_Undo_Menus();

}  // namespace kelvo::snapshots
