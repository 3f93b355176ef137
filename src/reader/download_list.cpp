// The picture names a web download pass fetches, in the order the page names them.

#include "reader/reader_p.h"
#include "shared/app_path.h"
#include "shared/record_file.h"
#include "shared/state.h"
#include "shared/vbstring.h"

namespace kelvo::reader {

namespace {

// Pairs a reference's picture name with its address step, which DownloadPass appends to the image
// source after a slash.
WebPicture Named(const std::string& reference) {
    return {WebPictureName(reference), WebPictureStep(reference)};
}

}  // namespace

// Reads the page once, keeping order and repeats: only the first body line's wallpaper, each
// picture div's text in parentheses and each anchor's src. Empty wallpapers and local paths are
// skipped. The names are also saved one per line to picture_download_list.txt.
std::vector<WebPicture> Picture_Download_List() {
    std::vector<WebPicture> names;
    PageLines f(Page_Read());
    std::string line;
    bool body = false;
    while (f.Next(line)) {
        if (!body && BeginsWith(line, "<body bgcolor='")) {
            body = true;
            if (auto b = QuotedAfter(line, "background='"); b && !b->empty() && !LocalFilePath(*b))
                names.push_back(Named(*b));
        } else if (BeginsWith(line, "<div id='picture")) {
            const auto p = InStr(line, "(");
            // A missing "(" or ")" leaves q at 0, so that line adds no name.
            const auto q = p ? InStr(p, line, ")") : 0;
            if (q && !LocalFilePath(Mid(line, p + 1, q - p - 1)))
                names.push_back(Named(Mid(line, p + 1, q - p - 1)));
        } else if (BeginsWith(line, "<a href='")) {
            if (auto r = QuotedAfter(line, "src='"); r && !LocalFilePath(*r)) names.push_back(Named(*r));
        }
    }
    VbWriter list;
    for (const auto& n : names) list.Print(n.name);
    list.SaveTo(AppPath("picture_download_list.txt"));
    return names;
}

}  // namespace kelvo::reader
