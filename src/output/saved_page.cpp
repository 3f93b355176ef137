#include "output/saved_page.h"

#include <string>
#include <vector>

#include "output/escape.h"
#include "output/page_writer.h"
#include "output/picture_names.h"
#include "platform/core/interaction.h"
#include "shared/app_path.h"
#include "shared/elements.h"
#include "shared/file_ops.h"
#include "shared/picture_url.h"
#include "shared/state.h"
#include "shared/vbstring.h"

namespace kelvo::output {
namespace {

std::string JoinLines(const std::vector<PageLine>& lines) {
    std::string out;
    for (const auto& l : lines) {
        out += l.text;
        out += "\r\n";
    }
    return out;
}

// What stopped a save, in the words of its message; empty while all goes well.
struct Outcome {
    std::string message;
    bool failed() const { return !message.empty(); }
};

// The copies beside the page go into D: created when missing, each written beside and renamed,
// so that a copy that fails leaves no truncated picture and stops the save. A source that is
// gone travels without a copy, the page still naming it.
class PictureCopies {
public:
    explicit PictureCopies(std::string folder) : folder_(std::move(folder)) {}

    bool Copy(const std::string& source, const std::string& name, Outcome& outcome) {
        if (outcome.failed()) return false;
        if (!FileExists(source)) return true;
        if (!FolderExists(folder_) && !MkDirAll(folder_)) {
            outcome.message =
                "The picture folder " + folder_ + " could not be created, so the webpage was not saved.";
            return false;
        }
        if (CopyFileBeside(source, JoinPath(folder_, name))) return true;
        outcome.message = "The picture " + name + " could not be written into " + folder_ +
                          " (is the disk full?), so the webpage was not saved.";
        return false;
    }

private:
    std::string folder_;
};

// Pass 1: the wallpaper in the body line. It keeps its name unless that is the hotspot
// picture's; a new one keeps clear of the pictures' own names.
void WallpaperPass(std::vector<PageLine>& lines, const std::string& R, std::vector<std::string>& reserved,
                   PictureCopies& copies, Outcome& outcome) {
    for (auto& line : lines) {
        if (line.role != LineRole::Body || line.file.empty()) continue;
        const auto p = InStr(line.text, "background='wallpaper/");
        const auto close = p ? InStr(p + 22, line.text, "'") : 0;
        if (close == 0) return;
        std::vector<std::string> own{line.file};
        for (const auto& l : lines)
            if (l.role == LineRole::Picture) own.push_back(PictureOwnName(LeafOf(l.file)));
        const std::string copyName = DistinctPictureNames(own, reserved).front();
        const std::string written =
            copyName == line.file ? Mid(line.text, p + 22, close - (p + 22)) : PageUrlEncode(copyName);
        line.text =
            Left(line.text, p - 1) + "background='" + R + "/" + written + "'" + Mid(line.text, close + 1);
        reserved.push_back(copyName);
        copies.Copy(AppPath("wallpaper", line.file), copyName, outcome);
        return;
    }
}

// Pass 2: the pictures' div lines. Own names are reserved first, so that only a repeated
// name moves.
void PicturePass(std::vector<PageLine>& lines, const std::string& R, const std::vector<std::string>& reserved,
                 PictureCopies& copies, Outcome& outcome) {
    std::vector<PageLine*> pictures;
    std::vector<std::string> own;
    for (auto& l : lines)
        if (l.role == LineRole::Picture) {
            pictures.push_back(&l);
            own.push_back(PictureOwnName(LeafOf(l.file)));
        }
    const auto names = DistinctPictureNames(own, reserved);
    for (std::size_t k = 0; k < pictures.size(); ++k) {
        std::string& text = pictures[k]->text;
        const auto head = text.find("url(");
        const auto close = head == std::string::npos ? head : text.find(')', head);
        if (close == std::string::npos) continue;
        text = text.substr(0, head + 4) + R + "/" + PageUrlEncode(names[k]) + text.substr(close);
        copies.Copy(pictures[k]->file, names[k], outcome);
    }
}

// Pass 3: the transparent picture of every hotspot's anchor line (the link before it is
// escaped, so it cannot hold this text).
void HotspotPass(std::vector<PageLine>& lines, const std::string& R, PictureCopies& copies,
                 Outcome& outcome) {
    const std::string mark = "SRC='transparent.gif'";
    bool copied = false;
    for (auto& l : lines) {
        if (l.role != LineRole::HotspotAnchor) continue;
        const auto t = l.text.rfind(mark);
        if (t == std::string::npos) continue;
        l.text.replace(t, mark.size(), "SRC='" + R + "/transparent.gif'");
        if (!copied) copied = copies.Copy(AppPath("transparent.gif"), "transparent.gif", outcome);
    }
}

Outcome WriteSavedPage() {
    State& st = S();
    const bool upload = st.UseUploadFolder != 0;
    const std::string R = PictureFolderUrl(st.PicturesFolderName, upload);
    const std::string SUB = upload ? "for upload" : st.PicturesFolderName;
    PictureCopies copies(JoinPath(st.PageFolder, SUB));
    const Outcome notSaved{"The webpage could not be saved as " + st.SavePagePath +
                           ". Please choose another name or folder."};

    WorkingPage page = Write_Working_Page();
    if (!page.written) return notSaved;
    std::vector<PageLine>& lines = page.lines;

    // Files the picture copies must not overwrite.
    std::vector<std::string> reserved;
    for (const auto& l : lines)
        if (l.role == LineRole::HotspotAnchor) {
            reserved.push_back("transparent.gif");
            break;
        }

    Outcome outcome;
    WallpaperPass(lines, R, reserved, copies, outcome);
    WriteWholeFile(AppPath("_output2.htm"), JoinLines(lines));
    PicturePass(lines, R, reserved, copies, outcome);
    WriteWholeFile(AppPath("_output3.htm"), JoinLines(lines));
    HotspotPass(lines, R, copies, outcome);
    const std::string bytes = JoinLines(lines);
    WriteWholeFile(AppPath("_output4.htm"), bytes);
    if (outcome.failed()) return outcome;

    // Never written in place: a page that cannot be written beside and renamed is refused,
    // and the older page stays whole.
    if (!ReplaceFileBeside(st.SavePagePath, bytes)) return notSaved;
    return {};
}

}  // namespace

bool Write_Upload_Page() {
    platform::Screen::setMousePointer(platform::vbHourglass);
    const Outcome outcome = WriteSavedPage();
    platform::Screen::setMousePointer(platform::vbDefault);
    if (outcome.failed()) platform::MsgBox(outcome.message, platform::vbOKOnly | platform::vbExclamation);
    platform::Beep();
    return !outcome.failed();
}

}  // namespace kelvo::output
