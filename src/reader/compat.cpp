// The compatibility check of a page and of an archive: the layouts the page formats write.

#include "platform/core/interaction.h"
#include "reader/reader_p.h"
#include "shared/vbstring.h"

namespace kelvo::reader {

const char* const NotCompatibleMessage =
    "The webpage you are trying to read appears not to have been created by the zentrow "
    "Corvantis and is not compatible. Try another file.";

namespace {

constexpr int MaxBlankRun = 1000;

// The first line that is not blank among the next 1000; false at the end of the file or
// after 1000 blank lines.
bool NextNonBlank(PageLines& f, std::string& line) {
    for (int i = 0; i < MaxBlankRun; ++i) {
        if (!f.Next(line)) return false;
        if (!Blank(line)) return true;
    }
    return false;
}

bool ReadUntilBeginning(PageLines& f, std::string& line, std::string_view prefix) {
    while (f.Next(line))
        if (BeginsWith(line, prefix)) return true;
    return false;
}

bool HotspotBlockOk(PageLines& f) {
    std::string line;
    if (!NextNonBlank(f, line)) return false;
    if (!BeginsWith(line, "<a href=") || !Contains(line, "<img name='transparent'")) return false;
    if (!NextNonBlank(f, line) || !BeginsWith(line, "</div>")) return false;
    return NextNonBlank(f, line) && BeginsWith(line, "</a>");
}

// A text block's content (its HTML up to its "</div>", its RTF comment) is passed over by the
// reading itself; a page that ends inside it ends the check.
bool BlockOk(PageLines& f, const std::string& div) {
    for (const char* keyword : {"left:", "top:", "width:", "height:"})
        if (!Contains(div, keyword)) return false;
    if (BeginsWith(div, "<div id='picture") || BeginsWith(div, "<div id='text")) return true;
    if (BeginsWith(div, "<div id='hotspot")) return HotspotBlockOk(f);
    return false;
}

}  // namespace

FileKind KindOf(const std::string& loadPath) {
    if (EndsWithNoCase(loadPath, ".mht")) return FileKind::Archive;
    if (EndsWithNoCase(loadPath, ".htm") || EndsWithNoCase(loadPath, ".html")) return FileKind::Page;
    return FileKind::Other;
}

bool Page_Check(const std::string& path) {
    PageLines f(path);
    std::string line;
    if (!ReadUntilBeginning(f, line, "<body bgcolor='") || !Contains(line, "background='")) return false;
    bool block = ReadUntilBeginning(f, line, "<div");
    if (!block) f.Rewind();
    for (;;) {
        if (block && !BlockOk(f, line)) return false;
        if (!f.Next(line)) return false;
        if (BeginsWith(line, "</body>")) break;
        block = BeginsWith(line, "<div");
    }
    return ReadUntilBeginning(f, line, "</html>");
}

bool Archive_Check(const std::string& path) {
    struct Wanted {
        std::string_view text;
        bool trimmed;
    };
    static const Wanted lines[] = {
        {"<!--Made using zentrow Corvantis-->", true},
        {"    boundary=\"----=_NextPart_message\";", false},
        {"    type=\"text/html\"", false},
        {"------=_NextPart_message", true},
        {"Content-Type: text/html;", true},
        {"Content-Transfer-Encoding:  7bit", true},
        {"<html>", true},
        {"<!--Made using zentrow Corvantis-->", true},
        {"------=_NextPart_message--", true},
    };
    PageFile f(path);
    std::string_view line;
    for (const auto& w : lines) {
        bool found = false;
        while (!found && f.NextView(line)) found = (w.trimmed ? TrimView(line) : line) == w.text;
        if (!found) return false;
    }
    return true;
}

void Show_Not_Compatible() { platform::MsgBox(NotCompatibleMessage, platform::vbOKOnly); }

}  // namespace kelvo::reader
