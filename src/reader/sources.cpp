// Where a page's pictures come from: the picture folder beside the page, the "for upload"
// folder, or (after the question) the web; local copies go into App.Path/download.

#include <cerrno>
#include <filesystem>

#include "reader/reader_p.h"
#include "shared/app_path.h"
#include "shared/file_ops.h"
#include "shared/paths.h"
#include "shared/picture_header.h"
#include "shared/picture_url.h"
#include "shared/state.h"
#include "shared/vbstring.h"
#include "shared/web_address.h"

namespace kelvo::reader {

std::optional<std::string> QuotedAfter(const std::string& line, std::string_view lowerKey) {
    const auto p = InStr(LCase(line), lowerKey);
    if (p == 0) return std::nullopt;
    const long long start = p + static_cast<long long>(lowerKey.size());
    const auto q = InStr(start, line, "'");
    if (q == 0) return std::nullopt;
    return Mid(line, start, q - start);
}

std::string WebPictureName(const std::string& r) { return AddressFileName(r); }

std::optional<std::string> LocalFilePath(std::string_view reference) {
    if (!StartsWithNoCase(reference, "file:///")) return std::nullopt;
    std::string path = UrlDecodePath(reference.substr(7));
    if (path.find('\0') != std::string::npos) return std::nullopt;
    return path;
}

namespace {

enum class Decider { None, Body, Picture, Anchor };

// The text between the first "(" and the next ")".
std::optional<std::string> Parenthesised(const std::string& line) {
    const auto p = InStr(line, "(");
    const auto q = p ? InStr(p, line, ")") : 0;
    if (q == 0) return std::nullopt;
    return Mid(line, p + 1, q - p - 1);
}

bool IsAnchor(const std::string& line) { return BeginsWith(line, "<a href='"); }

// The file a page names `encodedName` in `folder`: under the decoded name, or as written when
// only that file exists. nullopt (the name noted as skipped) when the name is no plain leaf.
std::optional<std::string> NamedFile(const std::string& folder, const std::string& encodedName) {
    const auto name = DecodedLeaf(encodedName);
    if (!name) {
        NoteSkippedName(encodedName);
        return std::nullopt;
    }
    std::string source = folder + "/" + *name;
    if (!FileExists(source) && DecodedLeaf(Replace(encodedName, "%", "%25")))
        source = folder + "/" + encodedName;
    return source;
}

// Copies the file a page names from `folder` into download under the name given to it
// (DownloadTarget), whole or not at all, recorded as the load's; a copy that finds no room is kept
// (NoteNotWritten).
bool CopyIntoDownload(const std::string& folder, const std::string& encodedName) {
    const auto source = NamedFile(folder, encodedName);
    if (!source) return false;
    errno = 0;
    if (CopyIntoDownloadAs(*source, *DownloadTarget(encodedName))) return true;
    NoteNotWritten();
    return false;
}

// A file the page names in download itself is read there, as it is: no copy.
void ReadInDownload(const std::string& folder, const std::string& encodedName) {
    if (const auto source = NamedFile(folder, encodedName)) ReadWhereItLies(*source);
}

// The folder the page read really lies in (links and ".." resolved), however it was reached.
std::string RealPageFolder() {
    std::error_code ec;
    const auto real = std::filesystem::weakly_canonical(Page_Read(), ec);
    return ec ? S().LoadPageFolder : real.parent_path().string();
}

// The page's own folder, or a folder beside it named by the page (under either spelling).
std::optional<std::string> FolderBesidePage(const std::string& head) {
    const std::string base = RealPageFolder();
    if (head.empty()) return base;
    const auto leaf = DecodedLeaf(head);
    if (!leaf) {
        NoteSkippedName(head);
        return std::nullopt;
    }
    if (!FolderExists(base + "/" + *leaf) && FolderExists(base + "/" + head) &&
        DecodedLeaf(Replace(head, "%", "%25")))
        return base + "/" + head;
    return base + "/" + *leaf;
}

std::string AfterFirstSlash(const std::string& r) {
    const auto p = InStr(r, "/");
    return p ? Mid(r, p + 1) : r;
}

// The folder the relative road copies from: the deciding reference's head folder beside the page.
std::optional<std::string> HeadFolder(const std::string& reference) {
    const auto slash = InStr(reference, "/");
    return FolderBesidePage(slash ? Left(reference, slash - 1) : "");
}

// Each file the relative road takes from `folder`, by the name the page gives it; references to
// local files by their whole path (LocalFilePath) are taken on their own.
template <class Take>
void ForEachRelativeName(const std::string& folder, Take take) {
    PageLines f(Page_Read());
    std::string line;
    while (f.Next(line)) {
        if (BeginsWith(line, "<body bgcolor='")) {
            if (auto b = QuotedAfter(line, "background='"); b && !b->empty() && !LocalFilePath(*b))
                take(folder, AfterFirstSlash(*b));
        } else if (BeginsWith(line, "<div id='picture")) {
            if (auto r = Parenthesised(line); r && !LocalFilePath(*r)) take(folder, AfterFirstSlash(*r));
        } else if (IsAnchor(line)) {
            take(folder, std::string("transparent.gif"));
        }
    }
}

// Every reference of the page, whatever its line.
template <class Take>
void ForEachReference(Take take) {
    PageLines f(Page_Read());
    std::string line;
    while (f.Next(line)) {
        std::optional<std::string> r;
        if (BeginsWith(line, "<body bgcolor='"))
            r = QuotedAfter(line, "background='");
        else if (BeginsWith(line, "<div id='picture"))
            r = Parenthesised(line);
        else if (IsAnchor(line))
            r = QuotedAfter(line, "src='");
        if (r && !r->empty()) take(*r);
    }
}

// A file named by its whole path that holds a picture: only such a file is copied, so that a page
// cannot have any file of the machine copied into the working area.
bool LocalPicture(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec) && PictureFileType(path);
}

// The pictures the page names by their whole path: read where they lie when they lie in
// download, else copied there (`copy`), each under the name the redirection gives its leaf. A file
// that is no picture is not taken, and is said as a picture that could not be read.
void TakeLocalFiles(bool copy) {
    ForEachReference([copy](const std::string& reference) {
        const auto path = LocalFilePath(reference);
        if (!path) return;
        const std::string folder = FolderOf(*path), leaf = ReferenceLeaf(reference, false);
        if (DecodedLeaf(leaf) != LeafOf(*path)) {
            NoteSkippedName(leaf);
        } else if (Is_Download_Folder(folder)) {
            if (!copy) ReadInDownload(folder, leaf);
        } else if (copy && LocalPicture(*path)) {
            CopyIntoDownload(folder, leaf);
        }
    });
}

// One probe: the reference's folder becomes the web source, its file is copied from "for upload".
bool Probe(const std::string& reference, const std::string& forUpload) {
    const AddressFolderAndName split = SplitFolderAndName(reference);
    S().InternetImageSource = split.folder;
    return CopyIntoDownload(forUpload, WebPictureName(reference));
}

SourceOutcome CopyFromUploadFolder() {
    const std::string forUpload = RealPageFolder() + "/for upload";
    std::string line, firstPicture, firstAnchor;
    std::vector<std::string> pictures, anchors;
    std::string background;
    bool havePicture = false, haveAnchor = false;
    {
        PageLines f(Page_Read());
        bool body = false;
        while (f.Next(line)) {
            if (!body && BeginsWith(line, "<body bgcolor='")) {
                body = true;
                background = QuotedAfter(line, "background='").value_or("");
                if (LocalFilePath(background)) background.clear();
            } else if (BeginsWith(line, "<div id='picture")) {
                const auto r = Parenthesised(line);
                if (r && LocalFilePath(*r)) continue;
                havePicture = true;
                if (r) pictures.push_back(*r);
            } else if (IsAnchor(line)) {
                const auto r = QuotedAfter(line, "src='");
                if (r && LocalFilePath(*r)) continue;
                if (!haveAnchor) firstAnchor = r.value_or("");
                haveAnchor = true;
                if (r) anchors.push_back(*r);
            }
        }
    }
    if (!background.empty() && !Probe(background, forUpload)) return SourceOutcome::ProbeFailed;
    bool pictureMissing = false;
    if (havePicture) {
        if (pictures.empty() || !Probe(pictures.front(), forUpload)) return SourceOutcome::ProbeFailed;
        for (const auto& r : pictures)
            if (!CopyIntoDownload(forUpload, WebPictureName(r))) pictureMissing = true;
    }
    if (haveAnchor) {
        if (!Probe(firstAnchor, forUpload)) return SourceOutcome::ProbeFailed;
        for (const auto& r : anchors) CopyIntoDownload(forUpload, WebPictureName(r));
        return SourceOutcome::Copied;
    }
    return pictureMissing ? SourceOutcome::ProbeFailed : SourceOutcome::Copied;
}

}  // namespace

bool Is_Internet_Absolute(const std::string& r, std::string& prefix) {
    bool nested = false;
    prefix.clear();
    for (long long i = static_cast<long long>(r.size()); i >= 1 && !nested; --i) {
        if (r[static_cast<std::size_t>(i - 1)] != '/') continue;
        prefix = Left(r, i);
        if (i >= 3 && InStr(Left(r, i - 2), "/") != 0) nested = true;
    }
    const std::string lower = LCase(r);
    return InStr(lower, "http://") != 0 || InStr(r, ":") != 0 || nested ||
           (InStr(lower, "www.") != 0 && InStr(lower, ".com") != 0);
}

SourceOutcome Fetch_Pictures_From_Source() {
    State& s = S();
    std::string line, reference;
    Decider decider = Decider::None;
    PageLines f(Page_Read());
    // References to local files by their whole path decide nothing: each is read from its path.
    while (decider == Decider::None && f.Next(line)) {
        if (BeginsWith(line, "<body bgcolor='")) {
            if (Contains(line, "background=''")) continue;
            auto b = QuotedAfter(line, "background='");
            if (!b) return SourceOutcome::NotCompatible;
            if (LocalFilePath(*b)) continue;
            reference = *b;
            decider = Decider::Body;
        } else if (BeginsWith(line, "<div id='picture")) {
            auto r = Parenthesised(line);
            if (!r) return SourceOutcome::NotCompatible;
            if (LocalFilePath(*r)) continue;
            reference = *r;
            decider = Decider::Picture;
        } else if (BeginsWith(line, "<a href=") && Contains(line, "<img name='transparent'")) {
            auto r = QuotedAfter(line, "src='");
            if (!r) return SourceOutcome::NotCompatible;
            if (LocalFilePath(*r)) continue;
            reference = *r;
            decider = Decider::Anchor;
        }
    }

    std::string prefix;
    const bool web = decider != Decider::None && Is_Internet_Absolute(reference, prefix);
    if (decider != Decider::None) s.PictureSourceKind = web ? "internet absolute" : "relative";
    if (decider == Decider::Picture)
        while (f.Next(line))
            if (BeginsWith(line, "<div id='picture") && InStr(line, prefix) == 0 &&
                !LocalFilePath(Parenthesised(line).value_or("")))
                return SourceOutcome::NotCompatible;

    bool localFiles = false;
    ForEachReference([&localFiles](const std::string& r) { localFiles = localFiles || LocalFilePath(r); });
    if (decider == Decider::None && !localFiles) return SourceOutcome::NoReference;
    MkDirAll(AppPath("download"));
    // What the page reads in download itself is the user's: read where it lies, never removed nor
    // copied. Only then does download lose the files earlier loads left there.
    const auto folder =
        decider == Decider::None || web ? std::optional<std::string>() : HeadFolder(reference);
    const bool inPlace = folder && Is_Download_Folder(*folder);
    if (inPlace) ForEachRelativeName(*folder, ReadInDownload);
    TakeLocalFiles(false);
    EmptyDownloadFolder();
    TakeLocalFiles(true);
    if (decider == Decider::None) return SourceOutcome::Copied;
    if (web) return CopyFromUploadFolder();
    if (folder && !inPlace) ForEachRelativeName(*folder, CopyIntoDownload);
    return SourceOutcome::Copied;
}

}  // namespace kelvo::reader
