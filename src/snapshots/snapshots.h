#pragma once
// Snapshots and undo: every finished edit is stored as a numbered step folder under
// App.Path/snapshots/<n>/ (three element lists and flat copies of the five work folders); the
// undo and redo commands move between the steps and rebuild the canvas from them.
// Every procedure here runs on the window thread, reports to the user itself when it must,
// and throws nothing.

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace kelvo {
class Form1;
}

namespace kelvo::snapshots {

// Stores the working area as the next step and makes it the step on show, then rewrites the
// recovery page. The step lists every element on the page: a text open for editing too
// (Form1::Text_Element_Exists), with its face's rectangle and its rich text, page and face as
// it last committed them (Committed_Rich_Texts; its working RTF, which its editor rewrites at
// every change, is left as it is); an element hidden for a pick-up is not. The
// recovery page: _output.htm at once, _output.mht in the background (output::Start_MHT_Archive:
// renamed into place once whole). A step first waits for the archive of the step before, so
// the recovery archive on disk is always whole and holds the newest step or the one before it;
// an archive that could not be written is told at the next step (Write_Recovery_Archive).
// Returns at once, changing nothing, while steps are held: a page being read in
// (PageLoadPending), a block shift or a rebuild under way, each of which ends with the canvas
// in a step. When the step on show is not the newest (after undo steps), it first drops the
// newer steps, whatever the change; the work folders are not touched (the undo commands
// refilled them when they landed). A change kept for Re-Do (Keep_Change_For_Redo) goes with
// them, whether or not this step can be stored, and the user is told that Re-Do cannot bring
// it back. A call made while another is running (from inside a replaced
// recovery writer) is deferred and runs once the running one has returned.
// When the step cannot be written whole, nothing is counted, the history and the recovery
// archive stay as they were, and the user is told once; the change stays on the canvas, the page
// counts as changed (PageModified), and the change is stored by the next step (or
// Store_Missed_Step). Files kept by Keep_Unwritten_File are written
// first: while one of them cannot be, no step is stored.
void Take_Snapshot();
void Take_Snapshot(Form1& f);
// The one step of a page just loaded (the page reader's): Take_Snapshot, but a step that cannot
// be stored is not told here. 0 only when it was stored; EBUSY while steps are held, else the
// error (an errno value) of the write that failed; the history and the recovery archive are
// then as they were.
int Take_Loaded_Page_Snapshot();

// For the commands that write the page or leave it: when the last step could not be stored, the
// canvas shows more than the step on show, and the step is taken now, telling nothing. 0 only
// when the step on show holds what the canvas shows; EBUSY while steps are held (the canvas may
// be halfway through a change), else the error (an errno value) of the write that failed.
int Store_Missed_Step();
// The canvas shows a change that no step holds (its step could not be stored).
bool Change_Not_Stored();

// An element file that the canvas shows but that could not be written into the working area (a
// full disk): its bytes are kept, and written again (beside and renamed) before every step,
// until they are whole on disk, so that no step, page or archive is made from a file that is
// missing or cut. `stillShown` tells whether its element is still on the canvas; the file of an
// element that has gone is forgotten. A later Keep_Unwritten_File for the same path replaces
// the bytes; Forget_Unwritten_File drops them (the file has been written since).
void Keep_Unwritten_File(const std::string& path, std::string bytes, std::function<bool()> stillShown);
void Forget_Unwritten_File(const std::string& path);
// The canvas shows a step again (undo, redo, the empty page, a new working area): the change
// not stored and the files kept to be written again are forgotten. A change kept for Re-Do
// stays (Forget_Kept_Change).
void Forget_Missed_Changes();

// A change not stored, taken back by "< Undo" or "<<", is kept in memory for "Re-Do >" and ">>"
// as the step it would have stored (its element lists and the files of the five work folders,
// a file that the step on show holds unchanged named there rather than read): it lies ahead of
// the newest step, UndoMax, as if it were step UndoMax + 1. Keeping it drops the steps after the
// step on show, which the change replaced, and forgets the change on the canvas
// (Change_Not_Stored is false afterwards). False, changing nothing, when it cannot be kept:
// `whyNot` then says why (a work file that cannot be read, or more than the machine's free
// memory to hold).
// The next step taken, whatever the change, replaces the kept change as it replaces every step
// ahead of the step on show; the user is told then that Re-Do cannot bring it back.
bool Keep_Change_For_Redo(std::string& whyNot);
bool Change_Kept_For_Redo();
// Stores the kept change as the newest step, UndoMax + 1, and makes it the step on show (the
// caller shows it); the recovery copy is rewritten from it. 0 when stored, EBUSY while a step
// is being taken, else the error (an errno value) of the write that failed: the change then
// stays kept and the history as it was.
int Store_Kept_Change();
// A new working area: the change kept for Re-Do goes.
void Forget_Kept_Change();

// The rich text that steps hold for the texts open for editing, by element index: the bytes
// of RTFs/<n>.rtf as the text last committed them, nullopt when it had none (a step then holds
// no rich text for it). A text not named is taken as its working files hold it.
using CommittedRichTexts = std::map<int, std::optional<std::string>>;
// Where the steps (Take_Snapshot, Keep_Change_For_Redo) ask for them; content editing answers.
// An empty function: every text is taken from its working files.
void Set_Committed_Rich_Texts(std::function<CommittedRichTexts()> source);

// Back to the empty page of step 0, as at start-up: every element unloaded and the counts of
// the kinds 0, the work folders emptied, no wallpaper, nothing kept for Re-Do, the undo menus
// for the step on show. For a page whose load could not be stored; the history is not touched.
void Show_Empty_Page();

// Rewrites the recovery archive _output.mht from the step on show and the header files: the
// page writer runs now, the archive is written in the background and renamed into place once
// whole (output::Start_MHT_Archive), so the older archive stays until then. The next step,
// Load, exit and restart wait for it (output::Finish_MHT_Archive); an archive that could not
// be written is told at the next step.
void Write_Recovery_Archive();

// Removes the folder and everything in it (read-only entries too; links are not followed).
// False on failure; what was removed before it stays removed.
bool Delete_Folder_Tree(const std::string& path);

// Unloads every text face, picture and hotspot (labels stay).
void Unload_All_Elements();

// Restores the wallpaper of the step on show (UndoIndex) through the chooser, or removes the
// shown one when the step has none. Sets UndoRebuildBusy; Restore_Snapshot clears it.
void Restore_Snapshot_Wallpaper();

// Recreates the pictures, texts and hotspots of the step on show from its lists, in that order,
// so that pictures lie below texts and texts below hotspots. Makes what it can of a damaged
// step and tells the user once what it could not restore.
void Restore_Snapshot();

// Gives picture element CurrentPicIndex the PNG RestorePngName of the step on show, decoded
// by the program's decoder. False when it could not be decoded.
bool Restore_Snapshot_PNG_Picture();

// Connects the undo and redo menu handlers of f to their menus.
void Install(Form1& f);

// Writes the recovery archive at the given path and says whether it did. Replaceable for
// tests: it then runs here and now, beside the archive, and a failure is told at once; an
// empty function restores the archive written in the background.
using RecoveryWriter = std::function<bool(const std::string& target)>;
void SetRecoveryWriter(RecoveryWriter writer);

}  // namespace kelvo::snapshots
