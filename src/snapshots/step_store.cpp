/*
 * Writes and reads the step folders on disk. CopyFolder copies each work file into the build
 * folder of a new step, or hard-links the file of an earlier step when the work file's stamp still
 * equals the one recorded when that step was copied; each copy or link adds a Kept record to the
 * writer's pending list. Commit moves those records into the process-wide KeptFiles map, and only
 * then do later steps and RefillWorkFolders trust them. RefillWorkFolders uses the same records
 * (StillHolds) to leave a work file in place instead of deleting and copying it again.
 */
#include "snapshots/step_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <system_error>

#include "shared/file_ops.h"
#include "shared/folder_list.h"
#include "shared/line_reader.h"
#include "shared/open_file.h"
#include "shared/paths.h"
#include "shared/record_file.h"

namespace kelvo::snapshots {

namespace fs = std::filesystem;

namespace {

// Keyed by the full work file path, one record per path: the last committed copy. CopyOne, Commit
// and StillHolds read or write it; ForgetSharedFiles empties it.
std::map<std::string, StepWriter::Kept>& KeptFiles() {
    static std::map<std::string, StepWriter::Kept> kept;
    return kept;
}

bool CopyFileBytes(const std::string& from, const std::string& to) {
    if (FileCopy(from, to)) return true;
    std::error_code ec;
    fs::remove(to, ec);  // never leave a partial copy behind
    return false;
}

// Takes exactly five finite numbers. For example, "3,1200,480,2400,1500" with maxIndex 5 gives
// index 3. An index of 2.5, 0 or 6 is rejected, as are a negative size, a sixth value and any
// coordinate beyond 1e9 in magnitude.
bool ParseRecordLine(const std::string& line, int maxIndex, ElementRecord& out) {
    RecordReader reader(line);
    double items[5];
    for (double& item : items)
        if (!reader.ReadDouble(item) || !std::isfinite(item)) return false;
    if (!reader.AtEnd()) return false;
    if (items[0] != std::floor(items[0]) || items[0] < 1 || items[0] > maxIndex) return false;
    if (items[3] < 0 || items[4] < 0) return false;
    for (int i = 1; i < 5; ++i)
        if (std::fabs(items[i]) > 1e9) return false;
    out.index = int16_t(items[0]);
    out.left = float(items[1]);
    out.top = float(items[2]);
    out.width = float(items[3]);
    out.height = float(items[4]);
    return true;
}

}  // namespace

// Nothing at the path counts as success. A link is removed alone, and a file that is not a folder
// fails. When remove_all fails, owner rights are added to the folder and every subfolder (never
// through links), and the removal is tried once more; success means nothing is left at the path.
bool RemoveFolderTree(const std::string& path) {
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(path, ec);
    if (ec || !fs::exists(st)) return true;
    if (fs::is_symlink(st)) return fs::remove(path, ec) && !ec;
    if (!fs::is_directory(st)) return false;
    fs::remove_all(path, ec);
    if (!ec) return true;
    // Entries of a folder without write permission cannot go: open up the folders, then retry.
    for (auto it = fs::recursive_directory_iterator(path, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code ignored;
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    std::error_code again;
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, again);
    fs::remove_all(path, again);
    return !again && !fs::exists(fs::symlink_status(path, again));
}

std::string FormatElementRecord(const ElementRecord& r) {
    return WriteRecord({int(r.index), r.left, r.top, r.width, r.height});
}

ElementList ParseElementList(std::string_view bytes, int maxIndex) {
    ElementList list;
    for (const std::string& line : SplitLines(bytes, true)) {
        // A line of only spaces or tabs is skipped without being counted as bad.
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        ElementRecord r;
        if (ParseRecordLine(line, maxIndex, r))
            list.records.push_back(r);
        else
            ++list.badLines;
    }
    return list;
}

StepWriter::StepWriter(std::string buildFolder, std::string finalStepFolder)
    : build_(std::move(buildFolder)), final_(std::move(finalStepFolder)) {}

namespace {

// A folder for the calls that take a folder and a leaf name: held open, which spares each call
// the walk along the whole path; named whole when it cannot be opened.
class FolderRef {
public:
    explicit FolderRef(std::string path) : path_(std::move(path)), open_(OpenFile::Folder(path_)) {}
    const std::string& path() const { return path_; }
    // When the folder could not be opened, AT_FDCWD together with the joined path from Leaf makes
    // the *at calls resolve the whole path instead.
    int fd() const { return open_ ? open_.fd() : AT_FDCWD; }
    std::string Leaf(const std::string& name) const { return open_ ? name : JoinPath(path_, name); }

private:
    std::string path_;
    OpenFile open_;
};

// A copy made in the fresh build folder, where its name is new: one open makes it. It gets the
// source's permissions, as a file copy does; no partial copy is left behind.
bool CopyIntoStep(const std::string& from, const FolderRef& into, const std::string& file) {
    OpenFile source(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (!source || ::fstat(source.fd(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const std::string leaf = into.Leaf(file);
    // O_EXCL makes the copy fail if the name already exists, so the build folder must be new. The
    // file is created 0600 and gets the source's mode only after its bytes are written.
    OpenFile target(::openat(into.fd(), leaf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!target) return false;
    const bool ok = CopyBytes(source.fd(), target.fd(), std::size_t(st.st_size)) &&
                    ::fchmod(target.fd(), st.st_mode & 07777) == 0;
    if (!ok) ::unlinkat(into.fd(), leaf.c_str(), 0);
    return ok;
}

}  // namespace

struct StepWriter::Folders {
    FolderRef work, into;
    // Holds one open folder, reopened only when a kept file lies in a different step folder than
    // the one before.
    std::optional<FolderRef> kept;  // where the kept step files last linked from lie

    const FolderRef& Kept(const std::string& folder) {
        if (!kept || kept->path() != folder) kept.emplace(folder);
        return *kept;
    }
};

// Returns true when the work file vanished after the listing. A link needs all of these: sharing
// on, a committed record, a settled stamp, the same work stamp now, the step file still matching
// by SameFileBytes, and a successful linkat. Otherwise the file is copied.
bool StepWriter::CopyOne(Folders& folders, const std::string& file, const std::string& finalTo) {
    const std::string from = JoinPath(folders.work.path(), file);
    Stamp work;
    if (!StampAt(folders.work.fd(), folders.work.Leaf(file), work)) return true;  // gone since the listing
    const auto& kept = KeptFiles();
    if (auto it = kept.find(from); share_ && it != kept.end()) {
        const Kept& k = it->second;
        const FolderRef& keptFolder = folders.Kept(FolderOf(k.stepFile));
        const std::string keptLeaf = keptFolder.Leaf(LeafOf(k.stepFile));
        Stamp step;
        // The work file's ctime must lie more than StampSettleNs before the moment it was looked
        // at. Otherwise a write within the stamp's resolution could leave an equal stamp over
        // changed bytes.
        const bool settled = k.work.ctimeNs + StampSettleNs < k.takenAtNs;
        if (settled && k.work == work && StampAt(keptFolder.fd(), keptLeaf, step) &&
            SameFileBytes(step, k.step) &&
            ::linkat(keptFolder.fd(), keptLeaf.c_str(), folders.into.fd(), folders.into.Leaf(file).c_str(),
                     0) == 0) {
            ++linked_;
            // The record names the final step path, not the build path, and carries the original
            // step stamp and time forward.
            pending_.push_back({from, work, finalTo, k.step, k.takenAtNs});
            return true;
        }
    }
    const std::string to = JoinPath(folders.into.path(), file);
    // The time is taken before the copy, so the settle test never credits a moment after the bytes
    // were read.
    const int64_t takenAt = NowNs();
    if (!CopyIntoStep(from, folders.into, file)) return false;
    ++copied_;
    Stamp after, step;
    // Kept only when the work file did not change while it was copied.
    if (StampOf(from, after) && after == work && StampOf(to, step))
        pending_.push_back({from, work, finalTo, step, takenAt});
    return true;
}

bool StepWriter::CopyFolder(const std::string& workFolder, std::string_view name,
                            const std::vector<std::string>& leaveOut) {
    // The element paste rewrites link records inside the newest step: those are never shared.
    share_ = name != "hotspots";
    if (!FolderExists(workFolder)) return true;
    bool listed = false;
    // The listed flag tells an unreadable folder apart from an empty one.
    const std::vector<std::string> files = ListFiles(workFolder, "*.*", &listed);
    if (!listed) return false;
    Folders folders{FolderRef(workFolder), FolderRef(JoinPath(build_, name)), std::nullopt};
    bool ok = true;
    for (const std::string& file : files) {
        if (std::find(leaveOut.begin(), leaveOut.end(), file) != leaveOut.end()) continue;
        // CopyOne comes first so that every file is still tried after a failure.
        ok = CopyOne(folders, file, JoinPath(final_, name, file)) && ok;
    }
    return ok;
}

void StepWriter::Commit() {
    auto& kept = KeptFiles();
    // A later record for the same work path replaces the earlier one.
    for (Kept& k : pending_) kept[k.workPath] = std::move(k);
    pending_.clear();
}

namespace {

// The work file still holds the bytes of `stepFile`: it is unchanged since it was copied into
// a step, and `stepFile` shares that step's file.
bool StillHolds(const std::string& workFile, const std::string& stepFile) {
    const auto& kept = KeptFiles();
    const auto it = kept.find(workFile);
    if (it == kept.end()) return false;
    const StepWriter::Kept& k = it->second;
    StepWriter::Stamp work, step;
    return k.work.ctimeNs + StampSettleNs < k.takenAtNs && StampOf(workFile, work) && work == k.work &&
           StampOf(stepFile, step) && SameFileBytes(step, k.step);
}

}  // namespace

bool RefillWorkFolders(const std::string& appPath, const std::string& stepFolder) {
    bool ok = true;
    for (std::string_view name : WorkFolders) {
        const std::string work = JoinPath(appPath, name), from = JoinPath(stepFolder, name);
        ok = MakeOwnFolder(work) && ok;
        // A step without this folder counts as listed with nothing wanted, so every work file is
        // deleted.
        bool listed = !FolderExists(from);
        const std::vector<std::string> wanted =
            listed ? std::vector<std::string>{} : ListFiles(from, "*.*", &listed);
        ok = listed && ok;
        for (const std::string& file : ListFiles(work, "*.*")) {
            const std::string workFile = JoinPath(work, file);
            const bool keep = std::find(wanted.begin(), wanted.end(), file) != wanted.end() &&
                              StillHolds(workFile, JoinPath(from, file));
            std::error_code ec;
            if (!keep) ok = fs::remove(workFile, ec) && !ec && ok;
        }
        if (wanted.empty()) continue;
        MkDirAll(work);
        for (const std::string& file : wanted) {
            const std::string workFile = JoinPath(work, file);
            // Only files that passed StillHolds survived the deletion above, so an existing file
            // is one already holding the step's bytes.
            if (FileExists(workFile)) continue;  // kept above: the same bytes
            ok = CopyFileBytes(JoinPath(from, file), workFile) && ok;
        }
    }
    return ok;
}

// After this, every file is copied until new steps are committed.
void ForgetSharedFiles() { KeptFiles().clear(); }

}  // namespace kelvo::snapshots
