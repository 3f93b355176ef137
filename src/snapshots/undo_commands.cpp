// "<<", "< Undo", "Re-Do >" and ">>": move the step on show within 0..UndoMax, refill the work
// folders from the step landed on, and show it.

#include <string>

#include "forms/forms.h"
#include "canvas/procedures.h"
#include "platform/interaction.h"
#include "shared/app_path.h"
#include "shared/state.h"
#include "shared/vbfile.h"
#include "snapshots/snapshots.h"
#include "snapshots/step_store.h"

namespace kelvo {

namespace {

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
    const std::string stepFolder = AppPath("snapshots", std::to_string(target));
    if (target > 0 && !FolderExists(stepFolder)) {
        platform::MsgBox(
            "Undo step " + std::to_string(target) + " is missing from the working area and cannot be shown.",
            platform::vbExclamation);
        return;
    }
    s.UndoStepped = 1;
    s.UndoIndex = target;
    ShowUndoMenus(f, target, s.UndoMax);
    snapshots::Unload_All_Elements();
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
    // Commits run by the rebuild clear UndoStepped; the next change must still drop the newer
    // steps, as the work folders now hold this step.
    s.UndoStepped = 1;
}

}  // namespace

void Form1::UndoToZero_Click() {
    State& s = S();
    if (s.UndoRebuildBusy == 1 || s.UndoIndex <= 0) return;
    s.CanvasBusy = 0;
    LandOn(*this, 0);
}

void Form1::Undo_Click() {
    State& s = S();
    if (s.UndoRebuildBusy == 1 || s.UndoIndex <= 0) return;
    s.CanvasBusy = 0;
    LandOn(*this, s.UndoIndex - 1);
}

void Form1::Redo_Click() {
    State& s = S();
    if (s.UndoRebuildBusy == 1 || s.UndoIndex >= s.UndoMax) return;
    s.CanvasBusy = 0;
    LandOn(*this, s.UndoIndex + 1);
}

void Form1::RedoToMax_Click() {
    State& s = S();
    if (s.UndoRebuildBusy == 1 || s.UndoIndex >= s.UndoMax) return;
    s.CanvasBusy = 0;
    LandOn(*this, s.UndoMax);
}

}  // namespace kelvo
