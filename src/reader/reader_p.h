#pragma once
// The page reader's steps, one declaration each, for the driver and the tests.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/file_ops.h"

namespace kelvo::platform {
class PointerSetAside;
}

namespace kelvo::reader {

// ---- reading pages ----------------------------------------------------------------------

// Longest line kept: a longer one is cut there and its rest skipped, so that a binary file
// named .htm cannot fill the memory.
inline constexpr std::size_t MaxLineBytes = std::size_t(16) << 20;
// Bytes a page file reads at a time: the most of a line NextView gives, and of a piece NextPiece
// gives.
inline constexpr std::size_t ReadAheadBytes = std::size_t(1) << 16;

// Lines of a file as Line Input reads them (CR LF or a lone CR ends a line; a lone LF stays in
// the line), streamed, each capped at MaxLineBytes; but CRs followed by CR LF end a line with it,
// as one line end: a page whose CR LF line ends were converted again (CR CR LF) reads as the
// page it was, not with an empty line after each. A file that cannot be opened reads as having
// no line, and `opened()` says so.
class PageFile {
public:
    explicit PageFile(const std::string& path);
    ~PageFile();
    PageFile(const PageFile&) = delete;
    PageFile& operator=(const PageFile&) = delete;
    bool opened() const { return file_ != nullptr; }
    // False at the end of the file.
    bool Next(std::string& line);
    // The same line as Next, read in place where it can be: `line` holds until the next call. A
    // line longer than ReadAheadBytes gives its first ReadAheadBytes, the rest passed over unread
    // into memory: for the tests of a line's start, which every line the reader looks for passes
    // within them.
    bool NextView(std::string_view& line);
    // The next line in pieces, whatever its length, never held whole: each call gives the next
    // piece (at most ReadAheadBytes; a line shorter than that comes whole in its first), `ends`
    // true on its last. `piece` holds until the next call. False at the end of the file.
    bool NextPiece(std::string_view& piece, bool& ends);
    // The bytes read ahead and not yet given as lines (none before the first line is read), and
    // a step over the first `n` of them, at most all.
    std::string_view Ahead() const { return {buffer_.data() + pos_, end_ - pos_}; }
    void Skip(std::size_t n) { pos_ += std::min(n, end_ - pos_); }
    // Back to the first line.
    void Rewind();
    // Byte offset of the next line, and a jump to one.
    long long Tell() const;
    void Seek(long long offset);

private:
    // The next block of the file into the buffer after the bytes not yet read, which move to
    // its start; false when no byte came (the end, or a buffer full of unread bytes).
    bool Fill();
    // Past the rest of a line end whose CR has been read: an LF, or CRs and the LF after them;
    // nothing when the CR stands alone.
    void SkipLineEndAfterCr();
    // Past the rest of the line and its end, read block by block.
    void SkipRestOfLine();
    std::FILE* file_ = nullptr;
    // Read ahead in blocks: a line is found with one scan, not a call per character.
    std::vector<char> buffer_;
    std::string spill_;  // NextView's line when it runs past the buffer
    std::size_t pos_ = 0, end_ = 0;
    long long bufferStart_ = 0;  // the file offset of buffer_[0]
    bool inLine_ = false;        // NextPiece has given a piece of a line and not its last
};

// The line tests of the check: *begins with* and *contains* compare lower-cased text with a
// lower-case literal; *blank* is empty once blanks are trimmed.
bool BeginsWith(std::string_view line, std::string_view lowerPrefix);
bool Contains(std::string_view line, std::string_view lowerText);
bool Blank(std::string_view line);

// The text of `line` after `lowerKey` (found lower-cased) up to the next "'"; nullopt when
// either is missing.
std::optional<std::string> QuotedAfter(const std::string& line, std::string_view lowerKey);
// The file name of a reference on the web road: the text after its last "/", split on it as an
// address (AddressFileName), so that a name never holds the address's user information; for an
// address with no path, the name of its server's root (RootFileName). All of it when it has no
// "/" and no scheme.
std::string WebPictureName(const std::string& r);
// The step a download asks for after the source and its "/": the text after the reference's last
// "/"; empty for an address with no path, whose server's root is asked for.
std::string WebPictureStep(const std::string& r);
// The file a reference names by its whole path on this machine ("file:///..." %-decoded, as the
// working page names the pictures of its step); nullopt for any other reference. Such a picture
// is read from that path, on every road.
std::optional<std::string> LocalFilePath(std::string_view reference);

// A text block holds the user's own lines, which may look like any line of the page: its HTML
// (markup as the user typed it), from the line after the block's div line to the writer's
// "</div>", and its RTF in a comment, from a line "<!--" to the next line beginning "// -->"
// (the writer escapes every "-->" of the RTF). The HTML ends early at a blank line right after
// the div line, and at a line that is "<!--" or "</body>" (lines the converter never writes
// alone). Whatever looks for blocks, references or the page's end passes over these lines.
class TextContent {
public:
    // Told every line of a page in order: true for the lines of a text's content.
    bool Holds(std::string_view line);

private:
    enum class Where { Page, DivLine, Html, Rtf };
    Where where_ = Where::Page;
};

// A page's lines with the texts' content told apart.
class PageLines {
public:
    explicit PageLines(const std::string& path) : file_(path) {}
    // The next line outside the texts' content; false at the end of the file.
    bool Next(std::string& line);
    // The same line in place (PageFile::NextView).
    bool NextView(std::string_view& line);
    // The next line, whatever it is; `content` tells whether it belongs to a text's content.
    bool NextAny(std::string& line, bool& content);
    void Rewind();
    long long Tell() const { return file_.Tell(); }

private:
    PageFile file_;
    TextContent content_;
};

// ---- names from outside -----------------------------------------------------------------

// A name from a page or an archive %hh-decoded, when it names a file in a folder: not empty,
// not "." or "..", no '/', '\\' or NUL. As another program may have named the file (control
// characters kept); nullopt otherwise.
std::optional<std::string> DecodedLeaf(std::string_view encodedLeaf);
// The one leaf-name rule for names taken from a page or an archive, and the name the file wants
// in download: DecodedLeaf's name as UTF-8, each byte that begins no well-formed UTF-8 sequence
// read as its Windows-1252 character (caf%E9.bmp names café.bmp, as the page's own bytes are
// Windows-1252), so that the picture can be opened by name; and each control character made '_'
// (PlainFileName), as an imported picture's copy is named, so that the page saved again names
// it plainly.
std::optional<std::string> LeafFromPage(std::string_view encodedLeaf);
// The leaf of a reference: a leading "file://" or "cid:" dropped, then the text after the
// last '/' (and, with `backslashToo`, the last '\\'), split as an address (AddressFileName):
// for a web address with no path the name of its server's root, never a part of its user
// information.
std::string ReferenceLeaf(std::string_view reference, bool backslashToo);
// Where a load writes the file a page names `encodedLeaf`: App.Path/download and the name given
// to its source (the file DecodedLeaf names) since download was last emptied, the same for every
// reference to that source: LeafFromPage's name unless another source took it first, the name is
// too long for the picture's own name (MaxOwnNameBytes), or a file of the user's stands there
// (FolderNames: "café_2.bmp", the stem cut to fit). nullopt when the name fails the leaf rule.
std::optional<std::string> DownloadTarget(std::string_view encodedLeaf);
// The name the redirected working page gives that file after "download\": `encodedLeaf` as
// written when the file is stored under LeafFromPage's name (or was not stored by this load),
// else the given name %-encoded (UrlEncodePath), which DownloadedFile reads back.
std::string DownloadedName(std::string_view encodedLeaf);
// Forgets the names given (at the start and the end of a load, and when download is emptied).
void ForgetDownloadNames();
// A folder of App.Path/download for a name from outside under either spelling: the decoded
// name when that file exists, else the name as written when that file exists, else the
// decoded name. nullopt when the name fails the leaf rule.
std::optional<std::string> DownloadedFile(std::string_view encodedLeaf);
// The file of a picture the rebuild imports: DownloadedFile's, when it holds any byte. A name
// that fails the leaf rule is noted as skipped, a file missing or empty (an archive part
// missing or damaged, a picture the page's folder lacks, a download that failed) as a picture
// that could not be read; nullopt for both.
std::optional<std::string> ReadablePicture(std::string_view encodedLeaf);
// Names that failed the leaf rule during this load, shown without the user name and password an
// address among them may hold, an empty one as "(no file name)".
void NoteSkippedName(std::string_view name);
// A picture file that the import refused as no picture it could read (its element is kept without
// a picture), named by its leaf, with "(it might be too big)" when its header declares more than a
// picture may hold.
void NoteUnreadable(const std::string& file);
// The most elements of one kind the canvas holds (the members 1 to 9999 of its control array).
inline constexpr int MaxElementsOfAKind = 9999;
// A hotspot's link the editor refuses (Checked_Hotspot_Link, as its link dialog does): the
// hotspot is kept with no link. Named without the blanks around it, a web link (not `email`)
// without the user name and password it may hold, and one longer than 60 characters by its
// first 60 and its length.
void NoteRefusedLink(std::string_view link, bool email);
// An element ("text 2") larger than the canvas or far outside it, brought within its bounds.
void NoteFitted(std::string_view element);
// One more element of `kind` ("hotspot") past MaxElementsOfAKind, left out.
void NoteBeyondCapacity(std::string_view kind);
// Whether this load noted anything of the page it did not take as it stands (each Note above,
// and an element left out for want of memory).
bool LoadProblemsNoted();
// Where the source of a load that did not take everything is kept whole: said last.
void NoteSourceKept(std::string sentence);
// What this load noted (the skipped names, the pictures that could not be read, the refused
// links, the elements made to fit, the elements past the capacity, those left out for want of
// memory), each once, in one message (the first twenty of each list and how many more), and where
// the source is kept whole; then every list is empty again.
void SayLoadProblems();
// Empties every list without a word.
void ForgetLoadProblems();

// ---- memory (memory.cpp) --------------------------------------------------------------------

// A rebuild's elements may take what the machine can give when it starts (MachineMemory), less a
// part kept for the editor's own work. Each element's need is estimated before it is made and
// taken from what is left; one that does not fit is left out, counted per kind, and said in the
// load's message after the capacity's. With nothing said by the machine there is no bound.
void StartMemoryBudget();
// True, the need taken, when the element fits: a picture from its file's header and its box's
// size (a box without a picture, file "", from its size alone), a text face at its size, a
// hotspot's mask at its size (once per size: hotspots of one size share it). Sizes in pixels.
bool TakePictureMemory(const std::string& file, std::int64_t w, std::int64_t h);
bool TakeTextMemory(std::int64_t w, std::int64_t h);
bool TakeHotspotMemory(std::int64_t w, std::int64_t h);
// The load message's section on the elements left out for want of memory, with the page's need
// and what the machine had; empty when none was. And the budget forgotten (no bound until the next
// start).
std::string BeyondMemoryText();
void ForgetBeyondMemory();
// What StartMemoryBudget asks the machine for (tests give a figure); MemoryTheMachineCanGive.
std::function<std::optional<std::int64_t>()>& MachineMemory();
// Whether `folder` is App.Path/download itself.
bool Is_Download_Folder(const std::string& folder);

// ---- the load's own files in download (own_files.cpp) ------------------------------------------

// The record, in the working area, of the files loads wrote in App.Path/download and have not
// removed: each file's name and identity, taken as it is written (its scratch file as soon as it is
// made, the whole file once in place). A file there that the record does not name as it stands is
// the user's, whatever its name, and no load removes it.
inline constexpr std::string_view OwnFilesRecord = "download_written.txt";
// A file a load writes into download, through a scratch file beside it renamed into place
// (FileBeside, a link at the target replaced), recorded. Not ok, and nothing written, when the
// record cannot be written (errno tells why); a file committed but not recorded is removed again.
class DownloadWrite {
public:
    explicit DownloadWrite(const std::string& target);
    bool ok() const;
    bool Write(std::string_view bytes);
    bool WriteFrom(int fd, std::size_t n);
    bool Commit();

private:
    FileBeside file_;
    std::string target_;
    bool failed_ = false;
};
// `bytes`, or the bytes of the regular file `source`, whole at `target` in download, recorded;
// false (errno set where a write failed) leaves no file.
bool WriteIntoDownload(const std::string& target, std::string_view bytes);
bool CopyIntoDownloadAs(const std::string& source, const std::string& target);
// A file the load reads where it lies (the page read; a picture kept in download): the user's,
// never removed, nor recorded as a load's any more, whoever wrote it. Until ForgetReadWhereTheyLie
// (the start of the next load).
void ReadWhereItLies(const std::string& file);
void ForgetReadWhereTheyLie();
// App.Path/download made a folder of its own (a link there goes, never followed), the files the
// record names as the loads left them removed (but those read where they lie), and the names given
// in it forgotten. Every other entry stays.
void EmptyDownloadFolder();
// Writes `bytes` to `target` through a hidden scratch file beside it (FileBeside), renamed into
// place: never a partial file, never a file at another name. Neither the scratch file nor the
// target is written through a link standing at its name.
bool WriteFileWhole(const std::string& target, std::string_view bytes);

// The texts the page formats escape, read back as Windows-1252 bytes: HTML character references
// (&amp; &lt; &gt; &quot; &#39; &#N; &#xH;, a numeric one when its character has a byte, as
// the archive writes the characters beyond ASCII), and in a popup link also the script escapes
// \xhh.
std::string HtmlUnescape(std::string_view text);
// The same read into UTF-8: the page's own bytes are Windows-1252, a reference may stand for
// any character (the page header writes every character beyond ASCII as one).
std::string HtmlUnescapeToUtf8(std::string_view text);
std::string ScriptUnescape(std::string_view text);

// ---- the load (load.cpp, compat.cpp) ------------------------------------------------------

// The file the load reads: LoadPagePath, or, when that is a working file the load itself writes
// (the working page _output.htm, its copy _output5.htm), where it was moved aside before the load
// (Read_Page_From; an empty path reads LoadPagePath again).
const std::string& Page_Read();
void Read_Page_From(std::string path);
enum class FileKind { Archive, Page, Other };
FileKind KindOf(const std::string& loadPath);
// The page check of every file kind, and the archive check after it.
bool Page_Check(const std::string& path);
bool Archive_Check(const std::string& path);
// False when the page could not be copied: it cannot be read, or a write failed
// (NoteNotWritten keeps one that found no room).
bool Copy_Webpage_To_Output_HTM();
// Before the step of a load that did not take all of its source: the source kept whole, and
// where said last in the load's message. A file of the user's is never written by a load, so it
// stays as it is; the recovery archive, the one source the step replaces, goes aside
// (app::Keep_Recovery_Archive_Aside). 0, or the error of a move that failed: the step must then
// not be taken.
int KeepSourceWhole();
// A write of the load into the working area that failed (errno tells why): one that failed for
// want of room (a full disk or quota, a file size limit) is kept, the first of the load, since
// the page can then not be loaded whole; any other is skipped as before.
void NoteNotWritten();
// The same for a write whose errno was `error`.
void NoteNotWritten(int error);
// The error of the first write kept by NoteNotWritten in this load; 0 when none.
int NotWrittenError();
// Starts a load with no write kept.
void ForgetNotWritten();
void Show_Not_Compatible();
extern const char* const NotCompatibleMessage;

// ---- picture sources (sources.cpp) ---------------------------------------------------------

enum class SourceOutcome { NoReference, Copied, NotCompatible, ProbeFailed };
SourceOutcome Fetch_Pictures_From_Source();
// The classification of a deciding reference; `prefix` gets the folder prefix.
bool Is_Internet_Absolute(const std::string& reference, std::string& prefix);

// ---- archives (archive.cpp) ------------------------------------------------------------------

void Extract_MHT_Pictures();
void Extract_HTML_From_MHT();
// Strict base64 of the part's lines: nullopt on any character outside the alphabet or a bad end.
std::optional<std::string> DecodeBase64(std::string_view text);

// DecodeBase64 of a text given in pieces, as if they were one: a quartet may run across pieces.
// The bytes go to a sink a block at a time, so that a text of any length takes no more memory than
// a block.
class Base64Reader {
public:
    // Takes the next bytes of the text; false refuses them, and the text fails.
    using Sink = std::function<bool(std::string_view bytes)>;
    // A new text, whose bytes go to `sink`.
    void Start(Sink sink);
    // False once the text so far cannot be the start of a strict base64 text, or the sink refused
    // its bytes.
    bool Feed(std::string_view piece);
    // Feed of whole quartets of the alphabet after whole quartets: false, and nothing read, for
    // any other piece.
    bool FeedPlain(std::string_view piece);
    // The end of the text: the bytes still held go to the sink. True when the text fed ends on a
    // whole quartet and the sink took every byte: the sink then has all the bytes of the text.
    bool End();

private:
    // One quartet, '=' allowed as in the last: false when it is no quartet.
    bool Quartet(const unsigned char* q);
    // The quartets of `in` (a multiple of four characters, at most a block's worth) of the
    // alphabet, nothing read when any is not; and Quartets reads any number, one by one where
    // they are not all of the alphabet.
    bool PlainQuartets(const unsigned char* in, std::size_t n);
    bool Quartets(const unsigned char* in, std::size_t n);
    // Room for `more` bytes after those held, the block handed to the sink first when it has
    // none; nullptr once the sink refused.
    char* Room(std::size_t more);
    bool Flush();
    Sink sink_;
    std::vector<char> block_;
    std::size_t size_ = 0;  // bytes held in block_
    unsigned char quartet_[4] = {};
    std::size_t held_ = 0;  // characters of quartet_ waiting for the rest
    bool padded_ = false;   // the last quartet has been read
    bool refused_ = false;  // the sink refused bytes
};

// ---- web download (download.cpp) -------------------------------------------------------------

enum class DownloadOutcome { Done, Abandoned };
// The question, the passes and their cancels; Done when every picture came, or when one found no
// room in the working area (NoteNotWritten: the pass ends there).
DownloadOutcome Ask_And_Download_Pictures();
// A picture a pass downloads: its file name (WebPictureName) and the step asked for after the
// source (WebPictureStep).
struct WebPicture {
    std::string name, step;
};
// The pictures a pass downloads, in page order (their names written to picture_download_list.txt).
std::vector<WebPicture> Picture_Download_List();
void Download_Window_On_Top();
void Download_Window_Not_On_Top();
// Tries per picture before the Retry/Cancel question, and the per-try limits: the time without a
// byte from the server that ends a try, and the largest picture.
inline constexpr int TriesBeforeAsking = 5;
void SetDownloadLimits(int stallMs, std::size_t maxBytes);
// Told each value the progress bar takes during a pass (tests watch the bar with it).
std::function<void(int)>& ProgressShown();
// Told each time a try that waits for the server looks for Cancel Download (tests press it
// with it).
std::function<void()>& WaitingForServer();

// ---- the rebuild (rebuild.cpp, header.cpp, lists.cpp, recreate.cpp) --------------------------

// Both return 0 once the page is rebuilt and its step stored; else the error (errno) of the write
// that kept the page from the working area (the working page's, NoteNotWritten, or the step's),
// and the caption and the Save commands are left as they were.
int Redirect_Picture_Paths_To_Download();
// The line rewrites of the redirection, one per kind of line.
std::string RedirectLine(const std::string& line);
int Rebuild_Page_From_Output_HTM();
void Read_Page_Header();
// The header panel's texts and check box and the page colour, as Read_Page_Header changes them:
// taken before a load, put back (and into the header files) when the page cannot be stored.
struct PageHeader {
    std::string title, description, keywords;
    int scrollbar = 0;
    int32_t colour = 0;
};
PageHeader Current_Page_Header();
void Put_Back_Page_Header(const PageHeader& header);
// Each writes its list and returns how many elements it holds.
int List_Pictures_From_HTM();
int List_Texts_From_HTM();
int List_Hotspots_From_HTM();

// The rebuild's sign of progress, from construction to destruction: the canvas is not drawn
// (each new element would draw all those under it again), the main window's caption counts the
// elements ("<page> - loading element n of N") and the pointer is busy. The pointer is set aside
// from the main window meanwhile (platform::PointerSetAside), so that the elements shown cost the
// same wherever it rests. On destruction the canvas is drawn once, the element under the pointer
// entered and the caption it found comes back. Nothing happens for no element.
class RebuildProgress {
public:
    explicit RebuildProgress(int total);
    ~RebuildProgress();
    RebuildProgress(const RebuildProgress&) = delete;
    RebuildProgress& operator=(const RebuildProgress&) = delete;
    // One more element made, or passed over.
    void Step();
    // Lets the window system in as a step does, counting nothing: for a long run of work between
    // steps (the texts' editors, made before their faces are drawn), whose events would
    // otherwise pile up until the next step.
    void KeepUp();
    // Before the texts are made their faces are drawn, the longest part of a load of many
    // texts: the caption counts them ("<page> - drawing text n of N").
    void FacesDrawn(std::size_t drawn, std::size_t texts);

private:
    void Show();
    int done_ = 0, total_ = 0;
    std::string caption_;
    std::unique_ptr<platform::PointerSetAside> pointerAside_;
};
// Told the count and the total at each step and each count of faces drawn (tests watch the
// window with it).
std::function<void(int done, int total)>& RebuildProgressShown();

void Rebuild_Pictures_From_List(RebuildProgress& progress);
void Rebuild_Texts_From_List(RebuildProgress& progress);
void Rebuild_Hotspots_From_List(RebuildProgress& progress);

}  // namespace kelvo::reader
