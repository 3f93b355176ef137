#pragma once
// Snapshots and undo: every finished edit is stored as a numbered step folder under
// App.Path/snapshots/<n>/ (three element lists and flat copies of the five work folders); the
// undo and redo commands move between the steps and rebuild the canvas from them.
// Every procedure here runs on the window thread and reports nothing through exceptions.

#include <string>

namespace kelvo {
class Form1;
}

namespace kelvo::snapshots {

// Stores the working area as the next step and makes it the step on show, then writes the
// recovery page (_output.htm, _output.mht) quietly. Returns at once, changing nothing, while a
// page load, a block shift or a rebuild is under way. A call made while another is still
// running (from inside the quiet export) is deferred and runs once the first returns.
// When the step folder cannot be written completely, the numbering is not advanced, the
// recovery archive is left as it was, and the failure is told to the user once.
void Take_Snapshot();

// Removes the folder at path and everything in it (read-only, hidden files included).
// Returns false on the first failure; what was removed before it stays removed.
bool Delete_Folder_Tree(const std::string& path);

// Unloads every text face with its editor, every picture and every hotspot (labels stay).
void Unload_All_Elements();

// Restores the wallpaper of the step on show (UndoIndex), or removes the shown one when the
// step has none. Sets UndoRebuildBusy; Restore_Snapshot clears it.
void Restore_Snapshot_Wallpaper();

// Recreates the pictures, texts and hotspots of the step on show from its lists, in that order,
// so that pictures lie below texts and texts below hotspots. Makes what it can of a damaged
// step and tells the user once what it could not restore.
void Restore_Snapshot();

// Gives picture element CurrentPicIndex the PNG RestorePngName of the step on show.
void Restore_Snapshot_PNG_Picture();

// Connects the undo and redo menu handlers of f to their menus.
void Install(Form1& f);

}  // namespace kelvo::snapshots
