#pragma once
// Text files as the program keeps them: bytes (Windows-1252), CR LF line ends.
// Print # lines, Write # / Input # records (quoted strings, bare numbers, #TRUE#/#FALSE#,
// #NULL#, commas), Line Input reading, and file operations that report failure instead of
// throwing.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvo {

// ---- whole files and file operations --------------------------------------------------------

// The whole file's bytes; nullopt when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::string& path);
// Replaces the file with `bytes` (Open For Output); false on failure. A symbolic link standing
// at `path` is never written through: the link itself goes and a new file takes its place, so
// a link planted among the program's files cannot carry a write elsewhere. Anything else that
// is no regular file (a folder, a pipe) fails the write.
bool WriteWholeFile(const std::string& path, std::string_view bytes);
// Appends (Open For Append); creates the file when missing. A link is treated as above.
bool AppendToFile(const std::string& path, std::string_view bytes);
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

// WriteWholeFile and FileCopy through FileBeside: false leaves the target unchanged. A source
// that cannot be read fails the copy.
bool ReplaceFileBeside(const std::string& target, std::string_view bytes,
                       LinkAtTarget link = LinkAtTarget::Follow);
bool CopyFileBeside(const std::string& source, const std::string& target);

// ---- Write # items -------------------------------------------------------------------

// One item of a Write # statement. float is written as a Single (7 significant digits),
// double as a Double (15), integers as plain digits; a fraction keeps its 0 (0.25).
class RecordItem {
public:
    enum class Type { String, Number, Boolean, Null };
    RecordItem(std::string_view s) : type_(Type::String), text_(s) {}
    RecordItem(const char* s) : type_(Type::String), text_(s ? s : "") {}
    RecordItem(const std::string& s) : type_(Type::String), text_(s) {}
    RecordItem(bool b) : type_(Type::Boolean), text_(b ? "#TRUE#" : "#FALSE#") {}
    RecordItem(int v);
    RecordItem(long v);
    RecordItem(long long v);
    RecordItem(float v);
    RecordItem(double v);
    static RecordItem Null();
    Type type() const { return type_; }
    // The item as Write # puts it in the file ("\"text\"", "12", "#TRUE#", "#NULL#").
    std::string written() const;

private:
    RecordItem(Type t, std::string text) : type_(t), text_(std::move(text)) {}
    Type type_;
    std::string text_;
};

// One Write # line: items joined by ",", ended by CR LF. Strings are quoted, never escaped.
std::string WriteRecord(std::initializer_list<RecordItem> items);
// One Print # line: the text as is, then CR LF.
std::string PrintLine(std::string_view text);
// A number as Print # puts it: " 5 " / "-5 " (sign place, the digits, a trailing blank).
std::string PrintNumber(double v);

// Builds a file's content the way a routine with one open output file does.
class VbWriter {
public:
    VbWriter& Print(std::string_view text) {
        bytes_ += PrintLine(text);
        return *this;
    }
    VbWriter& Write(std::initializer_list<RecordItem> items) {
        bytes_ += WriteRecord(items);
        return *this;
    }
    const std::string& bytes() const { return bytes_; }
    bool SaveTo(const std::string& path) const { return WriteWholeFile(path, bytes_); }

private:
    std::string bytes_;
};

// ---- Input # --------------------------------------------------------------------------

// A value as Input # reads it into an untyped (Variant) variable.
struct RecordValue {
    enum class Type { Empty, String, Number, Boolean, Null };
    Type type = Type::Empty;
    std::string text;   // quoted content, or the bare token as written
    double number = 0;  // Number: its value; Boolean: -1 / 0
};

// Reads Write # records item by item. Each typed read returns false (leaving `out` alone)
// when no item is left or the item is of the wrong kind; the item is consumed either way,
// so the caller may go on or apply its defaults.
class RecordReader {
public:
    explicit RecordReader(std::string bytes);
    static std::optional<RecordReader> Open(const std::string& path);

    bool AtEnd() const;  // EOF: nothing but line ends left? (VB: no more bytes)
    // String: a quoted item's content; a bare item's text (so "#TRUE#" comes through raw).
    // Fails on #NULL#.
    bool ReadString(std::string& out);
    // Numbers: a bare number token (an empty item reads as 0). Integers round halves to even
    // and fail out of range. Fail on a quoted string, #TRUE#/#FALSE#, #NULL# or a non-number.
    bool ReadDouble(double& out);
    bool ReadSingle(float& out);
    bool ReadInteger(int16_t& out);
    bool ReadLong(int32_t& out);
    // Boolean: #TRUE# / #FALSE#, or a bare number (non-zero is true); an empty item is false.
    bool ReadBoolean(bool& out);
    // Untyped read; false only when no item is left.
    bool ReadVariant(RecordValue& out);

private:
    bool NextToken(RecordValue& out);
    std::string bytes_;
    size_t pos_ = 0;
};

// ---- Line Input ----------------------------------------------------------------------

// Reads lines as VB Line Input does: CR LF or a lone CR ends a line; a lone LF stays in the
// line (unless lfEndsLine is set); a last line without an end still counts. "" has no line,
// "\r\n" one empty line, "a\r\n\r\n" two lines. Bytes are copied unchanged.
class LineReader {
public:
    explicit LineReader(std::string bytes, bool lfEndsLine = false);
    static std::optional<LineReader> Open(const std::string& path, bool lfEndsLine = false);
    bool AtEnd() const { return pos_ >= bytes_.size(); }
    // False at the end of the file (VB error 62); otherwise fills `line`.
    bool Next(std::string& line);

private:
    std::string bytes_;
    size_t pos_ = 0;
    bool lfEndsLine_;
};

// All lines of some bytes, by the LineReader rule.
std::vector<std::string> SplitLines(std::string_view bytes, bool lfEndsLine = false);

}  // namespace kelvo
