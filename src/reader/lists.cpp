// The three element lists written from the redirected working page, one per element kind.

#include "reader/reader_p.h"
#include "shared/app_path.h"
#include "shared/file_ops.h"
#include "shared/record_file.h"
#include "shared/vbstring.h"

namespace kelvo::reader {

namespace {

// Geometry texts of a div line: the text between each keyword and the first "px;" after it.
std::string Geometry(const std::string& line, std::string_view keyword) {
    const std::string lower = LCase(line);
    const auto p = InStr(lower, keyword);
    if (p == 0) return "";
    const long long start = p + static_cast<long long>(keyword.size());
    const auto q = InStr(start, lower, "px;");
    if (q == 0) return "";
    return Mid(line, start, q - start);
}

const std::string_view Keywords[] = {"left:", "top:", "width:", "height:"};

// Opens the working page past its body line; false when it has none.
bool PastBody(PageLines& f) {
    std::string line;
    while (f.Next(line))
        if (BeginsWith(line, "<body bgcolor='")) return true;
    return false;
}

void Save(const std::string& name, const VbWriter& out) { out.SaveTo(AppPath(name)); }

std::string Quoted(const std::string& text) { return WriteRecord({RecordItem(text)}); }
std::string Number(long long n) { return WriteRecord({RecordItem(n)}); }

}  // namespace

int List_Pictures_From_HTM() {
    VbWriter out;
    PageLines f(AppPath("_output.htm"));
    std::string line;
    int count = 0;
    if (PastBody(f))
        while (f.Next(line)) {
            if (!BeginsWith(line, "<div id='picture")) continue;
            ++count;
            const auto p = InStr(LCase(line), "download\\");
            const long long start = p + 9;
            const auto q = p ? InStr(start, line, ")") : 0;
            out.Print(q ? Mid(line, start, q - start) : "");
            for (auto k : Keywords) out.Print(Geometry(line, k));
        }
    Save("display_picture_list.txt", out);
    return count;
}

int List_Texts_From_HTM() {
    VbWriter out;
    PageLines f(AppPath("_output.htm"));
    std::string line;
    long long counter = 0;
    if (PastBody(f))
        while (f.Next(line)) {
            if (!BeginsWith(line, "<div id='text")) continue;
            out.Print(std::to_string(++counter));
            for (auto k : Keywords) out.Print(Geometry(line, k));
            out.Print("");
            // The RTF lines: those of the comment after the block's HTML, up to its end marker.
            // Its empty lines are left out, as RTF reads no line end (an empty line in the list
            // ends the text). A block cut short by the end of the page ends there.
            bool content = false, inComment = false;
            while (!inComment && f.NextAny(line, content)) inComment = line == "<!--";
            while (inComment && f.NextAny(line, content) && !line.starts_with("// -->"))
                if (!line.empty()) out.Print(line);
            out.Print("");
        }
    Save("display_text_list.txt", out);
    return static_cast<int>(counter);
}

namespace {

struct Anchor {
    std::string kind, link;
    int flags[7] = {};
    std::string place[4];
};

// A popup anchor read by the positions of its quotes and commas; nullopt when one is missing.
std::optional<Anchor> PopupAnchor(const std::string& line) {
    Anchor a;
    a.kind = "4";
    const auto linkEnd = InStr(39, line, "'");
    if (linkEnd == 0) return std::nullopt;
    a.link = Mid(line, 39, linkEnd - 39);
    const auto numberEnd = InStr(linkEnd + 3, line, "'");
    if (numberEnd == 0) return std::nullopt;
    long long flag = numberEnd + 3;
    for (int i = 0; i < 7; ++i) {
        if (i > 0) {
            const auto close = InStr(flag, line, "'");
            if (close == 0) return std::nullopt;
            flag = close + 3;
        }
        a.flags[i] = LCase(Mid(line, flag, 3)) == "yes" ? 1 : 0;
    }
    long long comma = InStr(flag, line, ",");
    for (int i = 0; i < 4; ++i) {
        if (comma == 0) return std::nullopt;
        const auto next = i < 3 ? InStr(comma + 1, line, ",") : InStr(comma + 1, line, ")");
        if (next == 0) return std::nullopt;
        a.place[i] = Mid(line, comma + 1, next - comma - 1);
        comma = next;
    }
    return a;
}

// The kind and link of an anchor line; nullopt when it matches no kind.
std::optional<Anchor> ReadAnchor(const std::string& line) {
    const bool A = BeginsWith(line, "<a href='");
    const bool M = BeginsWith(line, "<a href='mailto:");
    const bool P = BeginsWith(line, "<a href='#' onclick=javascript:popup(");
    const bool T = InStr(line, "target=") != 0;
    if (P) return PopupAnchor(line);
    if (!A) return std::nullopt;
    const long long start = M ? 17 : 10;
    const auto close = InStr(start, line, "'");
    if (close == 0) return std::nullopt;
    Anchor a;
    a.kind = M ? "3" : (T ? "2" : "1");
    a.link = Mid(line, start, close - start);
    return a;
}

}  // namespace

int List_Hotspots_From_HTM() {
    std::string out;
    PageLines f(AppPath("_output.htm"));
    std::string line, anchorLine;
    long long counter = 0;
    int listed = 0;
    if (PastBody(f))
        while (f.Next(line)) {
            if (!BeginsWith(line, "<div id='hotspot")) continue;
            ++counter;
            if (!f.Next(anchorLine)) break;
            // A block whose anchor matches no kind is left out whole, so that every record in
            // the list keeps its twenty items and the later hotspots stay in step.
            const auto a = ReadAnchor(anchorLine);
            if (!a) continue;
            std::string record = Number(counter);
            for (auto k : Keywords) record += Quoted(Geometry(line, k));
            record += Quoted(a->kind) + Quoted(a->link);
            for (int flag : a->flags) record += Number(flag);
            for (const auto& p : a->place) record += Quoted(p);
            out += record + "\r\n\r\n";
            ++listed;
        }
    WriteWholeFile(AppPath("display_hotspot_list.txt"), out);
    return listed;
}

}  // namespace kelvo::reader
