// The elements of the lists created again through the handlers a user would trigger, and the
// save tray's defaults taken from the loaded file.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "chooser/chooser.h"
#include "editing/editing.h"
#include "forms/forms.h"
#include "page/save_tray.h"
#include "shared/file_ops.h"
#include "shared/line_reader.h"
#include "shared/picture_header.h"
#include "reader/reader_p.h"
#include "shared/app_path.h"
#include "shared/paths.h"
#include "shared/picture_url.h"
#include "shared/record_file.h"
#include "shared/state.h"
#include "shared/vbstring.h"
#include "shared/web_address.h"

namespace kelvo::reader {

namespace {

// A list's lines; none when it is missing or empty.
std::vector<std::string> ListLines(const char* name) {
    auto bytes = ReadWholeFile(AppPath(name));
    if (!bytes || bytes->empty()) return {};
    return SplitLines(*bytes);
}

float Twips(const std::string& pixels) {
    const double v = Val(pixels) * 15;
    return v > 1e9 ? 1e9f : (v < -1e9 ? -1e9f : static_cast<float>(v));
}

struct Geometry {
    float left, top, width, height;
};

Geometry GeometryAt(const std::vector<std::string>& lines, std::size_t first) {
    return {Twips(lines[first]), Twips(lines[first + 1]), Twips(lines[first + 2]), Twips(lines[first + 3])};
}

// How far off the canvas an element may lie: a side of 16384 pixels, or the canvas's when it is
// larger, either way; past the left or top edge its far end counts. Farther off is off the canvas
// all the same.
constexpr float FarOffCanvas = 16384.0f * 15;

std::int64_t Pixels(float twips) { return std::llround(double(std::max(twips, 0.0f)) / 15); }

// A size no element the editor makes can have: more pixels than a picture may hold, the bound
// that import and paste apply (a picture is taken at its size up to it; a text or hotspot is
// drawn on the canvas, far within it). Every page the editor wrote passes; a page claiming more
// would have the editor draw more than memory holds.
bool SizeBeyondBound(const Geometry& g) { return ExceedsPictureMemory(Pixels(g.width), Pixels(g.height)); }

// The geometry made to fit: a size beyond the bound cut to the canvas's, the element at most
// FarOffCanvas off the canvas. True when a value was changed; a negative size, taken as none, is
// not.
bool FitToCanvas(Geometry& g) {
    const platform::PictureBox& canvas = Forms().Form1().PictureGrid;
    const Geometry read = g;
    if (SizeBeyondBound(g)) {
        g.width = std::min(g.width, canvas.Width());
        g.height = std::min(g.height, canvas.Height());
    }
    const float farW = std::max(canvas.Width(), FarOffCanvas);
    const float farH = std::max(canvas.Height(), FarOffCanvas);
    g.left = std::clamp(g.left, -farW - std::max(g.width, 0.0f), farW);
    g.top = std::clamp(g.top, -farH - std::max(g.height, 0.0f), farH);
    return g.left != read.left || g.top != read.top || g.width != read.width || g.height != read.height;
}

// The element's size in pixels once made to fit, for its memory's estimate.
std::pair<std::int64_t, std::int64_t> FittedPixels(Geometry g) {
    FitToCanvas(g);
    return {Pixels(g.width), Pixels(g.height)};
}

// The element's place on the canvas, made to fit it; an element so changed is noted ("text 2").
Geometry Fitted(Geometry g, const char* kind, int index) {
    if (FitToCanvas(g)) NoteFitted(std::string(kind) + " " + std::to_string(index));
    return g;
}

// Moved before it is shown: a shown element moved costs the window system a pass over every
// element on the canvas.
void Place(platform::Control& c, const Geometry& g) {
    c.Move(g.left, g.top, g.width < 0 ? 0 : g.width, g.height < 0 ? 0 : g.height);
    c.setVisible(true);
}

// A quoted list item's text ("" for an empty item).
std::string Unquoted(const std::string& item) {
    if (item.size() >= 2 && item.front() == '"' && item.back() == '"') return item.substr(1, item.size() - 2);
    return item;
}

// An RTF line as the text element had it: the page keeps the ">" that would close its comment
// as \'3e, which the line gets back.
std::string RtfFromComment(const std::string& line) {
    return Replace(Replace(line, "--!\\'3e", "--!>"), "--\\'3e", "-->");
}

// A picture Select Pic did not take is said in the load's message; its element stays as placed,
// without a picture. A copy that found no room keeps the page from being stored.
void NoteUntaken(const std::string& file) {
    const chooser::ImportOutcome import = chooser::Last_Import();
    if (import.end == chooser::ImportEnd::Taken) return;
    if (import.end == chooser::ImportEnd::NotCopied) NoteNotWritten(import.error);
    NoteUnreadable(file);
}

}  // namespace

void Rebuild_Pictures_From_List(RebuildProgress& progress) {
    State& s = S();
    s.ElementKind = "picture";
    s.CurrentPicIndex = 0;
    const auto lines = ListLines("display_picture_list.txt");
    if (lines.empty()) return;
    Form1& f = Forms().Form1();
    for (std::size_t i = 0; i + 5 <= lines.size(); i += 5, progress.Step()) {
        // A picture whose file cannot be had (its name no plain file name, the file missing, empty
        // or no picture Select Pic can read) keeps its element, an empty box at its place and size
        // that the user can give a picture: every later picture keeps the index of its record.
        const auto file = ReadablePicture(lines[i]);
        if (s.CurrentPicIndex >= MaxElementsOfAKind) {
            NoteBeyondCapacity("picture");
            continue;
        }
        if (const auto [w, h] = FittedPixels(GeometryAt(lines, i + 1));
            !TakePictureMemory(file.value_or(""), w, h))
            continue;
        const int n = ++s.CurrentPicIndex;
        if (!f.Pic.at(n)) f.Pic.Load(n);
        platform::PictureBox* pic = f.Pic.at(n);
        if (!pic) continue;
        Place(*pic, Fitted(GeometryAt(lines, i + 1), "picture", n));
        if (!file) continue;
        s.ChosenFilePath = *file;
        s.PngSourcePath = *file;
        Form3& f3 = Forms().Form3();
        f3.setCaption(chooser::PictureCaption);
        s.ConvertExtension = Right(lines[i], 4);
        for (platform::PictureBox* box : {&f3.PicturePreview, &f3.PicturePreviewCutout}) {
            box->setWidth(pic->Width());
            box->setHeight(pic->Height());
        }
        s.ConvertSourcePath.clear();
        s.ConvertTargetPath.clear();
        f3.Command1_MouseUp(0, 0, 0.f, 0.f);
        NoteUntaken(*file);
    }
    // The chooser stays loaded from one import to the next during a load; it goes once here, as
    // after the last import.
    if (s.CurrentPicIndex > 0) Forms().Form3.UnloadForm();
    s.PicCount = s.CurrentPicIndex;
}

void Rebuild_Texts_From_List(RebuildProgress& progress) {
    State& s = S();
    s.ElementKind = "richtextbox";
    s.CurrentTextIndex = 0;
    const auto lines = ListLines("display_text_list.txt");
    if (lines.empty()) return;
    // The engine starts its page processes while the editors are made.
    if (!editing::Renderer()) editing::Prepare_Rendering();
    Form1& f = Forms().Form1();
    std::vector<int> texts;
    std::size_t i = 0;
    while (i + 5 <= lines.size()) {
        const Geometry read = GeometryAt(lines, i + 1);
        i += 6;  // the running number, four values and the empty separator
        std::string rtf;
        for (; i < lines.size(); ++i) {
            // The list's empty line ends the text; a line of blanks is RTF text.
            if (lines[i].empty()) {
                ++i;
                break;
            }
            rtf += PrintLine(RtfFromComment(lines[i]));
        }
        if (s.CurrentTextIndex >= MaxElementsOfAKind) {
            NoteBeyondCapacity("text");
            progress.Step();
            continue;
        }
        if (const auto [w, h] = FittedPixels(read); !TakeTextMemory(w, h)) {
            progress.Step();
            continue;
        }
        const int n = ++s.CurrentTextIndex;
        const Geometry g = Fitted(read, "text", n);
        if (!f.RTBReal.at(n)) f.RTBReal.Load(n);
        if (auto* editor = f.RTBReal.at(n)) Place(*editor, g);
        if (!f.RTB.at(n)) f.RTB.Load(n);
        if (auto* face = f.RTB.at(n)) Place(*face, g);
        // The editor takes the text itself: temp.rtf is a scratch copy, which a full disk would
        // leave cut or holding the text before.
        ReplaceFileBeside(AppPath("temp.rtf"), rtf, LinkAtTarget::Replace);
        if (auto* editor = f.RTBReal.at(n)) editor->setTextRTF(rtf);
        if (auto* face = f.RTB.at(n)) face->ZOrder(0);
        texts.push_back(n);
        progress.KeepUp();
    }
    // Every face drawn in one go, then the commits in order.
    editing::Prepare_Text_Faces(texts, [&](std::size_t drawn) { progress.FacesDrawn(drawn, texts.size()); });
    for (int n : texts) {
        f.RTBReal_DblClick(n);
        progress.Step();
    }
    s.TextCount = s.CurrentTextIndex;
}

namespace {

constexpr std::size_t HotspotItems = 20;

// The link of a record, as the page's escapes give it back.
std::string LinkOf(const std::vector<std::string>& r) {
    std::string link = HtmlUnescape(Unquoted(r[6]));
    if (Unquoted(r[5]) == "4") link = ScriptUnescape(link);
    return link;
}

// Whether the link dialog's OK takes the link for the kind, by the rule it applies.
bool LinkTaken(const std::string& kind, const std::string& link) {
    return editing::Checked_Hotspot_Link(kind == "3" ? "email" : "same browser", link).has_value();
}

void FillLinkDialog(Form1& f, const std::vector<std::string>& r) {
    f.LabelHotspotCallBoxTitle.setCaption("HOTSPOT(" + r[0] + ") CALL");
    const std::string kind = Unquoted(r[5]);
    platform::OptionButton* options[] = {&f.OptionCallWebPageSameBrowser,
                                         &f.OptionCallWebPageDifferentBrowser, &f.OptionSendEmail,
                                         &f.OptionPopup};
    const int chosen = kind.size() == 1 ? kind[0] - '1' : -1;
    if (chosen >= 0 && chosen < 4)
        for (int k = 0; k < 4; ++k) options[k]->setValue(k == chosen);
    // The page keeps links escaped for where they sit; the dialog gets the link itself, without
    // the blanks around it, which OK leaves out: a link the rule takes fits in the box whole.
    f.TextHotspotLink.setText(Trim(LinkOf(r)));
    platform::CheckBox* checks[] = {&f.CheckToolbar, &f.CheckLocation,   &f.CheckDirectories, &f.CheckStatus,
                                    &f.CheckMenuBar, &f.CheckScrollBars, &f.CheckResizable};
    for (int k = 0; k < 7; ++k) checks[k]->setValue(Val(r[7 + k]) == 1 ? 1 : 0);
    platform::TextBox* place[] = {&f.TextPopupLeft, &f.TextPopupTop, &f.TextPopupWidth, &f.TextPopupHeight};
    for (int k = 0; k < 4; ++k) place[k]->setText(Unquoted(r[14 + k]));
}

void DrawHotspot(Form1& f, const Geometry& g) {
    f.LabelHotspot_Click();
    const float left = f.PictureFake.Left(), top = f.PictureFake.Top();
    f.PictureFake_MouseDown(0, 0, left, top);
    f.PictureFake_MouseMove(0, 0, 0.f, 0.f);
    f.FakeShape.setWidth(g.width < 0 ? 0 : g.width);
    f.FakeShape.setHeight(g.height < 0 ? 0 : g.height);
    f.PictureFake_MouseUp(0, 0, left + f.PictureFake.Width(), top + f.PictureFake.Height());
}

}  // namespace

void Rebuild_Hotspots_From_List(RebuildProgress& progress) {
    State& s = S();
    s.ElementKind = "hotspot";
    s.CurrentHotspotIndex = 0;
    const auto lines = ListLines("display_hotspot_list.txt");
    if (lines.empty()) return;
    Form1& f = Forms().Form1();
    for (std::size_t i = 0; i + HotspotItems <= lines.size(); i += HotspotItems, progress.Step()) {
        const std::vector<std::string> r(lines.begin() + static_cast<long>(i),
                                         lines.begin() + static_cast<long>(i + HotspotItems));
        const std::string kind = Unquoted(r[5]);
        if (kind != "1" && kind != "2" && kind != "3" && kind != "4") continue;
        // A hotspot past the capacity, or one whose link the dialog would refuse, is said once at
        // the end of the load rather than with a message box each.
        if (s.CurrentHotspotIndex >= MaxElementsOfAKind) {
            NoteBeyondCapacity("hotspot");
            continue;
        }
        s.ReadHotspotIndex = CInt(Val(r[0]));
        Geometry g{Twips(Unquoted(r[1])), Twips(Unquoted(r[2])), Twips(Unquoted(r[3])),
                   Twips(Unquoted(r[4]))};
        const bool fitted = FitToCanvas(g);
        if (!TakeHotspotMemory(Pixels(g.width), Pixels(g.height))) continue;
        DrawHotspot(f, g);
        if (fitted) NoteFitted("hotspot " + std::to_string(s.CurrentHotspotIndex));
        if (auto* hotspot = f.Hotspot.at(s.CurrentHotspotIndex)) Place(*hotspot, g);
        // A refused link leaves the hotspot with the record its drawing wrote (the same browser,
        // no link), as the dialog's refusal would.
        if (const std::string link = LinkOf(r); !LinkTaken(kind, link)) {
            NoteRefusedLink(link, kind == "3");
            continue;
        }
        FillLinkDialog(f, r);
        f.CommandHotspotCallOK_Click();
    }
}

void Set_Save_Defaults_From_Loaded_Page() {
    State& s = S();
    const std::string name = Mid(s.LoadPagePath, static_cast<long long>(s.LoadPageFolder.size()) + 2);
    if (name == "_output.mht") return;
    std::string pageName = name, folder;
    if (LCase(Right(name, 4)) == ".mht") {
        pageName = Left(name, static_cast<long long>(name.size()) - 3) + "htm";
        folder = "pictures";
    } else {
        PageLines f(s.LoadPagePath);
        std::string line;
        bool found = false;
        while (!found && f.Next(line)) found = BeginsWith(line, "<div id='picture");
        if (!found) return;
        const auto p = InStr(LCase(line), "background-image:url(");
        if (p == 0) return;
        const long long start = p + 21;
        const auto close = InStr(start, line, ")");
        const std::string address = close ? Mid(line, start, close - start) : Mid(line, start);
        folder = SplitFolderAndName(address, true).folder;
        // A folder beside the page was written %-encoded; a web address stays as written.
        if (InStr(folder, "://") == 0) folder = UrlDecodePath(folder);
    }
    Form3& f3 = Forms().Form3();
    f3.TextSaveWebpageName.setText(pageName);
    s.SavePageName = pageName;
    page::Show_Picture_Folder(f3, folder);
    s.PicturesFolderName = folder;
}

}  // namespace kelvo::reader
