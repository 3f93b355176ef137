#pragma once
// Whole files and folders as the program keeps them: files read and written whole, copied,
// deleted (one name or a wildcard pattern), folders made and emptied, and files written beside
// their target and renamed over it once whole. Every call reports failure by its result
// (false, nullopt) instead of throwing; what each does with a symbolic link is said at the call.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kelvo {

// The whole file's bytes; nullopt when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::string& path);
// Replaces the file with `bytes` (Open For Output); false on failure. A symbolic link standing
// at `path` is never written through: the link itself goes and a new file takes its place, so
// a link planted among the program's files cannot carry a write elsewhere. Anything else that
// is no regular file (a folder, a pipe) fails the write.
bool WriteWholeFile(const std::string& path, std::string_view bytes);
// Writes `bytes` to a file made new at `path`, for scratch and downloaded files: whatever
// stands there first (a file, a link of any kind: the link itself, never what it names) goes,
// then the file is created exclusively, so no existing file is ever written through. A write
// that fails removes the new file. False on failure (also for a folder at `path`).
bool WriteNewFile(const std::string& path, std::string_view bytes);
// A regular file that can be opened for reading.
bool FileExists(const std::string& path);
bool FolderExists(const std::string& path);
// Kill: deletes one file, or every file matching a wildcard leaf (`dir/*.*`, `dir/*.txt`,
// case-insensitive). Folders are never deleted. False when nothing matched or a delete failed.
// Only for the formats' own fixed names and patterns: a name read from a folder or a list may
// hold '*' or '?', and goes to KillFile. A `dir` that is a symbolic link is never entered:
// nothing is deleted and the result is false (EmptyFolder replaces such a link).
bool Kill(const std::string& pathOrPattern);
// Deletes exactly the file at `path`, its leaf taken as it stands (never a pattern). False when
// it is no regular file or the delete failed.
bool KillFile(const std::string& path);
// MkDir creates one folder (false when it exists or the parent is missing); MkDirAll creates
// parents too and is true when the folder exists afterwards.
bool MkDir(const std::string& path);
bool MkDirAll(const std::string& path);
// RmDir removes an empty folder only.
bool RmDir(const std::string& path);
// FileCopy: replaces the target by a new file; false when the source is missing or the copy
// failed. A link at the target, symbolic or hard, is never written through: what it names keeps
// its bytes. The target gets the usual permissions.
bool FileCopy(const std::string& source, const std::string& target);

// The working area's own folders. A symbolic link standing where one of them belongs (a user
// who keeps pictures on another disk) is never followed: the link itself goes and a folder of
// the program's own takes its place, so nothing is listed, emptied or written in the folder it
// names. A missing folder is made with its parents. False when no folder stands there
// afterwards (a regular file in its place is left alone).
bool MakeOwnFolder(const std::string& folder);
// MakeOwnFolder, then every entry of the folder that is not a subfolder goes: files and
// symbolic links of any kind (the link itself, never what it names). Hidden entries (a leading
// '.') stay, as Kill "*.*" leaves them. False when the folder cannot be made or an entry
// could not go.
bool EmptyFolder(const std::string& folder);

// What a file written beside does with a symbolic link at its target: the user's own files
// (a saved page, an exported archive) follow it and replace the file it names; the program's
// working files replace the link itself, so a planted link cannot carry the write elsewhere.
enum class LinkAtTarget { Follow, Replace };

// A file written beside its target under a hidden scratch name and renamed over it once whole,
// so that a write that fails halfway (a full disk) leaves the older file as it was and no
// partial file behind. A link at the target is treated as `link` says; the older file's
// permissions are kept, a new file gets the usual ones. A target the user may not write is
// refused. The scratch file is removed unless Commit succeeds.
class FileBeside {
public:
    explicit FileBeside(const std::string& target, LinkAtTarget link = LinkAtTarget::Follow);
    ~FileBeside();
    FileBeside(const FileBeside&) = delete;
    FileBeside& operator=(const FileBeside&) = delete;

    // False once the scratch file could not be made or a write failed; later writes do nothing.
    bool ok() const { return fd_ >= 0 && ok_; }
    bool Write(std::string_view bytes);
    // Appends exactly `n` bytes read from the open file `fd` at its current offset, in the
    // kernel where it can; false (and the file not ok) when fewer could be read or written.
    bool WriteFrom(int fd, std::size_t n);
    // Closes the scratch file and renames it over the target. False when anything failed; the
    // target is then unchanged.
    bool Commit();
    // The scratch file being written (empty once committed or dropped): for a caller that keeps
    // a record of what it writes, so that a write cut off by the end of the process can be told
    // from a file of the user's named alike.
    const std::string& scratchPath() const { return scratch_; }

private:
    void Drop();
    std::string real_, scratch_;
    int fd_ = -1;
    bool ok_ = true;
};

// Removes from `folder` (not its subfolders) the scratch files of FileBeside whose process is
// no longer running: a process killed in the middle of a write leaves its scratch file behind
// (up to the size of the file it was writing). Those of a running process stay. Returns how
// many went.
int RemoveDeadScratchFiles(const std::string& folder);
// Whether `leaf` has the form of FileBeside's scratch names (".kelvo-<pid>-<n>.tmp"): a name no
// file of the user's or picture of a page is given (file_names.h).
bool IsScratchFileName(std::string_view leaf);

// WriteWholeFile and FileCopy through FileBeside: false leaves the target unchanged. A source
// that cannot be read fails the copy.
bool ReplaceFileBeside(const std::string& target, std::string_view bytes,
                       LinkAtTarget link = LinkAtTarget::Follow);
bool CopyFileBeside(const std::string& source, const std::string& target,
                    LinkAtTarget link = LinkAtTarget::Follow);

// Both names open regular files (a symbolic link is read through) that hold the same bytes: the
// sizes are compared first, and only files of one size are read, side by side, up to the first
// difference. False when either cannot be opened or read.
bool SameFileContents(const std::string& a, const std::string& b);

}  // namespace kelvo
