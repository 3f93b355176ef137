// Where a page's pictures come from: the picture folder beside the page, the "for upload"
// folder, or (after the question) the web; local copies go into App.Path/download.

#include <cerrno>
#include <filesystem>

#include "reader/reader_p.h"
#include "shared/app_path.h"
#include "shared/file_ops.h"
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

// Copies a file named by the page from `folder` into download under the name given to it
// (DownloadTarget), whole or not at all; a copy that finds no room is kept (NoteNotWritten). The
// source is looked for under the decoded name, then as written.
bool CopyIntoDownload(const std::string& folder, const std::string& encodedName) {
    const auto name = DecodedLeaf(encodedName);
    const auto target = DownloadTarget(encodedName);
    if (!name || !target) {
        NoteSkippedName(encodedName);
        return false;
    }
    std::string source = folder + "/" + *name;
    if (!FileExists(source) && DecodedLeaf(Replace(encodedName, "%", "%25")))
        source = folder + "/" + encodedName;
    errno = 0;
    if (CopyFileBeside(source, *target, LinkAtTarget::Replace)) return true;
    NoteNotWritten();
    return false;
}

// The page's own folder, or a folder beside it named by the page (under either spelling).
std::optional<std::string> FolderBesidePage(const std::string& head) {
    const std::string base = S().LoadPageFolder;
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

void CopyRelative(const std::optional<std::string>& folder) {
    if (!folder) return;
    PageLines f(Page_Read());
    std::string line;
    while (f.Next(line)) {
        if (BeginsWith(line, "<body bgcolor='")) {
            if (auto b = QuotedAfter(line, "background='"); b && !b->empty())
                CopyIntoDownload(*folder, AfterFirstSlash(*b));
        } else if (BeginsWith(line, "<div id='picture")) {
            if (auto r = Parenthesised(line)) CopyIntoDownload(*folder, AfterFirstSlash(*r));
        } else if (IsAnchor(line)) {
            CopyIntoDownload(*folder, "transparent.gif");
        }
    }
}

// One probe: the reference's folder becomes the web source, its file is copied from "for upload".
bool Probe(const std::string& reference, const std::string& forUpload) {
    const AddressFolderAndName split = SplitFolderAndName(reference);
    S().InternetImageSource = split.folder;
    return CopyIntoDownload(forUpload, WebPictureName(reference));
}

SourceOutcome CopyFromUploadFolder() {
    const std::string forUpload = S().LoadPageFolder + "/for upload";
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
            } else if (BeginsWith(line, "<div id='picture")) {
                havePicture = true;
                if (auto r = Parenthesised(line)) pictures.push_back(*r);
            } else if (IsAnchor(line)) {
                if (!haveAnchor) firstAnchor = QuotedAfter(line, "src='").value_or("");
                haveAnchor = true;
                if (auto r = QuotedAfter(line, "src='")) anchors.push_back(*r);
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
    while (decider == Decider::None && f.Next(line)) {
        if (BeginsWith(line, "<body bgcolor='")) {
            if (Contains(line, "background=''")) continue;
            auto b = QuotedAfter(line, "background='");
            if (!b) return SourceOutcome::NotCompatible;
            reference = *b;
            decider = Decider::Body;
        } else if (BeginsWith(line, "<div id='picture")) {
            auto r = Parenthesised(line);
            if (!r) return SourceOutcome::NotCompatible;
            reference = *r;
            decider = Decider::Picture;
        } else if (BeginsWith(line, "<a href=") && Contains(line, "<img name='transparent'")) {
            auto r = QuotedAfter(line, "src='");
            if (!r) return SourceOutcome::NotCompatible;
            reference = *r;
            decider = Decider::Anchor;
        }
    }
    if (decider == Decider::None) return SourceOutcome::NoReference;

    std::string prefix;
    const bool web = Is_Internet_Absolute(reference, prefix);
    s.PictureSourceKind = web ? "internet absolute" : "relative";
    if (decider == Decider::Picture)
        while (f.Next(line))
            if (BeginsWith(line, "<div id='picture") && InStr(line, prefix) == 0)
                return SourceOutcome::NotCompatible;

    MkDirAll(AppPath("download"));
    if (web) {
        EmptyDownloadFolder();
        return CopyFromUploadFolder();
    }
    // Pictures kept in download itself are the user's: they stay, and their copies take names
    // of their own beside them.
    const auto folder = HeadFolder(reference);
    if (!folder || !Is_Download_Folder(*folder)) EmptyDownloadFolder();
    CopyRelative(folder);
    return SourceOutcome::Copied;
}

}  // namespace kelvo::reader
