// Reading lines of pages, and the names and texts that come from them.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/interaction.h"
#include "reader/reader_p.h"
#include "shared/app_path.h"
#include "shared/cp1252.h"
#include "shared/file_names.h"
#include "shared/file_ops.h"
#include "shared/paths.h"
#include "shared/picture_header.h"
#include "shared/picture_url.h"
#include "shared/state.h"
#include "shared/vbstring.h"
#include "shared/web_address.h"

namespace kelvo::reader {

// ---- PageFile ---------------------------------------------------------------------------------

namespace {
// A larger block did not pay; a line in the buffer is always below MaxLineBytes.
static_assert(ReadAheadBytes < MaxLineBytes);
}  // namespace

// Only a regular file is opened, in binary mode so CR and LF bytes reach the line splitting
// unchanged. A missing file, a folder or a failed open leaves file_ null and the buffer empty, and
// every read then reports no line.
PageFile::PageFile(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) file_ = std::fopen(path.c_str(), "rb");
    if (file_) buffer_.resize(ReadAheadBytes);
}

PageFile::~PageFile() {
    if (file_) std::fclose(file_);
}

// Slides the unconsumed bytes between pos_ and end_ to the front and reads after them.
// bufferStart_ grows by the bytes dropped, so Tell stays the file offset of the next unread byte.
// Returns true only when new bytes arrived, so it fails at the file's end and also when the kept
// bytes already fill the whole buffer.
bool PageFile::Fill() {
    // The bytes not yet given as lines stay, at the buffer's start.
    const std::size_t kept = end_ - pos_;
    std::memmove(buffer_.data(), buffer_.data() + pos_, kept);
    bufferStart_ += static_cast<long long>(pos_);
    pos_ = 0;
    end_ = kept + std::fread(buffer_.data() + kept, 1, buffer_.size() - kept, file_);
    return end_ > kept;
}

// Called with pos_ just past a CR. An LF that follows, after any number of further CRs, is
// consumed with them, so CR LF and CR CR LF each end one line. When the run of CRs is followed by
// anything else, pos_ stays put and each further CR ends an empty line of its own.
void PageFile::SkipLineEndAfterCr() {
    for (std::size_t k = pos_;; ++k) {
        if (k == end_) {
            const std::size_t seen = k - pos_;
            // A run of CRs as long as the buffer is taken as CRs alone.
            if (!Fill()) return;
            // Fill slid the buffer so that pos_ is 0. The CRs already seen are skipped by their
            // count, so the byte at k is the first one new to this scan.
            k = pos_ + seen;
        }
        if (buffer_[k] == '\n') {
            pos_ = k + 1;
            return;
        }
        if (buffer_[k] != '\r') return;
    }
}

// Discards the rest of a line longer than the buffer, through its CR and line end, refilling as
// often as needed. At the file's end it simply stops.
void PageFile::SkipRestOfLine() {
    for (;;) {
        if (pos_ == end_ && !Fill()) return;
        const char* start = buffer_.data() + pos_;
        const auto* cr = static_cast<const char*>(std::memchr(start, '\r', end_ - pos_));
        if (!cr) {
            // There is no CR in the buffer, so all of it belongs to the line. With pos_ at end_,
            // the next Fill keeps none of it.
            pos_ = end_;
            continue;
        }
        pos_ += static_cast<std::size_t>(cr - start) + 1;
        SkipLineEndAfterCr();
        return;
    }
}

// Only a CR ends a line: an LF is dropped only as part of a line end after a CR, so a file with
// bare LF ends reads as one line. The text is cut to MaxLineBytes, and the rest of the line is
// still read and dropped. Returns false only when no byte is left, so a last line without a line
// end still counts.
bool PageFile::Next(std::string& line) {
    line.clear();
    inLine_ = false;
    if (!file_) return false;
    if (pos_ == end_ && !Fill()) return false;
    for (;;) {
        const char* start = buffer_.data() + pos_;
        const auto* cr = static_cast<const char*>(std::memchr(start, '\r', end_ - pos_));
        const std::size_t n = cr ? static_cast<std::size_t>(cr - start) : end_ - pos_;
        // Once MaxLineBytes are kept, further pieces only advance pos_.
        if (line.size() < MaxLineBytes) line.append(start, std::min(n, MaxLineBytes - line.size()));
        pos_ += n;
        if (cr) {
            ++pos_;
            SkipLineEndAfterCr();
            return true;
        }
        // pos_ reached end_, so Fill keeps nothing and fails only at the file's end. The text
        // gathered so far is then the last line.
        if (!Fill()) return true;
    }
}

// Like Next, but the view points into buffer_ or spill_ and holds only until the next call on this
// PageFile. A line longer than the buffer is cut to ReadAheadBytes, which is shorter than what
// Next keeps.
bool PageFile::NextView(std::string_view& line) {
    inLine_ = false;
    if (!file_) return false;
    if (pos_ == end_ && !Fill()) return false;
    for (;;) {
        const char* start = buffer_.data() + pos_;
        const auto* cr = static_cast<const char*>(std::memchr(start, '\r', end_ - pos_));
        if (cr) {
            const auto n = static_cast<std::size_t>(cr - start);
            // In place when the byte after the CR is in the buffer and is no second CR (which may
            // begin a CR CR LF); else the line is copied before its end is read on.
            if (cr + 1 < buffer_.data() + end_ && cr[1] != '\r') {
                line = std::string_view(start, n);
                pos_ += n + 1;
                // The test above put the byte after the CR inside the buffer, so buffer_[pos_]
                // never reads past end_. An LF there is taken as part of the line end.
                if (buffer_[pos_] == '\n') ++pos_;
                return true;
            }
            // SkipLineEndAfterCr may call Fill, which moves the bytes under the view, so the text
            // goes to spill_ first.
            spill_.assign(start, n);
            pos_ += n + 1;
            SkipLineEndAfterCr();
            line = spill_;
            return true;
        }
        // Fill can add nothing to a full buffer and would report the file's end. This case instead
        // gives the line's first ReadAheadBytes and discards the rest of the line.
        if (pos_ == 0 && end_ == buffer_.size()) {
            // A line longer than the buffer: its start.
            spill_.assign(start, end_);
            pos_ = end_;
            SkipRestOfLine();
            line = spill_;
            return true;
        }
        if (!Fill()) {
            // The last line, without a line end (Fill moved it to the buffer's start).
            line = std::string_view(buffer_.data() + pos_, end_ - pos_);
            pos_ = end_;
            return true;
        }
    }
}

// Gives a line in pieces that are never copied, and ends says whether a piece finishes its line.
// inLine_ records that a piece went out without its end, so the file's end then yields one more
// empty piece with ends set.
bool PageFile::NextPiece(std::string_view& piece, bool& ends) {
    if (!file_) return false;
    if (pos_ == end_ && !Fill()) {
        if (!inLine_) return false;
        // The file's end ends the line.
        inLine_ = false;
        piece = {};
        ends = true;
        return true;
    }
    for (;;) {
        const char* start = buffer_.data() + pos_;
        const auto* cr = static_cast<const char*>(std::memchr(start, '\r', end_ - pos_));
        // full means the buffer holds nothing but unread bytes, so Fill cannot make room.
        const bool full = pos_ == 0 && end_ == buffer_.size();
        if (cr) {
            const auto n = static_cast<std::size_t>(cr - start);
            // afterRead means the byte after the CR is already in the buffer, so the line end can
            // be judged without refilling.
            const bool afterRead = cr + 1 < buffer_.data() + end_;
            if (afterRead && cr[1] != '\r') {
                piece = std::string_view(start, n);
                pos_ += n + 1;
                if (buffer_[pos_] == '\n') ++pos_;
                inLine_ = false;
                ends = true;
                return true;
            }
            if (n == 0) {
                // Nothing of the line is given: its end may be read on at once.
                ++pos_;
                SkipLineEndAfterCr();
                piece = {};
                inLine_ = false;
                ends = true;
                return true;
            }
            // A CR that is the buffer's last byte, with room left, means a refill and a new scan
            // while the line's text is still unread. If the file ends at that CR, the text goes
            // out below and the CR is read at the next call.
            if (!afterRead && !full && Fill()) continue;
            // A CR CR (which may begin a CR CR LF), or a CR ending a full buffer: the text now, its
            // end at the next call, once the piece is no longer needed (Fill moved the bytes).
            piece = std::string_view(buffer_.data() + pos_, n);
            // pos_ stops on the CR itself. For "ab\r\r\n" this call gives "ab" with ends false;
            // the next call finds the CR with nothing before it, consumes all of "\r\r\n" and
            // gives an empty piece with ends true.
            pos_ += n;
            inLine_ = true;
            ends = false;
            return true;
        }
        if (!full && Fill()) continue;
        // A buffer full of the line, or the file's last bytes.
        piece = std::string_view(buffer_.data() + pos_, end_ - pos_);
        pos_ = end_;
        // The next call finishes the line; at the file's end that is the empty ending piece.
        inLine_ = true;
        ends = false;
        return true;
    }
}

void PageFile::Rewind() { Seek(0); }

// bufferStart_ counts the bytes slid out of the buffer, so the sum is the file offset of the next
// byte not yet given out. It is 0 when no file is open.
long long PageFile::Tell() const { return file_ ? bufferStart_ + static_cast<long long>(pos_) : 0; }

// Drops the buffer, so the next read starts a line at the new offset. A line left open by
// NextPiece is forgotten.
void PageFile::Seek(long long offset) {
    inLine_ = false;
    if (!file_) return;
    std::fseek(file_, static_cast<long>(offset), SEEK_SET);
    const long at = std::ftell(file_);
    // bufferStart_ is taken from ftell rather than from offset, so Tell reports where the file
    // really stands; a failed ftell counts as 0.
    bufferStart_ = at < 0 ? 0 : at;
    pos_ = end_ = 0;
}

// ---- line tests -------------------------------------------------------------------------------

bool BeginsWith(std::string_view line, std::string_view lowerPrefix) {
    return StartsWithNoCase(line, lowerPrefix);
}

bool Contains(std::string_view line, std::string_view lowerText) {
    // Only the line is lowercased, so lowerText must already be lower case to match. InStr counts
    // from 1 and gives 0 when the text is absent.
    return InStr(LCase(line), lowerText) != 0;
}

bool Blank(std::string_view line) { return Trim(line).empty(); }

// Classifies lines as text-element content: the HTML lines after a "<div id='text" line, or a
// block from a "<!--" line to a line starting "// -->". where_ carries over between calls, so
// lines must come in file order.
bool TextContent::Holds(std::string_view line) {
    switch (where_) {
        case Where::Page:
            if (!line.starts_with('<')) return false;  // most lines of a page, all of an archive's parts
            // "<!--" matches only as a whole line, and that line itself counts as content.
            if (line == "<!--") {
                where_ = Where::Rtf;
                return true;
            }
            // The div line is page markup; only the lines after it are content.
            if (BeginsWith(line, "<div id='text")) where_ = Where::DivLine;
            return false;
        case Where::DivLine:
        case Where::Html: {
            // first marks the line right after the div; a blank one there ends the text at once.
            const bool first = where_ == Where::DivLine;
            where_ = Where::Html;
            if (line == "<!--") {
                where_ = Where::Rtf;
                return true;
            }
            // Unlike "</div>", "</body>" ends the text and is handed back as page markup.
            if (line == "</body>") {
                where_ = Where::Page;
                return false;
            }
            // The closing "</div>" (any case, blanks around it) and a blank first line are still
            // content; the next line is page again.
            if (LCase(Trim(line)) == "</div>" || (first && Blank(line))) where_ = Where::Page;
            return true;
        }
        case Where::Rtf:
            if (line.starts_with("// -->")) where_ = Where::Page;
            return true;
    }
    return false;
}

bool PageLines::NextAny(std::string& line, bool& content) {
    if (!file_.Next(line)) return false;
    content = content_.Holds(line);
    return true;
}

// Content lines are still read, so that they advance the state, and are passed over; only page
// markup comes back.
bool PageLines::Next(std::string& line) {
    bool content = false;
    while (NextAny(line, content))
        if (!content) return true;
    return false;
}

bool PageLines::NextView(std::string_view& line) {
    while (file_.NextView(line))
        if (!content_.Holds(line)) return true;
    return false;
}

// The content state is reset with the file; otherwise, after a rewind from inside a text element,
// the first lines would be taken as content.
void PageLines::Rewind() {
    file_.Rewind();
    content_ = TextContent();
}

// ---- names ----------------------------------------------------------------------------------

std::optional<std::string> DecodedLeaf(std::string_view encodedLeaf) {
    // Decoding comes first, so an escaped separator such as "%2F" is refused like a plain one. "."
    // and ".." would name a folder, not a file.
    const std::string name = UrlDecodePath(encodedLeaf);
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    for (char c : name)
        if (c == '/' || c == '\\' || c == '\0') return std::nullopt;
    return name;
}

std::optional<std::string> LeafFromPage(std::string_view encodedLeaf) {
    auto name = DecodedLeaf(encodedLeaf);
    if (name) *name = PlainFileName(ToWellFormedUtf8(*name));
    return name;
}

std::string ReferenceLeaf(std::string_view reference, bool backslashToo) {
    std::string_view r = reference;
    if (StartsWithNoCase(r, "file://"))
        r.remove_prefix(7);
    else if (StartsWithNoCase(r, "cid:"))
        r.remove_prefix(4);
    return AddressFileName(r, backslashToo);
}

std::string WebPictureStep(const std::string& r) { return SplitFolderAndName(r).name; }

namespace {

// The value from `start` (1-based) up to the next "'" replaced by `with`.
std::string ReplaceQuoted(const std::string& line, long long start, const std::string& with) {
    // InStr gives 1-based positions. For line "a='x'" and start 4, close is 5 and the result is
    // "a='" + with + "'", with the quote kept. Without a closing quote the line is unchanged.
    const auto close = InStr(start, line, "'");
    if (close == 0) return line;
    return Left(line, start - 1) + with + Mid(line, close);
}

std::string Redirected(const std::string& reference, bool backslashToo) {
    const std::string leaf = ReferenceLeaf(reference, backslashToo);
    // A reference without a file name becomes an empty value. Any other points at the name given
    // in download, as a relative path with a backslash.
    return leaf.empty() ? "" : "download\\" + DownloadedName(leaf);
}

}  // namespace

std::string RedirectLine(const std::string& line) {
    if (BeginsWith(line, "<body bgcolor='")) {
        // p is 1-based; adding 12, the length of "background='", puts start on the value's first
        // character.
        const auto p = InStr(LCase(line), "background='");
        if (p == 0) return line;
        const long long start = p + 12;
        const auto close = InStr(start, line, "'");
        if (close <= start) return line;  // no value, or an empty one
        return ReplaceQuoted(line, start, Redirected(Mid(line, start, close - start), false));
    }
    if (BeginsWith(line, "<div id='picture")) {
        // The value lies between the first "(" and the next ")": Left keeps the "(" and Mid keeps
        // everything from the ")" on. Only this kind counts backslashes as separators.
        const auto p = InStr(line, "(");
        const auto q = p ? InStr(p, line, ")") : 0;
        if (q == 0) return line;
        return Left(line, p) + Redirected(Mid(line, p + 1, q - p - 1), true) + Mid(line, q);
    }
    if (BeginsWith(line, "<a href='")) {
        const auto p = InStr(LCase(line), "src='");
        if (p == 0) return line;
        // 5 is the length of "src='". Unlike the background, an empty value is not skipped here.
        const long long start = p + 5;
        const auto close = InStr(start, line, "'");
        if (close == 0) return line;
        return ReplaceQuoted(line, start, Redirected(Mid(line, start, close - start), false));
    }
    return line;
}

namespace {

// Names noted during one load, each once, in the order they came.
class NameList {
public:
    // Names are cut to 200 bytes before comparing, so two that differ only later count once. Once
    // MaxRemembered names are held, every further note, repeated or not, only raises more_. The
    // first MaxShown distinct names are listed, and later distinct ones are counted.
    void Note(std::string_view name) {
        const std::string kept(name.substr(0, 200));
        if (seen_.size() >= MaxRemembered) {
            ++more_;
            return;
        }
        if (!seen_.insert(kept).second) return;
        if (shown_.size() < MaxShown)
            shown_.push_back(kept);
        else
            ++more_;
    }
    bool empty() const { return shown_.empty(); }
    // The heading, then one name a line, and how many more there were.
    std::string Text(std::string_view heading) const {
        std::string text(heading);
        for (const auto& n : shown_) text += "\r\n" + n;
        // For example, 25 distinct names give 20 lines and "... and 5 more."
        if (more_ > 0) text += "\r\n... and " + std::to_string(more_) + " more.";
        return text;
    }
    void clear() {
        seen_.clear();
        shown_.clear();
        more_ = 0;
    }

private:
    static constexpr std::size_t MaxShown = 20, MaxRemembered = 10000;
    std::set<std::string> seen_;
    std::vector<std::string> shown_;
    std::size_t more_ = 0;
};

// These lists are function-local statics, so they outlast a load until ForgetLoadProblems empties
// them together.
NameList& Skipped() {
    static NameList names;
    return names;
}

NameList& Unreadable() {
    static NameList names;
    return names;
}

NameList& RefusedLinks() {
    static NameList links;
    return links;
}

NameList& Fitted() {
    static NameList elements;
    return elements;
}

// Where the load's source is kept whole, said after what the load left out.
std::string& SourceKept() {
    static std::string sentence;
    return sentence;
}

// Elements past the editor's capacity, counted per kind in the order the kinds came.
std::vector<std::pair<std::string, long long>>& BeyondCapacity() {
    static std::vector<std::pair<std::string, long long>> counts;
    return counts;
}

std::string CapacityText() {
    std::string text = "The editor takes at most " + std::to_string(MaxElementsOfAKind) +
                       " elements of a kind; these of the webpage were left out:";
    for (const auto& [kind, count] : BeyondCapacity())
        text += "\r\n" + std::to_string(count) + " " + kind + (count == 1 ? "" : "s");
    return text;
}

void AddSection(std::string& text, const std::string& section) {
    if (!text.empty()) text += "\r\n\r\n";
    text += section;
}

bool HasBytes(const std::string& path) {
    std::error_code ec;
    // On error, file_size reports the largest value with ec set, which is above 0, so ec must be
    // checked after it. A missing or empty file, or a folder, has no bytes.
    return std::filesystem::is_regular_file(path, ec) && std::filesystem::file_size(path, ec) > 0 && !ec;
}

}  // namespace

std::optional<std::string> DownloadedFile(std::string_view encodedLeaf) {
    // nullopt comes only for a name that cannot be a file; otherwise a path in download is
    // returned even when no file is there.
    const auto decoded = LeafFromPage(encodedLeaf);
    if (!decoded) return std::nullopt;
    const std::string folder = AppPath("download") + "/";
    if (FileExists(folder + *decoded)) return folder + *decoded;
    // A name written before its blanks were escaped, or a file that really holds "%20".
    const std::string raw(encodedLeaf);
    // For "a%20b.jpg", when "a b.jpg" is absent, the check on "a%2520b.jpg" (which decodes to
    // "a%20b.jpg") makes sure the raw name is a plain leaf before the file "a%20b.jpg" is used.
    if (raw != *decoded && LeafFromPage(Replace(raw, "%", "%25")) && FileExists(folder + raw))
        return folder + raw;
    return folder + *decoded;
}

namespace {

// The names given in download since it was last emptied (in App.Path's of now: tests change it).
FolderNames& DownloadNames() {
    // The folder last seen starts empty, so the first call always builds the names, and any change
    // of AppPath("download") builds them afresh.
    static std::string folder;
    static FolderNames names{std::string()};
    if (const std::string now = AppPath("download"); now != folder) {
        folder = now;
        names = FolderNames(now);
    }
    return names;
}

}  // namespace

std::optional<std::string> DownloadTarget(std::string_view encodedLeaf) {
    const auto source = DecodedLeaf(encodedLeaf);
    const auto wanted = LeafFromPage(encodedLeaf);
    // The decoded name and its plain form must both exist; an empty answer from NameOf means there
    // is no target.
    if (!source || !wanted) return std::nullopt;
    const std::string name = DownloadNames().NameOf(*source, *wanted);
    if (name.empty()) return std::nullopt;
    return AppPath("download") + "/" + name;
}

std::string DownloadedName(std::string_view encodedLeaf) {
    const auto source = DecodedLeaf(encodedLeaf);
    const auto given = source ? DownloadNames().Given(*source) : std::nullopt;
    // The page's own encoding is kept when download gave no name, or gave the one the page names;
    // only a different name is encoded anew.
    if (!given || *given == LeafFromPage(encodedLeaf)) return std::string(encodedLeaf);
    return UrlEncodePath(*given);
}

void ForgetDownloadNames() { DownloadNames().Forget(); }

std::optional<std::string> ReadablePicture(std::string_view encodedLeaf) {
    // A name that cannot be a file goes to the skipped list. A file that is missing or empty goes
    // to the unreadable list, by its leaf.
    const auto file = DownloadedFile(encodedLeaf);
    if (!file) {
        NoteSkippedName(encodedLeaf);
        return std::nullopt;
    }
    if (!HasBytes(*file)) {
        Unreadable().Note(LeafOf(*file));
        return std::nullopt;
    }
    return file;
}

void NoteSkippedName(std::string_view name) {
    // A name may be a whole address (an archive's reference): shown without its password. A
    // file's name is shown whole, whatever '@' it holds.
    const std::string shown = ShownName(name);
    Skipped().Note(shown.empty() ? "(no file name)" : shown);
}

void NoteUnreadable(const std::string& file) {
    const std::string leaf = LeafOf(file);
    Unreadable().Note(PictureFileTooBig(file) ? leaf + " (it might be too big)" : leaf);
}

void NoteRefusedLink(std::string_view link, bool email) {
    constexpr std::size_t ShownChars = 60;
    const std::string_view trimmed = TrimView(link);
    // Mail addresses are shown as written, and other links through AddressWithoutCredentials.
    std::string shown = email ? std::string(trimmed) : AddressWithoutCredentials(trimmed);
    if (shown.empty()) shown = "(no link)";
    // The count is taken from the trimmed link before credentials are removed, so a 100-character
    // link shows 60 characters and "... (100 characters)".
    if (shown.size() > ShownChars)
        shown = shown.substr(0, ShownChars) + "... (" + std::to_string(trimmed.size()) + " characters)";
    RefusedLinks().Note(shown);
}

void NoteFitted(std::string_view element) { Fitted().Note(element); }

void NoteBeyondCapacity(std::string_view kind) {
    auto& counts = BeyondCapacity();
    auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == kind; });
    if (it == counts.end()) it = counts.insert(counts.end(), {std::string(kind), 0});
    ++it->second;
}

bool LoadProblemsNoted() {
    // The kept-source sentence is no problem of its own and is said only alongside one.
    return !Skipped().empty() || !Unreadable().empty() || !RefusedLinks().empty() || !Fitted().empty() ||
           !BeyondCapacity().empty() || !BeyondMemoryText().empty();
}

void NoteSourceKept(std::string sentence) { SourceKept() = std::move(sentence); }

void ForgetLoadProblems() {
    // ForgetBeyondMemory also resets the budget's machine figure. Until StartMemoryBudget runs
    // again, memory is taken without bound.
    SourceKept().clear();
    Skipped().clear();
    Unreadable().clear();
    RefusedLinks().clear();
    Fitted().clear();
    BeyondCapacity().clear();
    ForgetBeyondMemory();
}

void SayLoadProblems() {
    // The sections come in a fixed order: skipped names, unreadable pictures, refused links,
    // fitted elements, capacity, memory, then where the source is kept.
    std::string text;
    if (!Skipped().empty())
        AddSection(
            text,
            Skipped().Text("These picture names of the webpage are not plain file names and were skipped:"));
    if (!Unreadable().empty())
        AddSection(text,
                   Unreadable().Text("These pictures of the webpage could not be read and were left out:"));
    if (!RefusedLinks().empty())
        AddSection(text,
                   RefusedLinks().Text(
                       "The editor does not take these links of the webpage; their hotspots were kept and "
                       "their links left empty:"));
    if (!Fitted().empty())
        AddSection(text, Fitted().Text("These elements of the webpage were larger than the canvas or far "
                                       "outside it, and were brought within its bounds:"));
    if (!BeyondCapacity().empty()) AddSection(text, CapacityText());
    if (const std::string memory = BeyondMemoryText(); !memory.empty()) AddSection(text, memory);
    if (!text.empty() && !SourceKept().empty()) AddSection(text, SourceKept());
    // Everything is forgotten before the box shows, so each problem is said only once.
    ForgetLoadProblems();
    if (!text.empty()) platform::MsgBox(text, platform::vbOKOnly | platform::vbExclamation);
}

namespace {

bool SameFolder(const std::string& a, const std::string& b) {
    std::error_code ec;
    // An empty path is never the folder, and equivalent with an error code gives false when a path
    // is missing.
    return !a.empty() && std::filesystem::equivalent(a, b, ec);
}

}  // namespace

bool Is_Download_Folder(const std::string& folder) { return SameFolder(folder, AppPath("download")); }

namespace {

std::string& PageReadInstead() {
    static std::string path;
    return path;
}

}  // namespace

const std::string& Page_Read() {
    const std::string& instead = PageReadInstead();
    return instead.empty() ? S().LoadPagePath : instead;
}

// An empty path makes reading return to S().LoadPagePath.
void Read_Page_From(std::string path) { PageReadInstead() = std::move(path); }

bool WriteFileWhole(const std::string& target, std::string_view bytes) {
    return ReplaceFileBeside(target, bytes, LinkAtTarget::Replace);
}

// ---- escaped texts --------------------------------------------------------------------------

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The character of a numeric reference's body (after "&#"); nullopt when it names none.
std::optional<char32_t> NumericReference(std::string_view body) {
    // At most seven digits means the value cannot overflow char32_t: hex up to 0xFFFFFFF, decimal
    // up to 9999999. Zero, surrogates and values past 0x10FFFF name no character.
    if (body.empty()) return std::nullopt;
    char32_t value = 0;
    const bool hex = body[0] == 'x' || body[0] == 'X';
    std::string_view digits = hex ? body.substr(1) : body;
    if (digits.empty() || digits.size() > 7) return std::nullopt;
    for (char c : digits) {
        const int d = hex ? HexValue(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
        if (d < 0) return std::nullopt;
        value = value * (hex ? 16 : 10) + static_cast<char32_t>(d);
    }
    if (value < 1 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
    return value;
}

// end lets the caller jump straight to the reference's ';'.
struct Reference {
    char32_t character;
    std::size_t end;  // the position of its ';'
};

// The character reference that begins at text[at] ('&'), named or numeric; nullopt when none.
std::optional<Reference> ReferenceAt(std::string_view text, std::size_t at) {
    static const struct {
        std::string_view name;
        char32_t c;
    } named[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    const std::size_t semi = text.find(';', at + 1);
    // The ';' may lie at most 10 bytes after the '&', leaving at most 9 bytes for the body;
    // "&#x10FFFF;" fits.
    if (semi == std::string_view::npos || semi - at > 10) return std::nullopt;
    const std::string_view body = text.substr(at + 1, semi - at - 1);
    if (!body.empty() && body[0] == '#') {
        if (auto c = NumericReference(body.substr(1))) return Reference{*c, semi};
        return std::nullopt;
    }
    // Only these five names are known, matched case-sensitively; any other name is left as text.
    for (const auto& n : named)
        if (body == n.name) return Reference{n.c, semi};
    return std::nullopt;
}

}  // namespace

std::string HtmlUnescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&')
            if (auto r = ReferenceAt(text, i)) {
                // The output is single-byte. A character up to 0xFF becomes that byte as it is,
                // and a higher one becomes its Windows-1252 byte. Where there is none (-1), the
                // reference stays as written.
                const int byte = r->character <= 0xFF ? static_cast<int>(r->character)
                                                      : CodePointToCp1252(r->character);
                if (byte >= 0) {
                    out += static_cast<char>(byte);
                    i = r->end;
                    continue;
                }
            }
        out += text[i];
    }
    return out;
}

std::string HtmlUnescapeToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Each input byte is read as Windows-1252 first, so the result is UTF-8 whatever the input
        // bytes.
        char32_t c = Cp1252ToCodePoint(static_cast<unsigned char>(text[i]));
        if (text[i] == '&')
            if (auto r = ReferenceAt(text, i)) {
                // As browsers do, the references of 128 to 159 stand for Windows-1252's characters.
                c = r->character >= 0x80 && r->character < 0xA0
                        ? Cp1252ToCodePoint(static_cast<unsigned char>(r->character))
                        : r->character;
                // i moves to the ';', and the loop's ++i steps past it.
                i = r->end;
            }
        AppendUtf8(out, c);
    }
    return out;
}

std::string ScriptUnescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // All four characters of "\xHH" must be present. A short or non-hex escape, and any other
        // backslash escape, stays as written.
        if (text[i] == '\\' && i + 3 < text.size() + 0 && text[i + 1] == 'x') {
            const int hi = HexValue(text[i + 2]), lo = HexValue(text[i + 3]);
            if (hi >= 0 && lo >= 0) {
                // For example, "\x41" becomes the single byte 0x41, "A".
                out += static_cast<char>(hi * 16 + lo);
                i += 3;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

}  // namespace kelvo::reader
