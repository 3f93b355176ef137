// Taking a step: the step folder is built beside the history and renamed into place only once
// it is whole, so a failed step (a full disk) leaves the history and the counters as they were.

#include "snapshots/snapshots.h"

#include <cerrno>
#include <cstdio>
#include <exception>
#include <map>
#include <string>
#include <utility>

#include "forms/forms.h"
#include "output/mht_export.h"
#include "platform/core/interaction.h"
#include "shared/app_path.h"
#include "shared/elements.h"
#include "shared/file_ops.h"
#include "shared/folder_list.h"
#include "shared/state.h"
#include "shared/vbstring.h"
#include "snapshots/step_store.h"
#include "snapshots/undo_menus.h"

namespace kelvo::snapshots {

namespace {

// An element file waiting to be written again (Keep_Unwritten_File).
struct UnwrittenFile {
    std::string bytes;
    std::function<bool()> stillShown;
};

struct SnapshotRun {
    bool running = false;
    bool deferred = false;
    // The last step could not be stored: the canvas shows more than the step on show.
    bool missed = false;
    RecoveryWriter writer;
    std::map<std::string, UnwrittenFile> unwritten;
};
SnapshotRun& Run() {
    static SnapshotRun run;
    return run;
}

const std::string StepBuildName = ".step";  // hidden: no lister shows it as a step

// A page being read in, a block shift or a rebuild under way: the one who holds the flag takes
// the step once the canvas is whole again, so none is taken meanwhile.
bool Guarded(const State& s) {
    return s.PageLoadPending == 1 || s.BlockShiftRunning == 1 || s.BlockShift == 1 || s.UndoRebuildBusy == 1;
}

// One element list: a line for every existing, visible member up to the count of its kind.
template <class Array>
bool WriteElementList(Array& members, int count, const std::string& file) {
    std::string bytes;
    for (int i = 1; i <= count; ++i) {
        const auto* m = members.at(i);
        if (!m || !m->Visible()) continue;
        bytes += FormatElementRecord({int16_t(i), m->Left(), m->Top(), m->Width(), m->Height()});
    }
    return WriteWholeFile(file, bytes);
}

// The step written whole into `build`; else the error of the first write that failed (errno).
int WriteStep(Form1& f, const std::string& build, StepWriter& writer) {
    const State& s = S();
    const auto failed = [] { return errno != 0 ? errno : EIO; };
    errno = 0;
    if (!RemoveFolderTree(build) || !MkDir(build)) return failed();
    if (!WriteElementList(f.RTB, s.TextCount, JoinPath(build, "texts.txt")) ||
        !WriteElementList(f.Pic, s.PicCount, JoinPath(build, "pictures.txt")) ||
        !WriteElementList(f.Hotspot, s.HotspotCount, JoinPath(build, "hotspots.txt")))
        return failed();
    for (std::string_view name : WorkFolders)
        if (!MkDir(JoinPath(build, name))) return failed();
    for (std::string_view name : WorkFolders) {
        const std::string_view leaveOut = name == "pictures" ? PastedPictureName : std::string_view{};
        if (!writer.CopyFolder(AppPath(name), name, leaveOut)) return failed();
    }
    return 0;
}

// The steps above `index`, newest first, as the folder list names them ("12b" counts as 12).
void DropStepsAbove(int32_t index) {
    const std::string root = AppPath("snapshots");
    const std::vector<std::string> steps = ListSubfolders(root);
    for (auto it = steps.rbegin(); it != steps.rend(); ++it)
        if (Val(*it) > index) Delete_Folder_Tree(JoinPath(root, *it));
}

// Writes the kept element files again; those written, or whose element has gone, are dropped.
// 0 when none is left, else the error of the first that still cannot be written.
int WriteUnwrittenFiles() {
    std::map<std::string, UnwrittenFile>& files = Run().unwritten;
    int error = 0;
    for (auto it = files.begin(); it != files.end();) {
        errno = 0;
        if (!it->second.stillShown() ||
            ReplaceFileBeside(it->first, it->second.bytes, LinkAtTarget::Replace)) {
            it = files.erase(it);
            continue;
        }
        if (error == 0) error = errno != 0 ? errno : EIO;
        ++it;
    }
    return error;
}

void ShowArchiveNotWritten() {
    platform::MsgBox(
        "The recovery copy of the page could not be written (is the disk full?). "
        "The previous recovery copy is kept.",
        platform::vbExclamation);
}

// A replaced writer (tests) writes beside the archive here and now; the archive is renamed
// over the older one only when whole.
bool WriteWithReplacedWriter(const RecoveryWriter& writer, const std::string& target) {
    const std::string beside = target + ".new";
    std::remove(beside.c_str());  // made new: never written through a link left at its name
    bool written = false;
    try {
        written = writer(beside);
    } catch (const std::exception&) {
        // nothing crosses the handler that asked for the archive; the old one stays
    }
    if (written && std::rename(beside.c_str(), target.c_str()) == 0) return true;
    std::remove(beside.c_str());
    return false;
}

// Takes the step; 0 when it was stored, EBUSY when steps are held back (nothing stored, nothing
// told), else the error of the write that failed, told to the user when `tell` says so.
int TakeOne(Form1& f, bool tell) {
    State& s = S();
    if (Guarded(s)) return EBUSY;
    s.CanvasBusy = 0;
    // The archive of the step before is whole before this one lands: a kill at any moment
    // leaves the archive of the newest step or of the one before it.
    const bool lastArchiveWritten = output::Finish_MHT_Archive();

    // Any change made while an older step is on show replaces the steps after it, whoever
    // asks (a text commit clears UndoStepped before it gets here).
    const bool dropTail = s.UndoIndex < s.UndoMax;
    const int32_t step = (dropTail ? s.UndoIndex : s.UndoMax) + 1;
    const std::string root = AppPath("snapshots");
    const std::string build = JoinPath(root, StepBuildName);
    const std::string final = AppPath(SnapshotFolderName(step));

    StepWriter writer(build, final);
    int error = WriteUnwrittenFiles();
    if (error == 0) error = WriteStep(f, build, writer);
    if (error == 0 && dropTail) {
        DropStepsAbove(s.UndoIndex);
        s.UndoMax = s.UndoIndex;  // the newer steps are gone, whatever follows
        s.UndoStepped = 0;
    }
    // A folder of that number left over by an earlier removal that failed is replaced whole.
    errno = 0;
    if (error == 0 && (!Delete_Folder_Tree(final) || std::rename(build.c_str(), final.c_str()) != 0))
        error = errno != 0 ? errno : EIO;
    if (error != 0) {
        RemoveFolderTree(build);
        Run().missed = true;
        Show_Undo_Menus();
        // The canvas differs from any page saved before: Exit, New and Load ask to save.
        if (tell) s.PageModified = 1;
        if (tell)
            platform::MsgBox(
                "The last change could not be stored as an undo step (is the disk full?). "
                "Undo and the recovery copy of the page stay as they were. The change stays on the "
                "canvas and is stored with the next change or save, once there is room.",
                platform::vbExclamation);
        return error;
    }
    writer.Commit();
    Run().missed = false;
    s.UndoStepped = 0;
    s.UndoMax = step;
    s.UndoIndex = step;
    Show_Undo_Menus();

    if (!lastArchiveWritten) ShowArchiveNotWritten();
    Write_Recovery_Archive();
    s.PageLoadPending = 0;
    s.PageModified = 1;
    f.Export.setEnabled(true);
    return 0;
}

// The step, then those deferred while it ran; the error of the first one not stored. A step
// deferred is not stored yet: EBUSY.
int TakeSteps(Form1& f, bool tell) {
    SnapshotRun& run = Run();
    if (run.running) {
        // From inside a replaced recovery writer: two would write the same scratch files.
        if (!Guarded(S())) run.deferred = true;
        return EBUSY;
    }
    run.running = true;
    int error = 0;
    do {
        run.deferred = false;
        const int e = TakeOne(f, tell);
        if (error == 0) error = e;
    } while (run.deferred);
    run.running = false;
    return error;
}

}  // namespace

void Take_Snapshot() { Take_Snapshot(Forms().Form1()); }

void Take_Snapshot(Form1& f) { TakeSteps(f, true); }

int Take_Loaded_Page_Snapshot() { return TakeSteps(Forms().Form1(), false); }

int Store_Missed_Step() {
    // While steps are held the canvas may show a change that no step holds yet.
    if (Guarded(S()) || Run().running) return EBUSY;
    if (!Run().missed) return 0;
    return TakeSteps(Forms().Form1(), false);
}

bool Change_Not_Stored() { return Run().missed; }

void Keep_Unwritten_File(const std::string& path, std::string bytes, std::function<bool()> stillShown) {
    Run().unwritten[path] = {std::move(bytes), std::move(stillShown)};
}

void Forget_Unwritten_File(const std::string& path) { Run().unwritten.erase(path); }

void Forget_Missed_Changes() {
    Run().missed = false;
    Run().unwritten.clear();
}

bool Delete_Folder_Tree(const std::string& path) { return RemoveFolderTree(path); }

void Write_Recovery_Archive() {
    const std::string target = AppPath("_output.mht");
    if (const RecoveryWriter& writer = Run().writer) {
        if (!WriteWithReplacedWriter(writer, target)) ShowArchiveNotWritten();
        return;
    }
    output::Start_MHT_Archive(target);
}

void SetRecoveryWriter(RecoveryWriter writer) { Run().writer = std::move(writer); }

}  // namespace kelvo::snapshots
