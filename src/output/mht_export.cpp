#include "output/mht_export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "output/base64.h"
#include "output/escape.h"
#include "output/page_writer.h"
#include "output/picture_names.h"
#include "platform/interaction.h"
#include "shared/app_path.h"
#include "shared/folder_list.h"
#include "shared/picture_url.h"
#include "shared/state.h"
#include "shared/vbfile.h"
#include "shared/vbstring.h"

namespace kelvo::output {
namespace {

const std::string Boundary = "------=_NextPart_message";

struct Embedded {
    std::string source;  // the file to embed
    std::string name;    // NAME: the part's Content-Location after "file://", and its Content-ID
};

// The HTML refers to a part by "cid:" and the part's Content-ID, which a browser showing the
// archive may load (it may load no file: address from it); the Content-Location line keeps
// "file://" and the same NAME, by which the page reader finds the part.
std::string PartReference(const std::string& name) { return "cid:" + name; }

class ArchiveBuilder {
public:
    explicit ArchiveBuilder(std::vector<PageLine> lines) : lines_(std::move(lines)) {}

    void Line(std::string_view text) {
        html_ += text;
        html_ += "\r\n";
    }
    std::string& html() { return html_; }
    std::vector<Embedded>& parts() { return parts_; }

    // Files are read and encoded when the archive is written, in this order.
    void Embed(const std::string& source, const std::string& name) { parts_.push_back({source, name}); }

    void BuildHtmlPart();

private:
    void ChoosePictureNames();
    void BodyLine(const PageLine& line);
    void PictureLine(const PageLine& line);
    void HotspotAnchor(const PageLine& line);

    std::vector<PageLine> lines_;
    std::string html_;
    std::vector<Embedded> parts_;
    std::string wallpaperName_;  // the name the wallpaper travels under, decoded
    bool transparentEmbedded_ = false;
    std::map<std::string, std::string> pictureNames_;  // picture path -> the name it travels under
};

// Pictures sharing an own name would share a part, and the reader would show the first for
// both: each picture gets a name of its own, distinct from the wallpaper's and the hotspot
// picture's, and a wallpaper named like the hotspot picture moves as well.
void ArchiveBuilder::ChoosePictureNames() {
    std::vector<std::string> reserved, paths, own;
    std::string wallpaper;
    for (const auto& line : lines_) {
        if (line.role == LineRole::Body) {
            wallpaper = line.file;
        } else if (line.role == LineRole::HotspotAnchor) {
            reserved.push_back("transparent.gif");
        } else if (line.role == LineRole::Picture) {
            if (pictureNames_.count(line.file)) continue;
            pictureNames_[line.file];
            own.push_back(PictureOwnName(LeafOf(line.file)));
            paths.push_back(line.file);
        }
    }
    const std::size_t first = wallpaper.empty() ? 0 : 1;
    if (first) own.insert(own.begin(), wallpaper);
    const auto names = DistinctPictureNames(own, reserved);
    if (first) wallpaperName_ = names.front();
    for (std::size_t k = 0; k < paths.size(); ++k) pictureNames_[paths[k]] = names[first + k];
}

// The writer's own lines, by their role: the head, the body line, each picture's div line, each
// text block (its HTML, its "</div>", its RTF comment) and each hotspot with a known link; blank
// lines are dropped. A line of the user's text is never taken for a picture, a hotspot or the
// end of its block.
void ArchiveBuilder::BuildHtmlPart() {
    ChoosePictureNames();
    for (const auto& line : lines_) {
        switch (line.role) {
            case LineRole::Head:
                Line(line.text);
                break;
            case LineRole::Body:
                BodyLine(line);
                break;
            case LineRole::Picture:
                PictureLine(line);
                break;
            case LineRole::TextDiv:
            case LineRole::TextHtml:
            case LineRole::TextClose:
            case LineRole::CommentOpen:
            case LineRole::RtfLine:
            case LineRole::CommentClose:
            case LineRole::HotspotDiv:
            case LineRole::HotspotClose:
                Line(line.text);
                break;
            case LineRole::HotspotAnchor:
                HotspotAnchor(line);
                break;
            case LineRole::End:
                return;
            case LineRole::Other:
                break;
        }
    }
}

void ArchiveBuilder::BodyLine(const PageLine& line) {
    const std::string& text = line.text;
    const auto at = InStr(text, "background=");
    const auto open = at ? InStr(at, text, "'") : 0;
    const auto close = open ? InStr(open + 1, text, "'") : 0;
    if (close == 0 || close == open + 1 || line.file.empty()) {
        Line(text);
        return;
    }
    std::string name = Mid(Mid(text, open + 1, close - open - 1), 11);
    if (!wallpaperName_.empty() && wallpaperName_ != line.file) name = PageUrlEncode(wallpaperName_);
    Embed(AppPath("wallpaper", line.file), name);
    Line(Left(text, open) + PartReference(name) + Mid(text, close));
}

void ArchiveBuilder::PictureLine(const PageLine& line) {
    const std::string& text = line.text;
    const auto head = text.find("url(");
    const auto close = head == std::string::npos ? head : text.find(')', head);
    if (close == std::string::npos) {
        Line(text);
        return;
    }
    const auto chosen = pictureNames_.find(line.file);
    const std::string name =
        PageUrlEncode(chosen != pictureNames_.end() ? chosen->second : PictureOwnName(LeafOf(line.file)));
    Embed(line.file, name);
    Line(text.substr(0, head + 4) + PartReference(name) + text.substr(close));
}

void ArchiveBuilder::HotspotAnchor(const PageLine& line) {
    std::string text = line.text;
    const std::string mark = "src='transparent.gif'";
    const auto t = InStr(LCase(text), mark);
    if (t)
        text =
            Left(text, t - 1) + "SRC='" + PartReference("transparent.gif") + "'" + Mid(text, t + mark.size());
    Line(text);
    if (!transparentEmbedded_) {
        transparentEmbedded_ = true;
        Embed(AppPath("transparent.gif"), "transparent.gif");
    }
}

std::string PartType(const std::string& name) {
    std::string type = LCase(Right(name, 3));
    return type == "jpg" ? "jpeg" : type;
}

// Growing buffers that keep their memory from one part to the next: the parts of a large
// page are many megabytes each, and neither zero-filling nor re-allocating them is free.
class Buffer {
public:
    char* Reserve(std::size_t n) {
        if (n > capacity_) {
            data_.reset(new char[n]);
            capacity_ = n;
        }
        return data_.get();
    }
    const char* data() const { return data_.get(); }

private:
    std::unique_ptr<char[]> data_;
    std::size_t capacity_ = 0;
};

// The file's bytes (as many as it held when opened) into `buffer`; nullopt when it cannot
// be read.
std::optional<std::size_t> ReadInto(const std::string& path, Buffer& buffer) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    const auto size = static_cast<std::size_t>(st.st_size);
    char* p = buffer.Reserve(size);
    std::size_t got = 0;
    while (got < size) {
        const ssize_t r = ::read(fd, p + got, size - got);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (r == 0) break;
        got += static_cast<std::size_t>(r);
    }
    ::close(fd);
    return got;
}

bool WriteArchive(const std::string& target, const std::string& html, const std::vector<Embedded>& parts) {
    std::string head;
    auto line = [&head](std::string_view t) {
        head += t;
        head += "\r\n";
    };
    line(MarkerComment);
    line("From:");
    line("Subject:");
    line("Date:");
    line("MIME-Version: 1.0");
    line("Content-Type: multipart/related;");
    line("    boundary=\"----=_NextPart_message\";");
    line("    type=\"text/html\"");
    line("");
    line("This is a multi-part message in MIME format.");
    line("");
    line(Boundary);
    line("Content-Type: text/html;");
    line("    Charset = \"Windows-1252\"");
    line("Content-Transfer-Encoding:  7bit");
    line("Content-Location:");
    line("");
    head += html;
    line("</body>");
    line("</html>");
    line("<!--");
    line(std::string(86, '\''));
    line(std::string(86, '\''));
    line("// -->");

    // Written beside and renamed: a write that fails leaves the older archive whole.
    FileBeside archive(target);
    archive.Write(head);

    const std::string temp = AppPath("temp");
    Buffer raw, encoded;
    int n = 0;
    for (const auto& part : parts) {
        auto size = ReadInto(part.source, raw);
        if (!size) continue;  // a file that cannot be read travels without a part
        const std::size_t encodedSize = Base64LinesSize(*size);
        char* text = encoded.Reserve(encodedSize);
        EncodeBase64Lines(reinterpret_cast<const unsigned char*>(raw.data()), *size, text);
        const std::string partHead = "\r\n" + Boundary + "\r\nContent-Type: image/" + PartType(part.name) +
                                     "\r\nContent-Transfer-Encoding: base64\r\n"
                                     "Content-ID: <" +
                                     part.name +
                                     ">\r\n"
                                     "Content-Location: file://" +
                                     part.name + "\r\n\r\n";
        archive.Write(partHead);
        archive.Write(std::string_view(text, encodedSize));
        // The encoded lines also stay in temp as <n>_NAME, numbered in the order of embedding.
        if (++n == 1) MkDirAll(temp);
        WriteWholeFile(JoinPath(temp, std::to_string(n) + "_" + part.name),
                       std::string_view(text, encodedSize));
    }
    const std::string end = "\r\n" + Boundary + "--\r\n";
    archive.Write(end);
    return archive.Commit();
}

}  // namespace

bool Write_MHT_Archive(const std::string& target) {
    WorkingPage page = Write_Working_Page();
    EmptyFolder(AppPath("temp"));

    ArchiveBuilder builder(std::move(page.lines));
    builder.BuildHtmlPart();
    return WriteArchive(target, builder.html(), builder.parts());
}

std::string SuggestedArchiveName(const std::string& caption) {
    const std::string trimmed = Trim(caption);
    if (trimmed == "Kelvo - Page Untitled") return "";
    std::string name = LeafOf(trimmed);
    name = Left(name, static_cast<long long>(name.size()) - 4);
    return name == "_output" ? "new_archive" : name;
}

bool Export_MHT(const MhtSaveDialog& dialog, const std::string& caption) {
    State& st = S();
    if (st.ExportQuietly != 1) {
        if (!dialog) return false;
        std::string initDir;
        const std::string remembered = AppPath("DirInUse_mht.txt");
        if (auto lines = ReadWholeFile(remembered)) {
            auto all = SplitLines(*lines);
            if (!all.empty()) initDir = all.front();
        }
        std::string fileName;
        const std::string suggestion = SuggestedArchiveName(caption);
        if (!suggestion.empty()) fileName = JoinPath(initDir.empty() ? "/" : initDir, suggestion);
        auto chosen = dialog(initDir, fileName);
        if (!chosen || chosen->empty()) return false;
        st.ExportTargetPath = *chosen;
        const std::string folder = FolderOf(*chosen);
        if (!folder.empty()) WriteWholeFile(remembered, PrintLine(folder));
    }
    const bool quiet = st.ExportQuietly == 1;
    const bool written = Write_MHT_Archive(st.ExportTargetPath);
    st.ExportQuietly = 0;
    // The quiet export says nothing: the older recovery archive stays for the next start.
    if (!written && !quiet)
        platform::MsgBox("The archive could not be written as " + st.ExportTargetPath +
                             ". Please choose another name or folder.",
                         platform::vbOKOnly | platform::vbExclamation);
    return written;
}

bool Export_MHT_With(platform::CommonDialog& dialog, const std::string& caption) {
    return Export_MHT(
        [&dialog](const std::string& initDir, const std::string& fileName) -> std::optional<std::string> {
            if (!initDir.empty()) dialog.InitDir = initDir;
            dialog.Flags = 2;
            dialog.Filter = "Internet Explorer Archive (*.mht)|*.mht";
            dialog.CancelError = true;
            if (!fileName.empty()) dialog.FileName = fileName;
            if (!dialog.ShowSave()) return std::nullopt;
            return dialog.FileName;
        },
        caption);
}

}  // namespace kelvo::output
