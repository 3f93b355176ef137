// The picture references of the working page pointed into download, and the rebuild of the
// canvas from it: header, lists, elements, layer order, the one snapshot, caption and Save.

#include "canvas/canvas_b.h"
#include "forms/forms.h"
#include "reader/reader_p.h"
#include "shared/app_path.h"
#include "shared/state.h"
#include "shared/vbfile.h"
#include "shared/vbstring.h"
#include "snapshots/snapshots.h"

namespace kelvo::reader {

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

void Redirect_Picture_Paths_To_Download() {
    const std::string working = AppPath("_output.htm");
    const std::string before = AppPath("_output5.htm");
    FileCopy(working, before);
    PageFile f(before);
    std::string line, page;
    while (f.Next(line)) {
        page += RedirectLine(line);
        page += "\r\n";
    }
    WriteFileWhole(working, page);
    Rebuild_Page_From_Output_HTM();
}

void Rebuild_Page_From_Output_HTM() {
    State& s = S();
    Read_Page_Header();
    List_Pictures_From_HTM();
    List_Texts_From_HTM();
    List_Hotspots_From_HTM();
    Rebuild_Pictures_From_List();
    Rebuild_Texts_From_List();
    Rebuild_Hotspots_From_List();
    SaySkippedNames();
    canvas::Normalise_Layer_Order();
    s.PageLoadPending = 0;
    snapshots::Take_Snapshot();
    Form1& f = Forms().Form1();
    f.setCaption(s.LoadPagePath + " ");
    f.Save.setEnabled(true);
    f.CommandSave.setEnabled(true);
}

}  // namespace kelvo::reader
