// Archive unpacking, in-process: every picture part the HTML refers to is decoded from its
// base64 lines into App.Path/download, and the HTML part becomes the working page.

#include <array>
#include <filesystem>
#include <map>
#include <set>

#include "reader/reader_p.h"
#include "shared/app_path.h"
#include "shared/state.h"
#include "shared/vbfile.h"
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

std::optional<std::string> BodyReference(const std::string& line) {
    const auto p = InStr(LCase(line), "background='");
    if (p == 0) return std::nullopt;
    const auto q = InStr(p + 12, line, "'");
    if (q == 0) return std::nullopt;
    return Mid(line, p + 12, q - p - 12);
}

ArchiveIndex IndexArchive(const std::string& path) {
    ArchiveIndex index;
    PageLines f(path);
    std::string line;
    while (f.Next(line)) {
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

// The base64 text of the part whose lines start at `offset`: the lines that are not blank up
// to the next boundary line, header lines (holding ':', which base64 never does) left out.
std::string PartText(PageFile& f, long long offset) {
    f.Seek(offset);
    std::string text, line;
    while (f.Next(line)) {
        if (line.compare(0, Boundary.size(), Boundary) == 0) break;
        if (line.find(':') != std::string::npos) continue;
        text += Trim(line);  // a blank line adds nothing
    }
    return text;
}

// The value of each base64 character; -1 for every other byte.
constexpr std::array<signed char, 256> Sextets = [] {
    std::array<signed char, 256> t{};
    t.fill(-1);
    const std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < alphabet.size(); ++i)
        t[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
    return t;
}();

int Sextet(unsigned char c) { return Sextets[c]; }

}  // namespace

std::optional<std::string> DecodeBase64(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out(text.size() / 4 * 3, '\0');
    char* o = out.data();
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    // Every quartet but the last holds four characters of the alphabet ('=' only pads the last).
    const std::size_t body = text.empty() ? 0 : text.size() - 4;
    for (std::size_t i = 0; i < body; i += 4, o += 3) {
        const int a = Sextet(in[i]), b = Sextet(in[i + 1]), c = Sextet(in[i + 2]), d = Sextet(in[i + 3]);
        if ((a | b | c | d) < 0) return std::nullopt;
        const unsigned n = (unsigned(a) << 18) | (unsigned(b) << 12) | (unsigned(c) << 6) | unsigned(d);
        o[0] = static_cast<char>(n >> 16);
        o[1] = static_cast<char>(n >> 8);
        o[2] = static_cast<char>(n);
    }
    if (text.empty()) return out;
    int v[4];
    int pad = 0;
    for (int k = 0; k < 4; ++k) {
        const unsigned char c = in[body + std::size_t(k)];
        if (c == '=' && k >= 2) {
            v[k] = 0;
            ++pad;
            continue;
        }
        if (pad) return std::nullopt;  // a character after '='
        v[k] = Sextet(c);
        if (v[k] < 0) return std::nullopt;
    }
    const unsigned n =
        (unsigned(v[0]) << 18) | (unsigned(v[1]) << 12) | (unsigned(v[2]) << 6) | unsigned(v[3]);
    o[0] = static_cast<char>(n >> 16);
    o[1] = static_cast<char>(n >> 8);
    o[2] = static_cast<char>(n);
    out.resize(out.size() - std::size_t(pad));
    return out;
}

void Extract_MHT_Pictures() {
    MkDirAll(AppPath("download"));
    EmptyDownloadFolder();
    const ArchiveIndex index = IndexArchive(S().LoadPagePath);
    PageFile f(S().LoadPagePath);
    std::set<std::string> done;
    for (const auto& name : index.references) {
        if (!done.insert(name).second) continue;
        const auto leaf = LeafFromPage(name);
        if (!leaf) {
            NoteSkippedName(name);
            continue;
        }
        const std::string target = AppPath("download") + "/" + *leaf;
        std::error_code ec;
        std::filesystem::remove(target, ec);
        std::optional<long long> offset;
        if (auto it = index.locations.find(name); it != index.locations.end())
            offset = it->second;
        else if (auto id = index.contentIds.find(name); id != index.contentIds.end())
            offset = id->second;
        if (!offset) continue;
        if (auto bytes = DecodeBase64(PartText(f, *offset))) WriteFileWhole(target, *bytes);
    }
}

void Extract_HTML_From_MHT() {
    PageLines f(S().LoadPagePath);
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
    WriteFileWhole(AppPath("_output.htm"), html);
}

}  // namespace kelvo::reader
