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

constexpr std::size_t MaxScannedLines = 100000;
const std::string Boundary = "------=_NextPart_message";

struct Embedded {
    std::string source;  // the file to embed
    std::string name;    // NAME: the part's Content-Location after "file://"
};

class ArchiveBuilder {
public:
    explicit ArchiveBuilder(std::vector<std::string> lines) : lines_(std::move(lines)) {}

    void Line(std::string_view text) {
        html_ += text;
        html_ += "\r\n";
    }
    std::string& html() { return html_; }
    std::vector<Embedded>& parts() { return parts_; }

    bool Next(std::string& line) {
        if (pos_ >= lines_.size()) return false;
        line = lines_[pos_++];
        return true;
    }

    // Files are read and encoded when the archive is written, in this order.
    void Embed(const std::string& source, const std::string& name) { parts_.push_back({source, name}); }

    void BuildHtmlPart();

private:
    void ChoosePictureNames();
    void BodyLine(const std::string& line);
    void TextBlock(const std::string& divLine);
    void PictureLine(const std::string& line);
    void HotspotBlock(const std::string& divLine);

    std::vector<std::string> lines_;
    std::size_t pos_ = 0;
    std::string html_;
    std::vector<Embedded> parts_;
    std::string wallpaperName_;  // the name the wallpaper travels under, decoded
    bool transparentEmbedded_ = false;
    std::map<std::string, std::string> pictureNames_;  // picture path -> the name it travels under
};

// The path a picture line refers to, "" when it holds no file reference.
std::string PicturePathOf(const std::string& line, long long* p = nullptr, long long* q = nullptr) {
    const auto at = InStr(LCase(line), "file:///");
    const auto close = at ? InStr(at, line, ")") : 0;
    if (close == 0) return "";
    if (p) *p = at;
    if (q) *q = close;
    return FileUrlRestToPath(Mid(line, at + 8, close - (at + 8)));
}


// Pictures sharing an own name would share a part, and the reader would show the first for
// both: each picture gets a name of its own, distinct from the wallpaper's and the hotspot
// picture's, and a wallpaper named like the hotspot picture moves as well.
void ArchiveBuilder::ChoosePictureNames() {
    std::vector<std::string> reserved, paths, own;
    std::string wallpaper;
    bool body = false;
    for (const auto& line : lines_) {
        const std::string lower = LCase(line);
        if (lower.starts_with("<body") && !body) {
            body = true;
            const auto at = InStr(line, "background=");
            const auto open = at ? InStr(at, line, "'") : 0;
            const auto close = open ? InStr(open + 1, line, "'") : 0;
            if (close > open + 1) wallpaper = UrlDecodePath(Mid(Mid(line, open + 1, close - open - 1), 11));
        } else if (lower.starts_with("<div id='hotspot")) {
            reserved.push_back("transparent.gif");
        } else if (lower.starts_with("<div id='picture")) {
            std::string path = PicturePathOf(line);
            if (path.empty() || pictureNames_.count(path)) continue;
            pictureNames_[path];
            own.push_back(PictureOwnName(LeafOf(path)));
            paths.push_back(std::move(path));
        }
    }
    const std::size_t first = wallpaper.empty() ? 0 : 1;
    if (first) own.insert(own.begin(), wallpaper);
    const auto names = DistinctPictureNames(own, reserved);
    if (first) wallpaperName_ = names.front();
    for (std::size_t k = 0; k < paths.size(); ++k) pictureNames_[paths[k]] = names[first + k];
}

void ArchiveBuilder::BuildHtmlPart() {
    ChoosePictureNames();
    std::string line;
    std::size_t n = 0;
    while (n++ < MaxScannedLines && Next(line)) {
        Line(line);
        if (LCase(Trim(line)) == "</head>") break;
    }
    n = 0;
    bool body = false;
    while (n++ < MaxScannedLines && Next(line))
        if (LCase(Left(line, 5)) == "<body") {
            body = true;
            break;
        }
    if (!body) return;
    BodyLine(line);
    while (Next(line)) {
        const std::string lower = LCase(line);
        if (lower.starts_with("<div id='text")) TextBlock(line);
        else if (lower.starts_with("<div id='picture")) PictureLine(line);
        else if (lower.starts_with("<div id='hotspot")) HotspotBlock(line);
        else if (lower.starts_with("</body>")) return;
    }
}

void ArchiveBuilder::BodyLine(const std::string& line) {
    const auto at = InStr(line, "background=");
    const auto open = at ? InStr(at, line, "'") : 0;
    const auto close = open ? InStr(open + 1, line, "'") : 0;
    if (close == 0 || close == open + 1) {
        Line(line);
        return;
    }
    std::string name = Mid(Mid(line, open + 1, close - open - 1), 11);
    const std::string file = UrlDecodePath(name);
    if (!wallpaperName_.empty() && wallpaperName_ != file) name = PageUrlEncode(wallpaperName_);
    Embed(AppPath("wallpaper", file), name);
    Line(Left(line, open) + "file://" + name + Mid(line, close));
}

void ArchiveBuilder::TextBlock(const std::string& divLine) {
    Line(divLine);
    std::string line;
    while (Next(line)) {
        Line(line);
        if (LCase(Left(line, 6)) == "</div>") break;
    }
    while (Next(line))
        if (Trim(line) == "<!--") {
            Line(line);
            break;
        }
    while (Next(line)) {
        Line(line);
        if (Trim(line) == "// -->") break;
    }
}

void ArchiveBuilder::PictureLine(const std::string& line) {
    long long p = 0, q = 0;
    const std::string path = PicturePathOf(line, &p, &q);
    if (path.empty()) {
        Line(line);
        return;
    }
    const auto chosen = pictureNames_.find(path);
    const std::string name = PageUrlEncode(
        chosen != pictureNames_.end() ? chosen->second : PictureOwnName(LeafOf(path)));
    Embed(path, name);
    Line(Left(line, p - 1) + "file://" + name + Mid(line, q));
}

void ArchiveBuilder::HotspotBlock(const std::string& divLine) {
    Line(divLine);
    std::string line;
    if (Next(line)) {
        const std::string mark = "src='transparent.gif'";
        const auto t = InStr(LCase(line), mark);
        if (t) line = Left(line, t - 1) + "SRC='file://transparent.gif'" + Mid(line, t + mark.size());
        Line(line);
    }
    for (int i = 0; i < 2 && Next(line); ++i) Line(line);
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

bool WriteAll(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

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

bool WriteArchive(const std::string& target, const std::string& html,
                  const std::vector<Embedded>& parts) {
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

    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, head.data(), head.size());

    const std::string temp = AppPath("temp");
    Buffer raw, encoded;
    int n = 0;
    for (const auto& part : parts) {
        auto size = ReadInto(part.source, raw);
        if (!size) continue;  // a file that cannot be read travels without a part
        const std::size_t encodedSize = Base64LinesSize(*size);
        char* text = encoded.Reserve(encodedSize);
        EncodeBase64Lines(reinterpret_cast<const unsigned char*>(raw.data()), *size, text);
        const std::string partHead = "\r\n" + Boundary + "\r\nContent-Type: image/" +
                                     PartType(part.name) +
                                     "\r\nContent-Transfer-Encoding: base64\r\n"
                                     "Content-Location: file://" + part.name + "\r\n\r\n";
        ok = ok && WriteAll(fd, partHead.data(), partHead.size()) &&
             WriteAll(fd, text, encodedSize);
        // The encoded lines also stay in temp as <n>_NAME, numbered in the order of embedding.
        if (++n == 1) MkDirAll(temp);
        WriteWholeFile(JoinPath(temp, std::to_string(n) + "_" + part.name),
                       std::string_view(text, encodedSize));
    }
    const std::string end = "\r\n" + Boundary + "--\r\n";
    ok = ok && WriteAll(fd, end.data(), end.size());
    return ::close(fd) == 0 && ok;
}

}  // namespace

bool Write_MHT_Archive(const std::string& target) {
    Write_Output_Page();
    const std::string temp = AppPath("temp");
    for (const auto& name : ListFiles(temp, "*.*")) Kill(JoinPath(temp, name));

    auto page = ReadWholeFile(AppPath("_output.htm"));
    ArchiveBuilder builder(page ? SplitLines(*page) : std::vector<std::string>{});
    page.reset();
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
    const bool written = Write_MHT_Archive(st.ExportTargetPath);
    st.ExportQuietly = 0;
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
