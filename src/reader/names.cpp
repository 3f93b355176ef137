// Reading lines of pages, and the names and texts that come from them.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/interaction.h"
#include "reader/reader_p.h"
#include "shared/app_path.h"
#include "shared/picture_url.h"
#include "shared/vbfile.h"
#include "shared/vbstring.h"

namespace kelvo::reader {

// ---- PageFile ---------------------------------------------------------------------------------

PageFile::PageFile(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) file_ = std::fopen(path.c_str(), "rb");
}

PageFile::~PageFile() {
    if (file_) std::fclose(file_);
}

bool PageFile::Next(std::string& line) {
    line.clear();
    if (!file_) return false;
    int c = getc_unlocked(file_);
    if (c == EOF) return false;
    while (c != EOF) {
        if (c == '\r') {
            const int n = getc_unlocked(file_);
            if (n != '\n' && n != EOF) std::ungetc(n, file_);
            break;
        }
        if (line.size() < MaxLineBytes) line.push_back(static_cast<char>(c));
        c = getc_unlocked(file_);
    }
    return true;
}

void PageFile::Rewind() {
    if (file_) std::rewind(file_);
}

long long PageFile::Tell() const { return file_ ? std::ftell(file_) : 0; }

void PageFile::Seek(long long offset) {
    if (file_) std::fseek(file_, static_cast<long>(offset), SEEK_SET);
}

// ---- line tests -------------------------------------------------------------------------------

bool BeginsWith(std::string_view line, std::string_view lowerPrefix) {
    return StartsWithNoCase(line, lowerPrefix);
}

bool Contains(std::string_view line, std::string_view lowerText) {
    return InStr(LCase(line), lowerText) != 0;
}

bool Blank(std::string_view line) { return Trim(line).empty(); }

// ---- names ----------------------------------------------------------------------------------

std::optional<std::string> LeafFromPage(std::string_view encodedLeaf) {
    const std::string name = UrlDecodePath(encodedLeaf);
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) return std::nullopt;
    return name;
}

std::string ReferenceLeaf(std::string_view reference, bool backslashToo) {
    std::string_view r = reference;
    if (StartsWithNoCase(r, "file://"))
        r.remove_prefix(7);
    else if (StartsWithNoCase(r, "cid:"))
        r.remove_prefix(4);
    std::size_t cut = r.find_last_of(backslashToo ? "/\\" : "/");
    return std::string(cut == std::string_view::npos ? r : r.substr(cut + 1));
}

namespace {

// The value from `start` (1-based) up to the next "'" replaced by `with`.
std::string ReplaceQuoted(const std::string& line, long long start, const std::string& with) {
    const auto close = InStr(start, line, "'");
    if (close == 0) return line;
    return Left(line, start - 1) + with + Mid(line, close);
}

std::string Redirected(const std::string& reference, bool backslashToo) {
    const std::string leaf = ReferenceLeaf(reference, backslashToo);
    return leaf.empty() ? "" : "download\\" + leaf;
}

}  // namespace

std::string RedirectLine(const std::string& line) {
    if (BeginsWith(line, "<body bgcolor='")) {
        const auto p = InStr(LCase(line), "background='");
        if (p == 0) return line;
        const long long start = p + 12;
        const auto close = InStr(start, line, "'");
        if (close <= start) return line;  // no value, or an empty one
        return ReplaceQuoted(line, start, Redirected(Mid(line, start, close - start), false));
    }
    if (BeginsWith(line, "<div id='picture")) {
        const auto p = InStr(line, "(");
        const auto q = p ? InStr(p, line, ")") : 0;
        if (q == 0) return line;
        return Left(line, p) + Redirected(Mid(line, p + 1, q - p - 1), true) + Mid(line, q);
    }
    if (BeginsWith(line, "<a href='")) {
        const auto p = InStr(LCase(line), "src='");
        if (p == 0) return line;
        const long long start = p + 5;
        const auto close = InStr(start, line, "'");
        if (close == 0) return line;
        return ReplaceQuoted(line, start, Redirected(Mid(line, start, close - start), false));
    }
    return line;
}

namespace {
std::vector<std::string>& Skipped() {
    static std::vector<std::string> names;
    return names;
}
}  // namespace

std::optional<std::string> DownloadedFile(std::string_view encodedLeaf) {
    const auto decoded = LeafFromPage(encodedLeaf);
    if (!decoded) return std::nullopt;
    const std::string folder = AppPath("download") + "/";
    if (FileExists(folder + *decoded)) return folder + *decoded;
    // A name written before its blanks were escaped, or a file that really holds "%20".
    const std::string raw(encodedLeaf);
    if (raw != *decoded && LeafFromPage(Replace(raw, "%", "%25")) && FileExists(folder + raw))
        return folder + raw;
    return folder + *decoded;
}

void NoteSkippedName(std::string_view name) {
    auto& names = Skipped();
    if (names.size() < 20) names.emplace_back(name.substr(0, 200));
}

void SaySkippedNames() {
    auto& names = Skipped();
    if (names.empty()) return;
    std::string list;
    for (const auto& n : names) list += "\r\n" + n;
    names.clear();
    platform::MsgBox("These picture names of the webpage are not plain file names and were skipped:" + list,
                     platform::vbOKOnly | platform::vbExclamation);
}

void EmptyDownloadFolder() { EmptyFolder(AppPath("download")); }

bool WriteFileWhole(const std::string& target, std::string_view bytes) {
    const std::string scratch = target + ".part";
    if (!WriteNewFile(scratch, bytes)) return false;
    std::error_code ec;
    std::filesystem::rename(scratch, target, ec);
    if (ec) std::filesystem::remove(scratch, ec);
    return !ec;
}

// ---- escaped texts --------------------------------------------------------------------------

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The byte of a numeric reference (Windows-1252 pages: codes above 255 stay as written).
std::optional<char> NumericReference(std::string_view body) {
    if (body.empty()) return std::nullopt;
    long value = 0;
    const bool hex = body[0] == 'x' || body[0] == 'X';
    std::string_view digits = hex ? body.substr(1) : body;
    if (digits.empty() || digits.size() > 6) return std::nullopt;
    for (char c : digits) {
        const int d = hex ? HexValue(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
        if (d < 0) return std::nullopt;
        value = value * (hex ? 16 : 10) + d;
    }
    if (value < 1 || value > 255) return std::nullopt;
    return static_cast<char>(value);
}

}  // namespace

std::string HtmlUnescape(std::string_view text) {
    static const struct {
        std::string_view name;
        char c;
    } named[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            const std::size_t semi = text.find(';', i + 1);
            if (semi != std::string_view::npos && semi - i <= 8) {
                const std::string_view body = text.substr(i + 1, semi - i - 1);
                std::optional<char> c;
                if (!body.empty() && body[0] == '#')
                    c = NumericReference(body.substr(1));
                else
                    for (const auto& n : named)
                        if (body == n.name) c = n.c;
                if (c) {
                    out += *c;
                    i = semi;
                    continue;
                }
            }
        }
        out += text[i];
    }
    return out;
}

std::string ScriptUnescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() + 0 && text[i + 1] == 'x') {
            const int hi = HexValue(text[i + 2]), lo = HexValue(text[i + 3]);
            if (hi >= 0 && lo >= 0) {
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
