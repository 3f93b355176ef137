// Taking a step: the step folder is built beside the history and renamed into place only once
// it is whole, so a failed step (a full disk) leaves the history and the counters as they were.
// A change whose step could not be stored and that Undo took back is kept in memory until it
// can be stored as the step ahead.

#include "snapshots/snapshots.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "forms/forms.h"
#include "output/mht_export.h"
#include "platform/core/interaction.h"
#include "shared/app_path.h"
#include "shared/elements.h"
#include "shared/file_ops.h"
#include "shared/folder_list.h"
#include "shared/machine_memory.h"
#include "shared/paths.h"
#include "shared/saturating.h"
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

// A file of a change kept for Re-Do: its bytes, or the file of a step holding the same bytes.
struct KeptFile {
    std::string folder, name;
    std::string bytes;
    std::string sameAs;
};
// A change not stored, taken back by Undo: the step it would have stored.
struct KeptChange {
    std::string lists[3];  // ListNames
    std::vector<KeptFile> files;
};

struct SnapshotRun {
    bool running = false;
    bool deferred = false;
    // The last step could not be stored: the canvas shows more than the step on show.
    bool missed = false;
    RecoveryWriter writer;
    std::map<std::string, UnwrittenFile> unwritten;
    std::optional<KeptChange> kept;
    std::function<CommittedRichTexts()> committedRichTexts;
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

const std::string ListNames[3] = {"texts.txt", "pictures.txt", "hotspots.txt"};

// One element list: a line for every member up to the count of its kind that is on the page.
template <class Array, class OnPage>
std::string ElementList(Array& members, int count, OnPage onPage) {
    std::string bytes;
    for (int i = 1; i <= count; ++i) {
        const auto* m = members.at(i);
        if (!m || !onPage(i, *m)) continue;
        bytes += FormatElementRecord({int16_t(i), m->Left(), m->Top(), m->Width(), m->Height()});
    }
    return bytes;
}

bool Shown(int, const platform::Control& c) { return c.Visible(); }

// The three element lists of the canvas, in the order of ListNames. A text open for editing
// is listed with its face's rectangle: its face is hidden under the editor, and left out it
// would be gone from this step and from every page written from it.
void CanvasLists(Form1& f, std::string (&lists)[3]) {
    const State& s = S();
    lists[0] = ElementList(f.RTB, s.TextCount, [&f](int i, const auto&) { return f.Text_Element_Exists(i); });
    lists[1] = ElementList(f.Pic, s.PicCount, Shown);
    lists[2] = ElementList(f.Hotspot, s.HotspotCount, Shown);
}

int Failed() { return errno != 0 ? errno : EIO; }

CommittedRichTexts AskCommittedRichTexts() {
    const auto& source = Run().committedRichTexts;
    return source ? source() : CommittedRichTexts{};
}

// The names in RTFs/ that a step takes from the texts' last commits, not from the work folder.
std::vector<std::string> CommittedLeaves(const CommittedRichTexts& committed) {
    std::vector<std::string> leaves;
    for (const auto& entry : committed) leaves.push_back(LeafOf(TextRtfFileName(entry.first)));
    return leaves;
}

bool TakenFromCommit(const CommittedRichTexts& committed, std::string_view folder, const std::string& leaf) {
    if (folder != "RTFs") return false;
    const std::vector<std::string> leaves = CommittedLeaves(committed);
    return std::find(leaves.begin(), leaves.end(), leaf) != leaves.end();
}

// The rich text of each open text as it last committed it, into the step folder `build`; one
// that had none is left out. 0, else the error (errno).
int WriteCommittedRichTexts(const std::string& build, const CommittedRichTexts& committed) {
    errno = 0;
    for (const auto& [n, bytes] : committed)
        if (bytes && !WriteWholeFile(JoinPath(build, TextRtfFileName(n)), *bytes)) return Failed();
    return 0;
}

// A fresh `build` folder holding the three lists and the five empty work folders; else the
// error (errno).
int StartStep(const std::string& build, const std::string (&lists)[3]) {
    errno = 0;
    if (!RemoveFolderTree(build) || !MkDir(build)) return Failed();
    for (int i = 0; i < 3; ++i)
        if (!WriteWholeFile(JoinPath(build, ListNames[i]), lists[i])) return Failed();
    for (std::string_view name : WorkFolders)
        if (!MkDir(JoinPath(build, name))) return Failed();
    return 0;
}

// The step written whole into `build`; else the error of the first write that failed (errno).
int WriteStep(Form1& f, const std::string& build, StepWriter& writer) {
    std::string lists[3];
    CanvasLists(f, lists);
    if (const int error = StartStep(build, lists)) return error;
    // An open text's working RTF holds what is typed since its last commit: the step takes
    // the commit, as its page and face do.
    const CommittedRichTexts committed = AskCommittedRichTexts();
    errno = 0;
    for (std::string_view name : WorkFolders) {
        std::vector<std::string> leaveOut;
        if (name == "pictures") leaveOut.emplace_back(PastedPictureName);
        if (name == "RTFs") leaveOut = CommittedLeaves(committed);
        if (!writer.CopyFolder(AppPath(name), name, leaveOut)) return Failed();
    }
    return WriteCommittedRichTexts(build, committed);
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

const char* const StepNotStored =
    "The last change could not be stored as an undo step (is the disk full?). Undo and the recovery "
    "copy of the page stay as they were. The change stays on the canvas and is stored with the next "
    "change or save, once there is room.";
const char* const KeptChangeReplaced =
    "The change taken back with Undo before it could be stored is replaced by this change, as "
    "every step ahead is: Re-Do cannot bring it back.";

// The step built in `build` is put in place as `final`; a folder of that number left over by an
// earlier removal that failed is replaced whole. 0, else the error (errno).
int PutStepInPlace(const std::string& build, const std::string& final) {
    errno = 0;
    if (!Delete_Folder_Tree(final) || std::rename(build.c_str(), final.c_str()) != 0) return Failed();
    return 0;
}

// `step` is in place as the newest step and on show: the counters, the menus, the recovery copy.
void StepStored(Form1& f, int32_t step, bool lastArchiveWritten) {
    State& s = S();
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
    // asks (a text commit clears UndoStepped before it gets here); a change kept for Re-Do lies
    // ahead of them all.
    const bool dropTail = s.UndoIndex < s.UndoMax;
    const bool keptReplaced = Run().kept.has_value();
    Run().kept.reset();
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
    if (error == 0) error = PutStepInPlace(build, final);
    if (error != 0) {
        RemoveFolderTree(build);
        Run().missed = true;
        Show_Undo_Menus();
        // The canvas differs from any page saved before: Exit, New and Load ask to save.
        if (tell) s.PageModified = 1;
        if (tell)
            platform::MsgBox(keptReplaced ? std::string(StepNotStored) + "\n\n" + KeptChangeReplaced
                                          : std::string(StepNotStored),
                             platform::vbExclamation);
        return error;
    }
    writer.Commit();
    StepStored(f, step, lastArchiveWritten);
    if (keptReplaced && tell) platform::MsgBox(KeptChangeReplaced, platform::vbExclamation);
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

// The work folder `path` lies directly in ("RTFs"); empty for any other place.
std::string_view WorkFolderOf(const std::string& path) {
    for (std::string_view name : WorkFolders)
        if (FolderOf(path) == AppPath(name)) return name;
    return {};
}

std::string Megabytes(int64_t bytes) {
    constexpr int64_t MB = 1024 * 1024;
    return std::to_string(bytes / MB + (bytes % MB != 0)) + " MB";
}

// The work files as the step would copy them: those the step on show holds with the same bytes
// are named there, the others listed to be read. False, with why, when a folder cannot be read.
bool ListChangedFiles(KeptChange& change, const CommittedRichTexts& committed, int64_t& toRead,
                      std::string& whyNot) {
    const std::map<std::string, UnwrittenFile>& unwritten = Run().unwritten;
    const std::string shown = AppPath(SnapshotFolderName(S().UndoIndex));
    for (std::string_view name : WorkFolders) {
        const std::string work = AppPath(name);
        bool listed = !FolderExists(work);
        const std::vector<std::string> files =
            listed ? std::vector<std::string>{} : ListFiles(work, "*.*", &listed);
        if (!listed) {
            whyNot = work + " cannot be read";
            return false;
        }
        for (const std::string& file : files) {
            if (name == "pictures" && file == PastedPictureName) continue;
            if (TakenFromCommit(committed, name, file)) continue;
            const std::string path = JoinPath(work, file);
            // Its bytes are those kept to be written again.
            if (auto it = unwritten.find(path); it != unwritten.end() && it->second.stillShown()) continue;
            const std::string same = JoinPath(shown, name, file);
            if (SameFileContents(path, same)) {
                change.files.push_back({std::string(name), file, {}, same});
                continue;
            }
            std::error_code ec;
            const auto size = std::filesystem::file_size(path, ec);
            toRead = SaturatingAdd(toRead, ec ? 0 : int64_t(std::min<uintmax_t>(size, INT64_MAX)));
            change.files.push_back({std::string(name), file, {}, {}});
        }
    }
    return true;
}

// The change on the canvas as the step it would store, held in memory; nullopt, with why, when it
// cannot be. The files are read only once they are known to fit the machine's free memory. An
// open text's rich text is its last commit's, as in WriteStep.
std::optional<KeptChange> CaptureChange(Form1& f, std::string& whyNot) {
    KeptChange change;
    CanvasLists(f, change.lists);
    const CommittedRichTexts committed = AskCommittedRichTexts();
    int64_t toRead = 0;
    if (!ListChangedFiles(change, committed, toRead, whyNot)) return std::nullopt;
    if (const std::optional<int64_t> free = MemoryTheMachineCanGive(); free && toRead > *free) {
        whyNot = "it needs about " + Megabytes(toRead) + " of memory, more than the " + Megabytes(*free) +
                 " this computer has free";
        return std::nullopt;
    }
    for (KeptFile& file : change.files) {
        if (!file.sameAs.empty()) continue;
        const std::string path = AppPath(JoinPath(file.folder, file.name));
        std::optional<std::string> bytes = ReadWholeFile(path);
        if (!bytes) {
            whyNot = path + " cannot be read";
            return std::nullopt;
        }
        file.bytes = std::move(*bytes);
    }
    // Every element file lies in a work folder; the bytes move only once nothing can fail.
    for (auto& [path, file] : Run().unwritten)
        if (file.stillShown() && !WorkFolderOf(path).empty() &&
            !TakenFromCommit(committed, WorkFolderOf(path), LeafOf(path)))
            change.files.push_back(
                {std::string(WorkFolderOf(path)), LeafOf(path), std::move(file.bytes), {}});
    for (const auto& [n, bytes] : committed)
        if (bytes) change.files.push_back({"RTFs", LeafOf(TextRtfFileName(n)), *bytes, {}});
    return change;
}

// The kept change written whole into `build`; else the error (errno). A file the step on show
// holds is shared with it (link records are always copied: the element paste rewrites them in
// the newest step).
int WriteKeptStep(const KeptChange& change, const std::string& build) {
    if (const int error = StartStep(build, change.lists)) return error;
    errno = 0;
    for (const KeptFile& file : change.files) {
        const std::string to = JoinPath(build, file.folder, file.name);
        if (file.sameAs.empty()
                ? WriteWholeFile(to, file.bytes)
                : (file.folder != "hotspots" && ::link(file.sameAs.c_str(), to.c_str()) == 0) ||
                      FileCopy(file.sameAs, to))
            continue;
        return Failed();
    }
    return 0;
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

bool Keep_Change_For_Redo(std::string& whyNot) {
    std::optional<KeptChange> change = CaptureChange(Forms().Form1(), whyNot);
    if (!change) return false;
    Run().kept = std::move(change);
    Forget_Missed_Changes();
    // The change replaced the steps after the step on show: it lies ahead of it alone.
    State& s = S();
    if (s.UndoIndex < s.UndoMax) {
        DropStepsAbove(s.UndoIndex);
        s.UndoMax = s.UndoIndex;
    }
    return true;
}

bool Change_Kept_For_Redo() { return Run().kept.has_value(); }

int Store_Kept_Change() {
    SnapshotRun& run = Run();
    // From inside a replaced recovery writer: the step being taken drops the change.
    if (run.running) return EBUSY;
    if (!run.kept) return 0;
    const bool lastArchiveWritten = output::Finish_MHT_Archive();
    State& s = S();
    const int32_t step = s.UndoMax + 1;
    const std::string build = JoinPath(AppPath("snapshots"), StepBuildName);
    const std::string final = AppPath(SnapshotFolderName(step));
    int error = WriteKeptStep(*run.kept, build);
    if (error == 0) error = PutStepInPlace(build, final);
    if (error != 0) {
        RemoveFolderTree(build);
        return error;
    }
    run.kept.reset();
    StepStored(Forms().Form1(), step, lastArchiveWritten);
    return 0;
}

void Forget_Kept_Change() { Run().kept.reset(); }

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

void Set_Committed_Rich_Texts(std::function<CommittedRichTexts()> source) {
    Run().committedRichTexts = std::move(source);
}

}  // namespace kelvo::snapshots
