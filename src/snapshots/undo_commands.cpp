// "<<", "< Undo", "Re-Do >" and ">>": finish the open text edits (each becomes a step), move the
// step on show within 0..UndoMax, refill the work folders from the step landed on, and show it.

#include <cerrno>
#include <string>
#include <system_error>

#include "canvas/procedures.h"
#include "forms/forms.h"
#include "platform/core/interaction.h"
#include "shared/app_path.h"
#include "shared/elements.h"
#include "shared/file_ops.h"
#include "shared/state.h"
#include "snapshots/snapshots.h"
#include "snapshots/step_store.h"
#include "snapshots/undo_menus.h"

namespace kelvo {

namespace {

// The newest step; a change kept for "Re-Do >" lies after it.
int32_t NewestStep() { return S().UndoMax + (snapshots::Change_Kept_For_Redo() ? 1 : 0); }

// The five menus for where the step on show stands.
void ShowUndoMenus(Form1& f, int32_t index, int32_t max) {
    const bool atZero = index == 0, atNewest = index >= max;
    f.UndoToZero.setEnabled(!atZero);
    f.Undo.setEnabled(!atZero);
    f.UndoCounter.setEnabled(!atZero && !atNewest);
    f.Redo.setEnabled(!atNewest);
    f.RedoToMax.setEnabled(!atNewest);
    f.UndoCounter.setCaption(std::to_string(index));
}

void ShowEmptyPage(Form1& f) {
    State& s = S();
    s.WallpaperFileName.clear();
    f.PictureGrid.setPicture(platform::Picture());
    canvas::Draw_Grid();
    f.Xwallpaper.setEnabled(false);
    platform::Screen::setMousePointer(0);
    s.CanvasBusy = 0;
    f.Undo.setEnabled(false);
    f.UndoCounter.setEnabled(false);
}

// Shows step `target`. A step whose folder has gone is not shown: nothing changes.
void LandOn(Form1& f, int32_t target) {
    State& s = S();
    const std::string stepFolder = AppPath(SnapshotFolderName(target));
    if (target > 0 && !FolderExists(stepFolder)) {
        platform::MsgBox(
            "Undo step " + std::to_string(target) + " is missing from the working area and cannot be shown.",
            platform::vbExclamation);
        return;
    }
    s.UndoStepped = 1;
    s.UndoIndex = target;
    ShowUndoMenus(f, target, NewestStep());
    snapshots::Unload_All_Elements();
    snapshots::Forget_Missed_Changes();
    // The work folders hold what the step holds, so the next change starts from it.
    if (!snapshots::RefillWorkFolders(AppPath(), stepFolder))
        platform::MsgBox("Some files of undo step " + std::to_string(target) +
                             " could not be put back into the working area.",
                         platform::vbExclamation);
    if (target == 0) {
        ShowEmptyPage(f);
    } else {
        snapshots::Restore_Snapshot_Wallpaper();
        snapshots::Restore_Snapshot();
        s.CanvasBusy = 0;
    }
    // The rebuild's commits clear UndoStepped; the main loop's editing rules wait until the
    // next change.
    s.UndoStepped = 1;
}

// A change whose step could not be stored is the newest change: "< Undo" takes back that change
// alone, showing the step on show again, and nothing lies ahead of it. Once taken back, it is
// kept as the step after the newest.
bool StepsBehind() { return S().UndoIndex > 0 || snapshots::Change_Not_Stored(); }
bool StepsAhead() { return !snapshots::Change_Not_Stored() && S().UndoIndex < NewestStep(); }
int32_t EmptyPage() { return 0; }
int32_t PreviousStep() { return snapshots::Change_Not_Stored() ? S().UndoIndex : S().UndoIndex - 1; }
int32_t NextStep() { return S().UndoIndex + 1; }

// The change not stored leaves the canvas: kept for "Re-Do >", or, when it cannot be, taken back
// only once the user has said so. False: it stays.
bool TakeBackChangeNotStored() {
    std::string whyNot;
    if (snapshots::Keep_Change_For_Redo(whyNot)) return true;
    return platform::MsgBox(
               "The last change could not be stored as an undo step (is the disk full?), and "
               "it cannot be kept for Re-Do either: " +
                   whyNot + ". If you undo it, it is lost for good. Undo it anyway?",
               platform::vbYesNo | platform::vbExclamation | platform::vbDefaultButton2) == platform::vbYes;
}

// The change kept for "Re-Do >" is stored as the newest step, to be shown. False, telling why,
// while it cannot be: it stays kept.
bool StoreChangeKeptForRedo() {
    const int error = snapshots::Store_Kept_Change();
    if (error == 0) return true;
    if (error != EBUSY)
        platform::MsgBox(
            "The change taken back with Undo cannot come back yet: it could not be stored as an "
            "undo step in the working folder " +
                AppPath() + " (" + std::generic_category().message(error) +
                "). It is kept: make room there, then choose Re-Do again.",
            platform::vbExclamation);
    return false;
}

// One command: refused while a rebuild runs or when there is no step to go to. The rebuild would
// throw away what is typed in an open edit, so the open edits become steps first, and the
// command is asked again then, since a step after an undo drops the steps ahead. A change not
// stored gets its step now if there is room, so that "Re-Do >" brings it back; else "< Undo"
// takes it back and keeps it for "Re-Do >", which stores it once there is room.
void GoTo(Form1& f, bool (*canGo)(), int32_t (*target)()) {
    if (S().UndoRebuildBusy == 1 || !canGo()) return;
    if (!canvas::Finish_Open_Edits() || !canGo()) return;
    snapshots::Store_Missed_Step();
    int32_t to = target();
    if (to > S().UndoMax) {
        if (!StoreChangeKeptForRedo()) return;
        to = S().UndoMax;
    } else if (snapshots::Change_Not_Stored() && !TakeBackChangeNotStored()) {
        return;
    }
    S().CanvasBusy = 0;
    LandOn(f, to);
}

}  // namespace

void snapshots::Show_Empty_Page() {
    State& s = S();
    Unload_All_Elements();
    Forget_Missed_Changes();
    Forget_Kept_Change();
    s.TextCount = s.PicCount = s.HotspotCount = 0;
    // Step 0 holds nothing: the work folders are emptied.
    RefillWorkFolders(AppPath(), AppPath(SnapshotFolderName(0)));
    ShowEmptyPage(Forms().Form1());
    Show_Undo_Menus();
}

void Form1::UndoToZero_Click() { GoTo(*this, StepsBehind, EmptyPage); }

void Form1::Undo_Click() { GoTo(*this, StepsBehind, PreviousStep); }

void Form1::Redo_Click() { GoTo(*this, StepsAhead, NextStep); }

void Form1::RedoToMax_Click() { GoTo(*this, StepsAhead, NewestStep); }

}  // namespace kelvo
