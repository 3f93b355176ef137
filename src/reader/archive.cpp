// Archive unpacking, in-process: every picture part the HTML refers to is decoded from its
// base64 lines into App.Path/download, and the HTML part becomes the working page.

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#include "output/base64.h"
#include "reader/reader_p.h"
#include "shared/app_path.h"
#include "shared/file_ops.h"
#include "shared/state.h"
#include "shared/vbstring.h"

namespace kelvo::reader {

namespace {

const std::string_view Boundary = "------=_NextPart_message";
const std::string_view LocationLine = "Content-Location: file://";

struct ArchiveIndex {
    std::vector<std::string> references;         // part names in the order the HTML names them
    std::map<std::string, long long> locations;  // part name -> offset of the line after its header line
    std::map<std::string, long long> contentIds;
};

// The part name of a body or picture reference: the reference less "file://" or "cid:".
std::string PartName(const std::string& reference) {
    if (StartsWithNoCase(reference, "file://")) return reference.substr(7);
    if (StartsWithNoCase(reference, "cid:")) return reference.substr(4);
    return reference;
}

std::optional<std::string> BodyReference(std::string_view line) {
    const auto p = InStr(LCase(line), "background='");
    if (p == 0) return std::nullopt;
    const auto q = InStr(p + 12, line, "'");
    if (q == 0) return std::nullopt;
    return Mid(line, p + 12, q - p - 12);
}

ArchiveIndex IndexArchive(const std::string& path) {
    ArchiveIndex index;
    PageLines f(path);
    std::string_view line;
    while (f.NextView(line)) {
        // Every line sought begins with '<' or a 'c' of either case: the others, nearly all of
        // an archive, pass at a glance.
        if (line.empty() || (line[0] != '<' && line[0] != 'C' && line[0] != 'c')) continue;
        if (BeginsWith(line, "<body bgcolor='")) {
            if (auto b = BodyReference(line); b && !b->empty()) index.references.push_back(PartName(*b));
        } else if (BeginsWith(line, "<div id='picture")) {
            const auto p = InStr(line, "(");
            const auto q = p ? InStr(p, line, ")") : 0;
            if (q) index.references.push_back(PartName(Mid(line, p + 1, q - p - 1)));
        } else if (BeginsWith(line, "<a href='")) {
            index.references.push_back("transparent.gif");
        } else if (line.starts_with(LocationLine)) {
            index.locations.emplace(line.substr(LocationLine.size()), f.Tell());
        } else if (StartsWithNoCase(line, "content-id: <") && line.ends_with(">")) {
            index.contentIds.emplace(line.substr(13, line.size() - 14), f.Tell());
        }
    }
    return index;
}

// A line's text fed to a reader piece by piece, the blanks around it left out: a blank between
// its characters fails the text, as it does in a line fed whole.
class LineText {
public:
    explicit LineText(Base64Reader& reader) : reader_(reader) {}
    bool Feed(std::string_view piece) {
        if (piece.empty()) return true;
        const std::size_t first = piece.find_first_not_of(' ');
        if (first == std::string_view::npos) {
            blanksHeld_ = begun_;
            return true;
        }
        if (begun_ && (blanksHeld_ || first > 0)) return false;
        if (!begun_) piece.remove_prefix(first);
        begun_ = true;
        const std::size_t last = piece.find_last_not_of(' ');
        blanksHeld_ = last + 1 < piece.size();
        return reader_.Feed(piece.substr(0, last + 1));
    }

private:
    Base64Reader& reader_;
    bool begun_ = false;       // a character other than a blank came
    bool blanksHeld_ = false;  // blanks after the last such character
};

// The base64 text of the part whose lines start at `offset`, fed to `reader`: the lines up to
// the next boundary line, header lines (holding ':', which base64 never does) left out. A line of
// any length is read in pieces, never held whole; its first piece, the whole line unless it is
// longer than what is read at a time, tells a boundary or a header line. False when the text is
// no strict base64 or the reader's sink refused its bytes.
bool ReadPart(PageFile& f, long long offset, Base64Reader& reader) {
    f.Seek(offset);
    std::string_view piece;
    bool ends = true;
    for (;;) {
        // The writer's lines (all of the alphabet, CR LF ended) need none of the tests below.
        const std::string_view ahead = f.Ahead();
        constexpr std::size_t Width = output::Base64LineLength;
        std::size_t used = 0;
        while (ahead.size() - used >= Width + 2 && ahead[used + Width] == '\r' &&
               ahead[used + Width + 1] == '\n' && reader.FeedPlain(ahead.substr(used, Width)))
            used += Width + 2;
        f.Skip(used);
        if (!f.NextPiece(piece, ends) || piece.starts_with(Boundary)) break;
        const bool header = piece.find(':') != std::string_view::npos;
        LineText text(reader);
        for (;;) {
            if (!header && !text.Feed(piece)) return false;
            if (ends || !f.NextPiece(piece, ends)) break;
        }
    }
    return reader.End();
}

// Each base64 character's value at its place in a quartet's 24 bits; Invalid for every other
// byte, so that one OR of a quartet's four shows whether all were of the alphabet.
constexpr std::uint32_t Invalid = 0x80000000u;
using SextetTable = std::array<std::uint32_t, 256>;
constexpr SextetTable Sextets(int shift) {
    SextetTable t{};
    t.fill(Invalid);
    const std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < alphabet.size(); ++i)
        t[static_cast<unsigned char>(alphabet[i])] = static_cast<std::uint32_t>(i) << shift;
    return t;
}
constexpr SextetTable First = Sextets(18), Second = Sextets(12), Third = Sextets(6), Fourth = Sextets(0);

std::uint32_t QuartetBits(const unsigned char* q) {
    return First[q[0]] | Second[q[1]] | Third[q[2]] | Fourth[q[3]];
}

// The three bytes of a quartet's bits, and a fourth after them that the next quartet
// overwrites: one store rather than three.
void PutQuartet(char* o, std::uint32_t n) {
    if constexpr (std::endian::native == std::endian::little) {
        const std::uint32_t bytes = __builtin_bswap32(n) >> 8;
        std::memcpy(o, &bytes, 4);
    } else {
        o[0] = static_cast<char>(n >> 16);
        o[1] = static_cast<char>(n >> 8);
        o[2] = static_cast<char>(n);
    }
}

}  // namespace

namespace {
// Bytes handed to the sink at a time, and characters decoded at a time (a multiple of four whose
// bytes fill at most a block).
constexpr std::size_t BlockBytes = std::size_t(1) << 20;
constexpr std::size_t ChunkChars = std::size_t(1) << 16;
static_assert(ChunkChars % 4 == 0 && ChunkChars / 4 * 3 < BlockBytes);
}  // namespace

void Base64Reader::Start(Sink sink) {
    sink_ = std::move(sink);
    // One byte more for PutQuartet's fourth.
    block_.resize(BlockBytes + 1);
    size_ = 0;
    held_ = 0;
    padded_ = false;
    refused_ = false;
}

bool Base64Reader::Flush() {
    if (size_ > 0 && !refused_) refused_ = !sink_(std::string_view(block_.data(), size_));
    size_ = 0;
    return !refused_;
}

char* Base64Reader::Room(std::size_t more) {
    if (size_ + more > BlockBytes && !Flush()) return nullptr;
    return refused_ ? nullptr : block_.data() + size_;
}

bool Base64Reader::Quartet(const unsigned char* q) {
    if (padded_) return false;  // a quartet after the last
    std::uint32_t n = QuartetBits(q);
    std::size_t count = 3;
    if (n & Invalid) {
        // Only the last quartet may end in '=' or "==".
        const std::uint32_t front = First[q[0]] | Second[q[1]];
        if (q[3] != '=' || (front & Invalid)) return false;
        if (q[2] == '=') {
            n = front;
            count = 1;
        } else if (!(Third[q[2]] & Invalid)) {
            n = front | Third[q[2]];
            count = 2;
        } else {
            return false;
        }
        padded_ = true;
    }
    char* o = Room(3);
    if (!o) return false;
    PutQuartet(o, n);
    size_ += count;
    return true;
}

bool Base64Reader::PlainQuartets(const unsigned char* in, std::size_t n) {
    if (padded_) return n == 0;
    char* o = Room(n / 4 * 3);
    if (!o) return false;
    std::uint32_t seen = 0;
    for (std::size_t i = 0; i < n; i += 4, o += 3) {
        const std::uint32_t bits = QuartetBits(in + i);
        seen |= bits;
        PutQuartet(o, bits);
    }
    if (seen & Invalid) return false;
    size_ += n / 4 * 3;
    return true;
}

bool Base64Reader::Quartets(const unsigned char* in, std::size_t n) {
    // Quartets of the alphabet at full speed; the rare chunk with anything else again, one by one.
    for (std::size_t at = 0; at < n; at += ChunkChars) {
        const std::size_t chunk = std::min(ChunkChars, n - at);
        if (PlainQuartets(in + at, chunk)) continue;
        for (std::size_t i = 0; i < chunk; i += 4)
            if (!Quartet(in + at + i)) return false;
    }
    return true;
}

bool Base64Reader::FeedPlain(std::string_view piece) {
    return held_ == 0 && piece.size() % 4 == 0 && piece.size() <= ChunkChars &&
           PlainQuartets(reinterpret_cast<const unsigned char*>(piece.data()), piece.size());
}

bool Base64Reader::Feed(std::string_view piece) {
    const auto* in = reinterpret_cast<const unsigned char*>(piece.data());
    std::size_t n = piece.size();
    // The quartet begun in an earlier piece first.
    while (held_ > 0 && n > 0) {
        quartet_[held_++] = *in++;
        --n;
        if (held_ == 4) {
            held_ = 0;
            if (!Quartet(quartet_)) return false;
        }
    }
    const std::size_t whole = n / 4 * 4;
    if (!Quartets(in, whole)) return false;
    if (n > whole && padded_) return false;  // characters after the last quartet
    for (std::size_t i = whole; i < n; ++i) quartet_[held_++] = in[i];
    return true;
}

bool Base64Reader::End() { return held_ == 0 && Flush(); }

std::optional<std::string> DecodeBase64(std::string_view text) {
    std::string bytes;
    Base64Reader reader;
    reader.Start([&bytes](std::string_view b) {
        bytes += b;
        return true;
    });
    if (!reader.Feed(text) || !reader.End()) return std::nullopt;
    return bytes;
}

void Extract_MHT_Pictures() {
    MkDirAll(AppPath("download"));
    EmptyDownloadFolder();
    const ArchiveIndex index = IndexArchive(Page_Read());
    PageFile f(Page_Read());
    Base64Reader reader;
    std::set<std::string> done;
    for (const auto& name : index.references) {
        const auto source = DecodedLeaf(name);
        const auto given = DownloadTarget(name);
        if (!source || !given) {
            NoteSkippedName(name);
            continue;
        }
        // Each picture once, however many references and spellings name it.
        if (!done.insert(*source).second) continue;
        const std::string& target = *given;
        std::optional<long long> offset;
        if (auto it = index.locations.find(name); it != index.locations.end())
            offset = it->second;
        else if (auto id = index.contentIds.find(name); id != index.contentIds.end())
            offset = id->second;
        if (!offset) continue;
        // Written as it is decoded, into a file beside the target that becomes it once the part
        // is read whole: a part that fails leaves no file.
        errno = 0;  // a target that is no file fails without a call that sets it
        DownloadWrite out(target);
        if (!out.ok()) {
            NoteNotWritten();
            continue;
        }
        reader.Start([&out](std::string_view bytes) { return out.Write(bytes); });
        const bool read = ReadPart(f, *offset, reader);
        if (!out.ok() || (read && !out.Commit())) NoteNotWritten();
    }
}

void Extract_HTML_From_MHT() {
    PageLines f(Page_Read());
    std::string line, html;
    bool inside = false, content = false;
    while (f.NextAny(line, content)) {
        if (!inside) {
            if (!BeginsWith(LTrim(line), "<html>")) continue;
            inside = true;
        }
        html += line;
        html += "\r\n";
        // The end is the first "</html>" outside the texts' content.
        if (!content && BeginsWith(line, "</html>")) break;
    }
    if (!WriteFileWhole(AppPath("_output.htm"), html)) NoteNotWritten();
}

}  // namespace kelvo::reader
