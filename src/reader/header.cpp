// The page header read back: title, description, keywords, scroll bar option, page colour and
// the wallpaper, imported through the chooser as if the user had chosen it.

#include "chooser/chooser.h"
#include "forms/forms.h"
#include "page/header_info.h"
#include "platform/pictures/picture.h"
#include "reader/reader_p.h"
#include "shared/app_path.h"
#include "shared/paths.h"
#include "shared/state.h"
#include "shared/vbstring.h"

namespace kelvo::reader {

namespace {

constexpr int MaxHeaderBlockLines = 1000;

// The lines after a meta line up to the "'>" line (not included), decoded into UTF-8 and
// joined by CR LF: the text box then holds the lines as the header file had them, so a load
// and a save add no line.
std::string CollectBlock(PageFile& f, std::string& line) {
    std::string text;
    for (int i = 0; i < MaxHeaderBlockLines && f.Next(line); ++i) {
        if (Left(line, 2) == "'>") return text;
        if (i > 0) text += "\r\n";
        text += HtmlUnescapeToUtf8(line);
    }
    return text;
}

std::optional<int32_t> BodyColour(const std::string& body) {
    const auto close = InStr(16, body, "'");
    if (close == 0) return std::nullopt;
    const std::string rrggbb = Mid(body, 16, close - 16);
    if (rrggbb.size() != 6) return std::nullopt;
    for (char c : rrggbb)
        if (!IsAsciiHexDigit(c)) return std::nullopt;
    const std::string bbggrr = rrggbb.substr(4, 2) + rrggbb.substr(2, 2) + rrggbb.substr(0, 2);
    return static_cast<int32_t>(std::stol(bbggrr, nullptr, 16));
}

void ImportWallpaper(const std::string& body) {
    State& s = S();
    const auto p = InStr(LCase(body), "background='");
    if (p == 0 || Mid(body, p + 12, 1) == "'") return;
    const auto close = InStr(p + 12, body, "'");
    if (close == 0) return;
    const std::string value = Mid(body, p + 12, close - p - 12);
    const std::string leaf = ReferenceLeaf(value, true);
    const auto file = ReadablePicture(leaf);
    if (!file) return;
    const std::string before = s.WallpaperFileName;
    s.WallpaperFileName = *file;
    s.ChosenFilePath = *file;
    s.PngSourcePath = *file;
    Form3& f3 = Forms().Form3();
    f3.setCaption(chooser::WallpaperCaption);
    s.ConvertExtension = Right(*file, 4);
    // A wallpaper that cannot be taken is left out and said with the rest of the load, not in a
    // message of its own: a PNG is decoded as a page's PNG is (the preview would tell the user),
    // and Select Pic tells nothing during a load.
    const auto leaveOut = [&] {
        NoteUnreadable(*file);
        s.WallpaperFileName = before;
    };
    if (LCase(s.ConvertExtension) == ".png") {
        if (!chooser::Draw_Page_Png(f3, *file)) return leaveOut();
    } else {
        if (auto picture = platform::LoadPicture(*file)) {
            f3.PicturePreview.setPicture(*picture);
            f3.PicturePreviewCutout.setPicture(*picture);
            f3.PictureLoadSpecialTemp.setPicture(*picture);
        }
        for (platform::PictureBox* box : {&f3.PicturePreview, &f3.PicturePreviewCutout}) {
            box->setWidth(f3.PictureLoadSpecialTemp.Width());
            box->setHeight(f3.PictureLoadSpecialTemp.Height());
        }
    }
    f3.Command1_MouseUp(0, 0, 0.f, 0.f);
    const chooser::ImportOutcome import = chooser::Last_Import();
    if (import.end == chooser::ImportEnd::NotCopied) NoteNotWritten(import.error);
    if (import.end != chooser::ImportEnd::Taken) leaveOut();
}

}  // namespace

void Read_Page_Header() {
    State& s = S();
    s.PageLoadPending = 1;
    Form1& f = Forms().Form1();
    std::string line, body;
    {
        PageFile page(AppPath("_output.htm"));
        bool more = page.Next(line);
        while (more) {
            if (BeginsWith(line, "<title>") && line.size() >= 15)
                f.TextPageTitle.setTextUtf8(
                    HtmlUnescapeToUtf8(Mid(line, 8, static_cast<long long>(line.size()) - 15)));
            if (BeginsWith(line, "<meta name='description' content='")) {
                f.TextPageDescription.setTextUtf8(CollectBlock(page, line));
            }
            if (BeginsWith(line, "<meta name='keywords' content='")) {
                f.TextKeywords.setTextUtf8(CollectBlock(page, line));
            }
            if (BeginsWith(line, "<body bgcolor='")) {
                body = line;
                break;
            }
            more = page.Next(line);
        }
    }
    if (body.empty()) return;
    if (LCase(Right(body, 12)) == "scroll='no'>")
        f.CheckPageScrollbar.setValue(0);
    else if (LCase(Right(body, 13)) == "scroll='yes'>")
        f.CheckPageScrollbar.setValue(1);
    page::Save_Header_Info();
    if (auto colour = BodyColour(body)) s.PageBackgroundColour = *colour;
    ImportWallpaper(body);
}

PageHeader Current_Page_Header() {
    const Form1& f = Forms().Form1();
    return {f.TextPageTitle.TextUtf8(), f.TextPageDescription.TextUtf8(), f.TextKeywords.TextUtf8(),
            f.CheckPageScrollbar.Value(), S().PageBackgroundColour};
}

void Put_Back_Page_Header(const PageHeader& header) {
    Form1& f = Forms().Form1();
    f.TextPageTitle.setTextUtf8(header.title);
    f.TextPageDescription.setTextUtf8(header.description);
    f.TextKeywords.setTextUtf8(header.keywords);
    f.CheckPageScrollbar.setValue(header.scrollbar);
    S().PageBackgroundColour = header.colour;
    page::Save_Header_Info();
}

}  // namespace kelvo::reader
