#include "output/mht_export.h"

#include <unistd.h>

#include <cstdlib>
#include <future>
#include <map>
#include <memory>
#include <string_view>
#include <system_error>
#include <vector>

#include "output/encoded_parts.h"
#include "output/escape.h"
#include "output/page_writer.h"
#include "output/picture_names.h"
#include "shared/app_path.h"
#include "shared/elements.h"
#include "shared/file_ops.h"
#include "shared/folder_list.h"
#include "shared/picture_url.h"
#include "shared/vbstring.h"

namespace kelvo::output {
namespace {

const std::string Boundary = "------=_NextPart_message";
// The kept encoded texts (see encoded_parts.h), hidden in the working area.
constexpr const char* KeptPartsFolder = ".archive-parts";

struct Embedded {
    std::string source;  // the file to embed
    std::string name;    // NAME: the part's Content-Location after "file://", and its Content-ID
    // The wallpaper's working copy and the hotspot picture lie outside the step folders: the
    // working copy is made anew whenever a page is written, so it is held open from the start.
    bool outsideSteps = false;
};

// The HTML refers to a part by "cid:" and the part's Content-ID, which a browser showing the
// archive may load (it may load no file: address from it); the Content-Location line keeps
// "file://" and the same NAME, by which the page reader finds the part.
std::string PartReference(const std::string& name) { return "cid:" + name; }

class ArchiveBuilder {
public:
    explicit ArchiveBuilder(std::vector<PageLine> lines) : lines_(std::move(lines)) {}

    // A line of the page in ASCII (see AsciiReferences): the HTML part says it is Windows-1252,
    // the page's own head says iso-8859-1, and a browser showing the archive may take it as
    // neither. The saved page keeps its bytes.
    void Line(std::string_view text) { CommentLine(AsciiReferences(text)); }
    // A line inside a text's RTF comment, as it stands: the page reader takes the RTF back from
    // it, and no browser shows it.
    void CommentLine(std::string_view text) {
        html_ += text;
        html_ += "\r\n";
    }
    std::string& html() { return html_; }
    std::vector<Embedded>& parts() { return parts_; }

    // Files are read and encoded when the archive is written, in this order.
    void Embed(const std::string& source, const std::string& name, bool outsideSteps = false) {
        parts_.push_back({source, name, outsideSteps});
    }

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
            case LineRole::HotspotDiv:
            case LineRole::HotspotClose:
                Line(line.text);
                break;
            case LineRole::CommentOpen:
            case LineRole::RtfLine:
            case LineRole::CommentClose:
                CommentLine(line.text);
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
    Embed(AppPath("wallpaper", line.file), name, true);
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
        Embed(AppPath("transparent.gif"), "transparent.gif", true);
    }
}

std::string PartType(const std::string& name) {
    std::string type = LCase(Right(name, 3));
    return type == "jpg" ? "jpeg" : type;
}

std::string ArchiveHead(const std::string& html) {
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
    return head;
}

std::string PartHead(const std::string& name) {
    return "\r\n" + Boundary + "\r\nContent-Type: image/" + PartType(name) +
           "\r\nContent-Transfer-Encoding: base64\r\n"
           "Content-ID: <" +
           name +
           ">\r\n"
           "Content-Location: file://" +
           name + "\r\n\r\n";
}

// One embedded file as the page on show named it.
struct PlannedPart {
    Embedded file;
    FileStamp stamp;                  // the file when the page was taken
    std::optional<EncodedText> kept;  // its text from an earlier archive
    OpenFile held;                    // a file outside the step folders, open since then
};

// An archive as the page on show asks for it, taken on the window thread; writing it touches
// nothing but the files named here, so it may run on another thread.
struct ArchiveJob {
    std::string target, temp;
    LinkAtTarget link = LinkAtTarget::Follow;
    std::string head;  // everything before the picture parts
    std::vector<PlannedPart> parts;
};

ArchiveJob PlanArchive(const std::string& target, LinkAtTarget link, const EncodedParts& encoded) {
    WorkingPage page = Write_Working_Page();
    ArchiveBuilder builder(std::move(page.lines));
    builder.BuildHtmlPart();
    ArchiveJob job{target, AppPath("temp"), link, ArchiveHead(builder.html()), {}};
    for (Embedded& file : builder.parts()) {
        PlannedPart part{std::move(file), {}, std::nullopt, {}};
        if (part.file.outsideSteps) {
            part.held = OpenFile::ForReading(part.file.source, &part.stamp);
            if (part.held) part.kept = encoded.Find(part.stamp);
        } else if (StampOf(part.file.source, part.stamp)) {
            part.kept = encoded.Find(part.stamp);
        }
        job.parts.push_back(std::move(part));
    }
    return job;
}

struct ReadyPart {
    std::string name;
    FileStamp source;
    EncodedText text;
};

// The part's encoded text: kept from an earlier archive (or an earlier part of this one), or
// encoded now. nullopt when the file cannot be read: it travels without a part.
std::optional<EncodedText> TextOf(PlannedPart& part, EncodedParts& encoded) {
    if (part.kept && part.kept->Intact()) return part.kept;
    OpenFile source = std::move(part.held);
    if (!source && !part.file.outsideSteps) source = OpenFile::ForReading(part.file.source, &part.stamp);
    if (!source) return std::nullopt;
    if (auto again = encoded.Find(part.stamp); again && again->Intact()) return again;
    return encoded.Encode(source.fd(), part.stamp);
}

// The encoded lines also stay in temp as <n>_NAME, numbered in the order of embedding: linked
// to the kept text where the file system allows it, written out otherwise.
void LeaveInTemp(const std::string& temp, const std::vector<ReadyPart>& ready) {
    EmptyFolder(temp);
    int n = 0;
    for (const ReadyPart& part : ready) {
        const std::string path = JoinPath(temp, std::to_string(++n) + "_" + part.name);
        const EncodedText& text = part.text;
        if (text.file.empty())
            WriteWholeFile(path, text.bytes);
        else if (::link(text.file.c_str(), path.c_str()) != 0)
            FileCopy(text.file, path);
    }
}

bool CopyText(FileBeside& archive, const EncodedText& text) {
    if (text.file.empty()) return archive.Write(text.bytes);
    const OpenFile kept = text.Open();
    return kept && archive.WriteFrom(kept.fd(), text.size());
}

// Written beside and renamed: a write that fails leaves the older archive whole.
bool WriteArchive(ArchiveJob& job, EncodedParts& encoded) {
    std::vector<ReadyPart> ready;
    for (PlannedPart& part : job.parts)
        if (auto text = TextOf(part, encoded))
            ready.push_back({part.file.name, part.stamp, std::move(*text)});
    LeaveInTemp(job.temp, ready);

    FileBeside archive(job.target, job.link);
    archive.Write(job.head);
    for (const ReadyPart& part : ready) {
        archive.Write(PartHead(part.name));
        CopyText(archive, part.text);
    }
    archive.Write("\r\n" + Boundary + "--\r\n");
    const bool written = archive.Commit();

    std::vector<FileStamp> sources;
    for (const ReadyPart& part : ready) sources.push_back(part.source);
    encoded.KeepOnly(sources);
    return written;
}

// The archive writer: the kept texts, and the archive being written in the background, which
// holds them meanwhile.
struct Finished {
    bool written = false;
    EncodedParts encoded;
};
struct Writer {
    EncodedParts encoded;
    std::future<Finished> running;
    bool failed = false;  // a background archive failed since Finish_MHT_Archive last said so
};

Writer& TheWriter() {
    static Writer writer;
    return writer;
}

// Waits for the archive under way and takes the kept texts back.
void Collect(Writer& w) {
    if (!w.running.valid()) return;
    try {
        Finished done = w.running.get();
        w.encoded = std::move(done.encoded);
        w.failed = w.failed || !done.written;
    } catch (const std::exception&) {
        w.encoded = EncodedParts();
        w.failed = true;
    }
}

// The kept texts of this working area (a new working area starts with none).
EncodedParts& EncodedFor(Writer& w) {
    const std::string folder = AppPath(KeptPartsFolder);
    if (w.encoded.folder() != folder) w.encoded = EncodedParts(folder);
    return w.encoded;
}

// However the process ends, the archive under way lands first: ended in the middle, it would
// leave its scratch file and half-written parts in the working area.
void FinishAtEnd() { Collect(TheWriter()); }

void FinishAtEveryEnd() {
    static const bool registered = [] {
        std::atexit(FinishAtEnd);
        std::at_quick_exit(FinishAtEnd);
        return true;
    }();
    (void)registered;
}

}  // namespace

bool Write_MHT_Archive(const std::string& target) {
    Writer& w = TheWriter();
    Collect(w);
    EncodedParts& encoded = EncodedFor(w);
    ArchiveJob job = PlanArchive(target, LinkAtTarget::Follow, encoded);
    return WriteArchive(job, encoded);
}

void Start_MHT_Archive(const std::string& target) {
    Writer& w = TheWriter();
    FinishAtEveryEnd();
    Collect(w);
    auto job = std::make_shared<ArchiveJob>(PlanArchive(target, LinkAtTarget::Replace, EncodedFor(w)));
    auto encoded = std::make_shared<EncodedParts>(std::move(w.encoded));
    auto write = [job, encoded] {
        const bool written = WriteArchive(*job, *encoded);
        return Finished{written, std::move(*encoded)};
    };
    try {
        w.running = std::async(std::launch::async, write);
    } catch (const std::system_error&) {
        // No thread to be had: written here and now.
        std::promise<Finished> now;
        now.set_value(write());
        w.running = now.get_future();
    }
}

bool Finish_MHT_Archive() {
    Writer& w = TheWriter();
    Collect(w);
    return !std::exchange(w.failed, false);
}

}  // namespace kelvo::output
