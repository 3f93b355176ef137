// The paste: Ctrl+V on the bare canvas makes a new element of the current kind at the paste
// point from what the last cut or copy left; Ctrl+V on a picture gives it the clipboard
// picture. A new element takes the first free index of its kind; each paste ends with its
// snapshot.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "canvas/handlers.h"
#include "canvas/procedures.h"
#include "chooser/chooser.h"
#include "clipboard/clipboard.h"
#include "clipboard/clipboard_internal.h"
#include "forms/forms.h"
#include "forms/wiring.h"
#include "platform/core/clipboard.h"
#include "platform/core/events.h"
#include "platform/core/interaction.h"
#include "shared/app_path.h"
#include "shared/elements.h"
#include "shared/file_ops.h"
#include "shared/folder_list.h"
#include "shared/line_reader.h"
#include "shared/paths.h"
#include "shared/record_file.h"
#include "shared/state.h"
#include "snapshots/snapshots.h"

namespace kelvo::clipboard {

namespace pf = kelvo::platform;

namespace {

constexpr pf::Color MaskWhite = 0xFFFFFF;
constexpr int MaxIndex = 9999;

void Count_New_Element(int16_t& count, int i) { count = int16_t(std::max(i, std::min(count + 1, MaxIndex))); }

template <class T>
T* Load_Member(pf::ControlArray<T>& arr, int i) {
    arr.Load(i);  // a hidden member is reused as it is
    return arr.at(i);
}

void Place(pf::Control& el) {
    const State& s = S();
    el.Move(s.PasteX, s.PasteY, s.CopiedWidth, s.CopiedHeight);
}

void Show_In_Front(pf::Control& el) {
    el.setVisible(true);
    el.ZOrder(0);
}

std::string Pictures(const std::string& name) { return AppPath("pictures", name); }

// ---- picture on the canvas -----------------------------------------------------------------

// The base of the pasted file: the cut or copied picture's tail less its extension, marker
// included. A picture copied without a file of its own gets "<marker>clipboard", so that the
// file still begins "<i>_" and the page finds it.
std::string Pasted_Picture_Base() {
    const State& s = S();
    const std::string& tail = s.CopiedPictureNameTail;
    if (tail.size() > 4 && tail[0] == '_') return tail.substr(0, tail.size() - 4);
    return s.PictureAutosizeMarker + "clipboard";
}

// The conversion of the stored .bmp by Save BMPs As. The .bmp stays when no converted copy
// could be made, so the element keeps a file.
void Convert_Pasted_Bmp(const std::string& bmpPath, const std::string& targetWithoutExt) {
    State& s = S();
    s.ConvertSourcePath = bmpPath;
    if (!chooser::Save_Temp_Picture()) return;
    const std::string& ext = s.ConvertExtension;
    if (ext != ".jpg" && ext != ".gif" && ext != ".png") return;
    if (FileCopy(AppPath("temp" + ext), targetWithoutExt + ext)) Kill(bmpPath);
}

void Paste_Picture_On_Canvas(Form1& f) {
    State& s = S();
    const std::optional<pf::Picture> pic = Clipboard_Picture();
    if (!pic) {
        pf::Beep();  // nothing to paste; the cut picture and its file stay
        return;
    }
    f.ControlPanel.setVisible(true);
    canvas::Reset_Picture_Backgrounds();
    const bool completesCut = s.PictureCutPending == 1;
    const bool cutTookPicture = completesCut && Cut().cutTookPicture && s.CutPictureIndex;
    s.PictureCutPending = 0;
    if (cutTookPicture) f.Pic.Unload(*s.CutPictureIndex);
    const int i = canvas::First_Free_Index([&f](int n) {
        const pf::PictureBox* p = f.Pic.at(n);
        return !p || !p->Visible();
    });
    if (i == 0) {
        pf::Beep();
        return;
    }
    s.NewElementIndex = int16_t(i);
    s.CurrentPicIndex = int16_t(i);
    pf::PictureBox* p = Load_Member(f.Pic, i);
    if (!p) return;
    Place(*p);
    p->setAutoSize(f.PictureAutosize.Checked());
    p->setPicture(*pic);
    Show_In_Front(*p);
    Count_New_Element(s.PicCount, i);
    Delete_Picture_Files_Of_Index(i);
    if (cutTookPicture) Delete_Pending_Cut_File(i);
    const std::string target = Pictures(std::to_string(i) + Pasted_Picture_Base());
    const std::string bmpPath = target + ".bmp";
    pf::SavePicture(p->Image(), bmpPath);
    if (!f.BMP.Checked()) Convert_Pasted_Bmp(bmpPath, target);
    snapshots::Take_Snapshot();
}

// ---- hotspot on the canvas -----------------------------------------------------------------

void Copy_Snapshot_Link_Record(int from, int to) {
    const std::string step = AppPath(SnapshotFolderName(S().UndoMax));
    FileCopy(JoinPath(step, HotspotLinkFileName(from)), JoinPath(step, HotspotLinkFileName(to)));
}

// A cut hotspot's record moves to the new one while the cut hotspot is gone; once an element
// lives at that index again the record is its own and is copied instead. The newest step gets
// a copy, never a move, so that step keeps the link of the hotspot it lists.
void Paste_Link_Record(Form1& f, int i) {
    const State& s = S();
    const int from = s.CutHotspotIndex > 0 ? s.CutHotspotIndex : s.CopiedHotspotIndex;
    if (from <= 0 || from == i) return;
    const std::string source = AppPath(HotspotLinkFileName(from));
    const std::string target = AppPath(HotspotLinkFileName(i));
    const SurfaceFace* owner = f.Hotspot.at(from);
    const bool ownerLives = owner && owner->Visible();
    if (s.CutHotspotIndex > 0 && !ownerLives) {
        Kill(target);
        std::error_code ec;
        std::filesystem::rename(source, target, ec);
    } else {
        FileCopy(source, target);
    }
    Copy_Snapshot_Link_Record(from, i);
}

void Paste_Hotspot_On_Canvas(Form1& f) {
    State& s = S();
    const int i = canvas::First_Free_Index([&f](int n) {
        const SurfaceFace* h = f.Hotspot.at(n);
        return !h || !h->Visible();
    });
    if (i == 0) {
        pf::Beep();
        return;
    }
    s.NewElementIndex = int16_t(i);
    s.CurrentHotspotIndex = int16_t(i);
    SurfaceFace* h = Load_Member(f.Hotspot, i);
    if (!h) return;
    Place(*h);
    if (auto face = pf::LoadPicture(AppPath("clone_picture.bmp"))) h->setPicture(*face);
    if (auto mask = pf::LoadPicture(AppPath("clone_maskpicture.bmp"))) h->setMaskPicture(*mask);
    Show_In_Front(*h);
    Count_New_Element(s.HotspotCount, i);
    Paste_Link_Record(f, i);
    snapshots::Take_Snapshot();
}

// ---- text on the canvas --------------------------------------------------------------------

// A text element being edited has its face hidden; it is taken, or the paste would replace
// its text.
bool Text_Index_Free(Form1& f, int n) {
    const SurfaceFace* face = f.RTB.at(n);
    if (!face) return true;
    if (face->Visible()) return false;
    const TextEditorPort& editors = TextEditors();
    return !(editors.Visible && editors.Visible(n));
}

std::string Without_Trailing_Line_Ends(std::string text) {
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
    return text;
}

void Paste_Text_On_Canvas(Form1& f) {
    State& s = S();
    const TextEditorPort& editors = TextEditors();
    if (!editors.Load || !editors.Open) return;  // no text editors on this window
    const int i = canvas::First_Free_Index([&f](int n) { return Text_Index_Free(f, n); });
    if (i == 0) {
        pf::Beep();
        return;
    }
    s.NewElementIndex = int16_t(i);
    s.CurrentTextIndex = int16_t(i);
    if (!editors.Load(i)) return;
    SurfaceFace* face = Load_Member(f.RTB, i);
    if (!face) return;
    const std::string rtf = pf::Clipboard::GetText(pf::vbCFRTF);
    editors.Open(i, s.PasteX, s.PasteY, s.CopiedWidth, s.CopiedHeight, rtf);
    Count_New_Element(s.TextCount, i);
    Place(*face);
    Show_In_Front(*face);
    // The commit replaces the clipboard content; the RTF goes through clipboard_temp.rtf.
    pf::DoEvents();
    const std::string tempRtf = AppPath("clipboard_temp.rtf");
    WriteWholeFile(tempRtf, PrintLine(rtf));
    pf::DoEvents();
    if (editors.Commit) editors.Commit(i);
    pf::DoEvents();
    f.Edit.setEnabled(false);
    f.RTBox.setEnabled(false);
    if (SurfaceFace* committed = f.RTB.at(i)) committed->setMaskColor(MaskWhite);
    if (const auto back = ReadWholeFile(tempRtf))
        pf::Clipboard::SetText(Without_Trailing_Line_Ends(*back), pf::vbCFRTF);
}

}  // namespace

// ---- shared steps ------------------------------------------------------------------------------

std::optional<pf::Picture> Clipboard_Picture() {
    pf::Picture pic = pf::Clipboard::GetData();
    if (pic.empty()) return std::nullopt;
    // Refused as the chooser refuses a file of its size: stored so, it could not be shown again.
    if (chooser::Picture_Size_Refused(pic.widthPx(), pic.heightPx())) return std::nullopt;
    return pic;
}

void Delete_Picture_Files_Of_Index(int index) {
    const std::string prefix = std::to_string(index);
    for (const std::string& name : ListFiles(AppPath("pictures"), PicturePattern)) {
        const size_t cut = name.find('_');
        if (cut != std::string::npos && name.compare(0, cut, prefix) == 0 && cut == prefix.size())
            Kill(Pictures(name));
    }
}

void Delete_Pending_Cut_File(int keptIndex) {
    const State& s = S();
    if (!s.CutPictureIndex || *s.CutPictureIndex == keptIndex) return;
    const std::string& tail = s.CopiedPictureNameTail;
    if (tail.empty()) return;
    Kill(Pictures(std::to_string(*s.CutPictureIndex) + tail));
}

CutState& Cut() {
    static CutState state;
    return state;
}

void Store_Pasted_Picture(Form1& f, int index, const pf::Picture& pic) {
    if (f.BMP.Checked()) {
        pf::SavePicture(pic, Pictures(std::to_string(index) + S().PictureAutosizeMarker + "clipboard.bmp"));
        return;
    }
    pf::SavePicture(pic, Pictures("clipboard.bmp"));
    S().CurrentPicIndex = int16_t(index);  // the import lands on the picture pasted into
    Paste_Clipboard_Picture();
}

void Paste_On_Canvas(Form1& f) {
    Set_Cut_Menus(f, true);
    const std::string& kind = S().ElementKind;
    if (kind == "richtextbox")
        Paste_Text_On_Canvas(f);
    else if (kind == "picture")
        Paste_Picture_On_Canvas(f);
    else if (kind == "hotspot")
        Paste_Hotspot_On_Canvas(f);
}

void Paste_Into_Picture(Form1& f, int Index) {
    State& s = S();
    Set_Cut_Menus(f, true);
    s.ClipboardText = pf::Clipboard::GetText();
    const std::optional<pf::Picture> pic = s.ClipboardText.empty() ? Clipboard_Picture() : std::nullopt;
    pf::PictureBox* p = f.Pic.at(Index);
    if (pic && p) {
        f.ControlPanel.setVisible(true);
        const float w = p->Width(), h = p->Height();
        p->setAutoSize(f.PictureAutosize.Checked());
        p->setPicture(pf::Picture());
        p->setPicture(*pic);
        Delete_Picture_Files_Of_Index(Index);
        Store_Pasted_Picture(f, Index, p->picture());
        if (!f.PictureAutosize.Checked()) {
            p->setWidth(w);
            p->setHeight(h);
        }
        if (s.PictureCutPending == 1 && Cut().cutTookPicture) Delete_Pending_Cut_File(Index);
        if (f.BMP.Checked() || f.PNG.Checked()) snapshots::Take_Snapshot();
    }
    canvas::Reset_Picture_Backgrounds();
}

// ---- Paste_Clipboard_Picture -----------------------------------------------------------------

void Paste_Clipboard_Picture() {
    State& s = S();
    Form1& f = Forms().Form1();
    f.Edit.setEnabled(false);
    f.RTBox.setEnabled(false);
    Form3& c = Forms().Form3();
    c.setCaption(chooser::PictureCaption);
    c.Command1.setCaption("Select Pic");
    const std::string rememberedFile = AppPath("DirInUse_pictures.txt");
    if (auto reader = LineReader::Open(rememberedFile)) {
        std::string line;
        if (reader->Next(line)) s.ChooserFolderPictures = line;
    }
    const std::string kept = s.ChooserFolderPictures;
    s.ChooserFolderPictures = AppPath("pictures");
    chooser::Point_Chooser_At(c, s.ChooserFolderPictures);
    chooser::List_Picture_Files(c);
    c.File1.setFileName("clipboard.bmp");
    s.ChosenFilePath = Pictures("clipboard.bmp");
    s.PngSourcePath = s.ChosenFilePath;
    c.Command1_MouseUp(0, 0, 0, 0);  // Select Pic
    Kill(Pictures("clipboard.bmp"));
    s.ChooserFolderPictures = kept;
    WriteWholeFile(rememberedFile, PrintLine(kept));
    pf::Screen::setMousePointer(pf::vbDefault);
}

}  // namespace kelvo::clipboard
