#pragma once
// The step folders on disk, apart from the window: removing folder trees, the element lists,
// flat folder copies that share unchanged files with the previous step, and refilling the
// work folders from a step. Plain C++, no controls. Every call reports failure by its result;
// none throws.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shared/file_stamp.h"

namespace kelvo::snapshots {

// The five work folders in the order the steps treat them.
inline constexpr std::string_view WorkFolders[] = {"header", "hotspots", "pictures", "RTFs", "wallpaper"};
// Left out of a step's pictures copy (compared with case): the picture of a paste under way.
inline constexpr std::string_view PastedPictureName = "clipboard.bmp";

// Removes the folder and everything in it, read-only entries included; symbolic links are
// removed, never followed (a link at `path` itself goes alone). True when the folder is gone
// (also when it never existed).
bool RemoveFolderTree(const std::string& path);

// One line of an element list: index, Left, Top, Width, Height (twips).
struct ElementRecord {
    int16_t index = 0;
    float left = 0, top = 0, width = 0, height = 0;
};
// The line as the lists hold it: "3,1200,480,2400,1500" and CR LF.
std::string FormatElementRecord(const ElementRecord& r);

// An element list read line by line. A line that is not five numbers, or whose index lies
// outside 1..maxIndex, or whose size is negative or not finite, is counted in badLines and
// skipped; the other lines are kept in file order.
struct ElementList {
    std::vector<ElementRecord> records;
    int badLines = 0;
};
ElementList ParseElementList(std::string_view bytes, int maxIndex);

// Copies the regular, non-hidden files lying directly in `source` into the existing folder
// `target` (subfolders are not copied). A file whose bytes are known to be those of a file
// already kept in an earlier step is hard-linked to that file instead of copied: the steps
// are written once and never changed in place, so sharing cannot alter an older step. The
// work files are never linked, so a writer that rewrites a work file in place cannot reach a
// step. Link records (hotspots) are always copied: the element paste rewrites them inside the
// newest step. Any other writer into a step folder must replace files by writing beside them
// and renaming. Knowledge of what a step holds is taken over only by Commit(), once the step
// is whole.
class StepWriter {
public:
    // `finalStepFolder` is where the step will lie once renamed into place; files are written
    // under `buildFolder` meanwhile.
    StepWriter(std::string buildFolder, std::string finalStepFolder);
    // Copies work folder `workFolder` into <build>/<name>, but for the files named in `leaveOut`
    // (compared with case). A missing work folder copies nothing; false when the folder cannot be
    // read or a file cannot be written.
    bool CopyFolder(const std::string& workFolder, std::string_view name,
                    const std::vector<std::string>& leaveOut = {});
    // Files linked rather than copied so far (for tests and the benchmark).
    int linkedFiles() const { return linked_; }
    int copiedFiles() const { return copied_; }
    // The step is in place: remember its files for the next step.
    void Commit();

    using Stamp = FileStamp;
    struct Kept {
        std::string workPath;
        Stamp work;            // the work file when it was copied
        std::string stepFile;  // its copy in the step, final path
        Stamp step;
        int64_t takenAtNs = 0;  // when the work file was looked at
    };

private:
    struct Folders;
    bool CopyOne(Folders& folders, const std::string& file, const std::string& finalTo);
    std::string build_, final_;
    std::vector<Kept> pending_;
    int linked_ = 0, copied_ = 0;
    bool share_ = true;
};

// Makes each work folder hold exactly the files of the same folder in `stepFolder`: its
// visible files are deleted, then the step's files copied in; a step without the folder
// (step 0) leaves it empty. A work file known to hold the step file's bytes already (unchanged
// since it was kept in a step sharing that file) stays as it is. A work folder that is a
// symbolic link is replaced by a folder of its own (MakeOwnFolder). False when a file could
// not be deleted or copied.
bool RefillWorkFolders(const std::string& appPath, const std::string& stepFolder);

// Forgets what earlier steps hold (a new run, or a test).
void ForgetSharedFiles();

}  // namespace kelvo::snapshots
