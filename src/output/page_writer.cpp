#include "output/page_writer.h"

#include <cmath>
#include <map>
#include <string_view>
#include <vector>

#include "output/escape.h"
#include "shared/app_path.h"
#include "shared/elements.h"
#include "shared/file_ops.h"
#include "shared/folder_list.h"
#include "shared/line_reader.h"
#include "shared/picture_url.h"
#include "shared/record_file.h"
#include "shared/state.h"
#include "shared/vbstring.h"

namespace kelvo::output {
namespace {

constexpr std::size_t MaxCopiedLines = 100000;

class Page {
public:
    void Line(std::string_view text, LineRole role = LineRole::Other, std::string file = {}) {
        page_.lines.push_back({std::string(text), role, std::move(file)});
    }
    WorkingPage& page() { return page_; }

private:
    WorkingPage page_;
};

// Lines of a file; none when it cannot be read. `nonEmpty` tells whether it held any byte.
std::vector<std::string> FileLines(const std::string& path, bool* nonEmpty = nullptr) {
    auto bytes = ReadWholeFile(path);
    if (nonEmpty) *nonEmpty = bytes && !bytes->empty();
    if (!bytes) return {};
    return SplitLines(*bytes);
}

// The number of an element record as the page prints it; nullopt when it is no number.
std::optional<long long> IndexOf(const RecordValue& v) {
    if (v.type != RecordValue::Type::Number) return std::nullopt;
    if (!std::isfinite(v.number) || std::fabs(v.number) > 1e15) return std::nullopt;
    return static_cast<long long>(RoundHalfEven(v.number));
}

double NumberOf(const RecordValue& v) {
    if (v.type == RecordValue::Type::Number || v.type == RecordValue::Type::Boolean) return v.number;
    return Val(v.text);
}

// One Snapshot_Element_Record: index, Left, Top, Width, Height.
struct ElementRecord {
    long long index = 0;
    double left = 0, top = 0, width = 0, height = 0;
};

// Every complete record of an element list; a damaged item drops its record, a record cut
// short by the end of the file is left out.
std::vector<ElementRecord> ReadElementList(const std::string& path) {
    std::vector<ElementRecord> out;
    auto reader = RecordReader::Open(path);
    if (!reader) return out;
    while (!reader->AtEnd()) {
        RecordValue items[5];
        bool complete = true;
        for (auto& item : items) {
            if (!reader->ReadVariant(item)) {
                complete = false;
                break;
            }
        }
        if (!complete) break;
        auto index = IndexOf(items[0]);
        if (!index) continue;
        out.push_back(
            {*index, NumberOf(items[1]), NumberOf(items[2]), NumberOf(items[3]), NumberOf(items[4])});
    }
    return out;
}

std::string GeometryStyle(const ElementRecord& r) {
    return "left:" + PixelText(r.left) + "px;top:" + PixelText(r.top) + "px;width:" + PixelText(r.width) +
           "px;height:" + PixelText(r.height) + "px;";
}

std::string ScrollText() {
    auto reader = RecordReader::Open(AppPath("header", "scrollbar.txt"));
    if (!reader) return "no";
    RecordValue v;
    if (!reader->ReadVariant(v)) return "no";
    if (v.type == RecordValue::Type::Empty) return "no";
    const double n = NumberOf(v);
    if (n == 0) return "no";
    if (n == 1) return "yes";
    return "";
}

// Empties App.Path/wallpaper and copies the snapshot's wallpaper into it; returns the name
// of the working wallpaper, "" for none.
std::string RefreshWallpaper(const std::string& snapshot) {
    const std::string working = AppPath("wallpaper");
    EmptyFolder(working);
    const std::string from = JoinPath(snapshot, "wallpaper");
    auto names = ListFiles(from, PicturePattern);
    if (!names.empty()) FileCopy(JoinPath(from, names.front()), JoinPath(working, names.front()));
    names = ListFiles(working, PicturePattern);
    return names.empty() ? std::string() : names.front();
}

void WriteHead(Page& page) {
    struct {
        Page& page;
        void Line(std::string_view text) { page.Line(text, LineRole::Head); }
    } head{page};
    head.Line("<html>");
    head.Line(MarkerComment);
    head.Line("<head>");
    // The header texts are UTF-8 and go out in ASCII, which every reader of the page or the
    // archive takes the same whatever character set it assumes.
    const auto title = FileLines(AppPath("header", "title.txt"));
    head.Line("<title>" + HtmlEscapeAscii(title.empty() ? "" : title.front()) + "</title>");
    head.Line("<meta http-equiv='Content-Type' content='text/html; charset=iso-8859-1'>");
    head.Line("<meta name='description' content='");
    for (const auto& line : FileLines(AppPath("header", "description.txt"))) head.Line(HtmlEscapeAscii(line));
    head.Line("'>");
    head.Line("<meta name='keywords' content='");
    for (const auto& line : FileLines(AppPath("header", "keywords.txt"))) head.Line(HtmlEscapeAscii(line));
    head.Line("'>");
    head.Line("<meta name='distribution' content='global'>");
    head.Line("<script language='JavaScript'>");
    head.Line("<!--");
    head.Line("function MM_reloadPage(init) {  //reloads the window if Nav4 resized");
    head.Line(
        "  if (init==true) with (navigator) {if ((appName==\"Netscape\")&&"
        "(parseInt(appVersion)==4)) {");
    head.Line(
        "    document.MM_pgW=innerWidth; document.MM_pgH=innerHeight; "
        "onresize=MM_reloadPage; }}");
    head.Line(
        "  else if (innerWidth!=document.MM_pgW || innerHeight!=document.MM_pgH) "
        "location.reload();");
    head.Line("}");
    head.Line("MM_reloadPage(true);");
    head.Line("// -->");
    head.Line("</script>");
    head.Line("<script language='javascript'>");
    head.Line("<!--");
    head.Line(
        "    function popup(url, hotspot_number, check_toolbar, check_location, "
        "check_directories, check_status, check_menubar, check_srollbars, "
        "check_resizable, popup_left, popup_top, popup_width, popup_height){");
    head.Line(
        "        window.open(url, 'popup_' + hotspot_number, 'toolbar=' + check_toolbar + "
        "', location=' + check_location + ', directories=' + check_directories + "
        "', status=' + check_status + ', menubar=' + check_menubar + ', scrollbars=' + "
        "check_srollbars + ', resizable=' + check_resizable + ', left=' + popup_left + "
        "', top=' + popup_top + ', width=' + popup_width + ', height=' + popup_height);");
    head.Line("    }");
    head.Line("// -->");
    head.Line("</script>");
    head.Line("</head>");
}

// Each index's picture file: the first name in list order whose text before its first "_" is
// the index (PictureNameHasIndex), found once for the whole list.
std::map<std::string, const std::string*, std::less<>> FirstNameByIndex(
    const std::vector<std::string>& names) {
    std::map<std::string, const std::string*, std::less<>> first;
    for (const auto& name : names) {
        const auto underscore = name.find('_');
        if (underscore != std::string::npos) first.emplace(name.substr(0, underscore), &name);
    }
    return first;
}

void WritePictures(Page& page, const std::string& snapshot) {
    const std::string folder = JoinPath(snapshot, "pictures");
    const auto names = ListFiles(folder, PicturePattern);
    const auto byIndex = FirstNameByIndex(names);
    for (const auto& r : ReadElementList(JoinPath(snapshot, "pictures.txt"))) {
        if (r.index < FirstElementIndex || r.index > MaxElementIndex) continue;
        const auto found = byIndex.find(std::to_string(r.index));
        if (found == byIndex.end()) continue;
        const std::string path = JoinPath(folder, *found->second);
        page.Line("<div id='picture" + std::to_string(r.index) + "a' style='background-image:url(" +
                      PageFileUrl(path) + ");position:absolute;z-index:1;visibility:visible; " +
                      GeometryStyle(r) + "font-size:1px;'></div>",
                  LineRole::Picture, path);
        page.Line("");
        page.Line("");
    }
}

// A text's page (RTFs/<n>.htm): seven head lines, the text's HTML, "</BODY>", "</HTML>".
constexpr std::size_t TextPageHeadLines = 7;

// Where the text's HTML ends: at the page's own "</BODY>", its last line beginning so (a line
// of the text itself may begin with "</body>"); the end of the file when there is none.
std::size_t TextHtmlEnd(const std::vector<std::string>& html) {
    for (std::size_t i = html.size(); i > TextPageHeadLines; --i)
        if (LCase(Left(html[i - 1], 7)) == "</body>") return i - 1;
    return html.size();
}

void WriteTexts(Page& page, const std::string& snapshot) {
    for (const auto& r : ReadElementList(JoinPath(snapshot, "texts.txt"))) {
        const std::string n = std::to_string(r.index);
        page.Line("<div id='text" + n + "a' style='position:absolute;z-index:2;visibility:visible; " +
                      GeometryStyle(r) + "'>",
                  LineRole::TextDiv);
        const auto html = FileLines(JoinPath(snapshot, TextHtmFileName(r.index)));
        const std::size_t end = TextHtmlEnd(html);
        for (std::size_t i = TextPageHeadLines; i < end && i - TextPageHeadLines < MaxCopiedLines; ++i)
            page.Line(html[i], LineRole::TextHtml);
        page.Line("</div>", LineRole::TextClose);
        page.Line("");
        page.Line("<!--", LineRole::CommentOpen);
        bool rtfNonEmpty = false;
        for (const auto& line : FileLines(JoinPath(snapshot, TextRtfFileName(r.index)), &rtfNonEmpty))
            page.Line(EscapeRtfForComment(line), LineRole::RtfLine);
        page.Line("// -->", LineRole::CommentClose);
        page.Line("");
        if (rtfNonEmpty) page.Line("");
    }
}

std::string YesNo(const RecordValue& v) { return NumberOf(v) == 1 ? "yes" : "no"; }

// The opening anchor tag of a hotspot with a known kind and its fixed link.
std::string AnchorTag(const std::string& kind, const std::string& L, const std::string& n,
                      const RecordValue (&flags)[7], const std::string (&place)[4]) {
    if (kind == "same browser") return "<a href='" + HtmlEscape(L) + "'>";
    if (kind == "different browser") return "<a href='" + HtmlEscape(L) + "' target='_blank'>";
    if (kind == "email") return "<a href='mailto:" + HtmlEscape(L) + "' target='_blank'>";
    // The attribute is unquoted, as the page reader expects it: nothing in it may end it, so
    // the link is a script string with no blank, quote or markup left, the place values are
    // numbers, and the blank of "return false" a character reference.
    std::string call = "popup('" + ScriptStringEscape(L) + "','" + n + "'";
    for (const auto& f : flags) call += ",'" + YesNo(f) + "'";
    for (const auto& p : place) call += "," + PlaceValue(p);
    return "<a href='#' onClick=javascript:" + call + ");return&#32;false;>";
}

void WriteHotspots(Page& page, const std::string& snapshot) {
    for (const auto& r : ReadElementList(JoinPath(snapshot, "hotspots.txt"))) {
        auto index = TryCInt(static_cast<double>(r.index));
        if (!index) continue;
        const std::string n = std::to_string(*index);
        std::string kind, link;
        bool known = false;
        auto record = RecordReader::Open(JoinPath(snapshot, HotspotLinkFileName(*index)));
        RecordValue flags[7];
        std::string place[4];
        if (record && record->ReadString(kind)) {
            record->ReadString(link);
            known =
                kind == "same browser" || kind == "different browser" || kind == "email" || kind == "popup";
            if (kind == "popup") {
                for (auto& f : flags) record->ReadVariant(f);
                for (auto& p : place) record->ReadString(p);
            }
        }
        if (known) {
            const std::string W = PixelText(r.width), H = PixelText(r.height);
            const std::string img =
                "<img name='transparent' SRC='transparent.gif' alt='' "
                "border='0' width='" +
                W + "' height='" + H + "'>";
            const std::string L = FixHotspotLink(kind, link);
            if (kind == "popup") {
                page.Line("");
                page.Line("");
            }
            page.Line("<div id='hotspot" + n + "' style='cursor:hand;position:absolute;z-index:3;" +
                          GeometryStyle(r) + "'>",
                      LineRole::HotspotDiv);
            page.Line(AnchorTag(kind, L, n, flags, place) + img, LineRole::HotspotAnchor);
        }
        const LineRole close = known ? LineRole::HotspotClose : LineRole::Other;
        page.Line("</div>", close);
        page.Line("</a>", close);
        page.Line("");
        page.Line("");
    }
}

}  // namespace

std::string ColourText(int bgr) {
    std::string hex = Hex(bgr);
    while (hex.size() < 6) hex = "0" + hex;
    return Mid(hex, 5, 2) + Mid(hex, 3, 2) + Mid(hex, 1, 2);
}

std::string PixelText(double twips) {
    if (!std::isfinite(twips) || std::fabs(twips) > 9e15) return "0";
    return std::to_string(IntDiv(twips, TwipsPerPixel));
}

std::string FixHotspotLink(const std::string& kind, const std::string& link) {
    const std::string example(ExampleWebAddress);
    std::string L = Trim(link).empty() ? example : link;
    if (kind == "email") return L;
    const std::string lower = LCase(L);
    if (lower.starts_with("http://")) {
        if (lower.size() == 7) L = "http://" + example;
    } else if (lower.starts_with("www.")) {
        L = "http://" + L;
        if (LCase(L) == "http://www.") L = "http://" + example;
    }
    return L;
}

std::string WorkingPage::bytes() const {
    std::string out;
    for (const auto& l : lines) {
        out += l.text;
        out += "\r\n";
    }
    return out;
}

WorkingPage Write_Working_Page() {
    const std::string snapshot = AppPath(SnapshotFolderName(S().UndoIndex));
    const std::string wallpaper = RefreshWallpaper(snapshot);

    Page page;
    WriteHead(page);
    const std::string B = wallpaper.empty() ? "" : "wallpaper/" + PageUrlEncode(wallpaper);
    page.Line("<body bgcolor='" + ColourText(S().PageBackgroundColour) + "' background='" + B +
                  "' leftmargin='0' rightmargin='0' bottommargin='0' marginwidth='0' "
                  "marginheight='0' scroll='" +
                  ScrollText() + "'>",
              LineRole::Body, wallpaper);
    page.Line("");
    page.Line("");
    WritePictures(page, snapshot);
    WriteTexts(page, snapshot);
    WriteHotspots(page, snapshot);
    page.Line("</body>", LineRole::End);
    page.Line("</html>", LineRole::End);

    WorkingPage& result = page.page();
    result.written = ReplaceFileBeside(AppPath("_output.htm"), result.bytes(), LinkAtTarget::Replace);
    return std::move(result);
}

bool Write_Output_Page() { return Write_Working_Page().written; }

}  // namespace kelvo::output
