#include "output/saved_page.h"

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "output/escape.h"
#include "output/page_writer.h"
#include "output/picture_names.h"
#include "platform/interaction.h"
#include "shared/app_path.h"
#include "shared/picture_url.h"
#include "shared/state.h"
#include "shared/vbfile.h"
#include "shared/vbstring.h"

namespace kelvo::output {
namespace {

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) {
        out += l;
        out += "\r\n";
    }
    return out;
}


const std::string PictureUrlMark = "style='background-image:url(file:///";

// Writes the page beside its target and renames it into place, so that a write that fails
// halfway (a full disk) leaves the older page whole. A link is followed, and the older page's
// permissions stay.
bool ReplaceFile(const std::string& target, const std::string& bytes) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path real = fs::path(target);
    if (fs::is_symlink(real, ec)) {
        const fs::path resolved = fs::weakly_canonical(real, ec);
        if (ec) return false;
        real = resolved;
    }
    const fs::path scratch = real.string() + ".new";
    const auto dropScratch = [&scratch] {
        std::error_code e;
        return fs::is_regular_file(scratch, e) && fs::remove(scratch, e);
    };
    // A page the user may not write stays refused, and a file of theirs under the scratch
    // name stays: both are then written in place, as a plain save would.
    if (fs::exists(scratch, ec) || (fs::exists(real, ec) && ::access(real.c_str(), W_OK) != 0))
        return WriteWholeFile(real.string(), bytes);
    if (!WriteWholeFile(scratch.string(), bytes)) {
        // No room beside it (a folder that only lets its files be rewritten): in place.
        if (!dropScratch()) return WriteWholeFile(real.string(), bytes);
        return false;
    }
    const auto older = fs::status(real, ec);
    if (!ec && fs::is_regular_file(older)) fs::permissions(scratch, older.permissions(), ec);
    fs::rename(scratch, real, ec);
    if (ec) {
        dropScratch();
        return false;
    }
    return true;
}

}  // namespace

namespace {

bool WriteSavedPage() {
    State& st = S();
    const std::string R = st.PicturesFolderName;
    const std::string SUB = st.UseUploadFolder == 0 ? st.PicturesFolderName : "for upload";
    const std::string D = JoinPath(st.PageFolder, SUB);

    if (!Write_Output_Page()) return false;
    auto working = ReadWholeFile(AppPath("_output.htm"));
    if (!working) return false;
    std::vector<std::string> lines = SplitLines(*working);

    // Files the picture copies must not overwrite.
    std::vector<std::string> reserved;
    for (const auto& l : lines)
        if (LCase(Left(l, 16)) == "<div id='hotspot") {
            reserved.push_back("transparent.gif");
            break;
        }

    // Picture references: the line, where the URL goes, and the file.
    struct Reference {
        std::size_t line;
        long long head, close;  // 1-based: end of "url(", position of ")"
        std::string path, copyName;
    };
    const auto scanReferences = [&lines] {
        std::vector<Reference> refs;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const auto p = InStr(lines[i], PictureUrlMark);
            if (p == 0) continue;
            const auto q = InStr(p, lines[i], ")");
            if (q == 0) continue;
            refs.push_back({i, p + 27, q, FileUrlRestToPath(Mid(lines[i], p + 36, q - (p + 36))), {}});
        }
        return refs;
    };

    // Pass 1: the wallpaper. It keeps its name unless that is the hotspot picture's; a new
    // one keeps clear of the pictures' own names.
    for (auto& line : lines) {
        const auto p = InStr(line, "background='wallpaper/");
        if (p == 0) continue;
        const auto close = InStr(p + 22, line, "'");
        if (close == 0) break;
        const std::string F = Mid(line, p + 22, close - (p + 22));
        const std::string file = UrlDecodePath(F);
        std::vector<std::string> own{file};
        for (const auto& r : scanReferences()) own.push_back(PictureOwnName(LeafOf(r.path)));
        const std::string copyName = DistinctPictureNames(own, reserved).front();
        const std::string written = copyName == file ? F : PageUrlEncode(copyName);
        line = Left(line, p - 1) + "background='" + R + "/" + written + "'" + Mid(line, close + 1);
        reserved.push_back(copyName);
        FileCopy(AppPath("wallpaper", file), JoinPath(D, copyName));
        break;
    }
    WriteWholeFile(AppPath("_output2.htm"), JoinLines(lines));

    // Pass 2: the pictures. Own names are reserved first, so that only a repeated name moves.
    std::vector<Reference> refs = scanReferences();
    std::vector<std::string> own;
    for (const auto& r : refs) own.push_back(PictureOwnName(LeafOf(r.path)));
    const auto names = DistinctPictureNames(own, reserved);
    for (std::size_t k = 0; k < refs.size(); ++k) {
        auto& r = refs[k];
        r.copyName = names[k];
        std::string& line = lines[r.line];
        line = Left(line, r.head) + R + "/" + PageUrlEncode(r.copyName) + Mid(line, r.close);
        FileCopy(r.path, JoinPath(D, r.copyName));
    }
    WriteWholeFile(AppPath("_output3.htm"), JoinLines(lines));

    // Pass 3: the transparent hotspot picture in the anchor line after every hotspot div.
    bool copied = false;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (LCase(Left(lines[i], 16)) != "<div id='hotspot") continue;
        std::string& anchor = lines[++i];
        const auto t = InStr(LCase(anchor), "transparent.gif");
        if (t == 0) continue;
        anchor = Left(anchor, t - 1) + R + "/transparent.gif" + Mid(anchor, t + 15);
        if (!copied) copied = FileCopy(AppPath("transparent.gif"), JoinPath(D, "transparent.gif"));
    }
    const std::string page = JoinLines(lines);
    WriteWholeFile(AppPath("_output4.htm"), page);

    return ReplaceFile(st.SavePagePath, page);
}

}  // namespace

bool Write_Upload_Page() {
    platform::Screen::setMousePointer(platform::vbHourglass);
    const bool saved = WriteSavedPage();
    platform::Screen::setMousePointer(platform::vbDefault);
    if (!saved)
        platform::MsgBox("The webpage could not be saved as " + S().SavePagePath +
                             ". Please choose another name or folder.",
                         platform::vbOKOnly | platform::vbExclamation);
    platform::Beep();
    return saved;
}

}  // namespace kelvo::output
