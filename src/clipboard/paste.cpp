// The paste: Ctrl+V on the bare canvas makes a new element of the current kind at the paste
// point from what the last cut or copy left; Ctrl+V on a picture gives it the clipboard
// picture. A new element takes the first free index of its kind; each paste ends with its
// snapshot. A picture's file and a hotspot's link are written before the canvas changes: one
// that cannot be written (a full disk) refuses the paste, and the canvas, the working files and
// a cut waiting to be completed stay as they were.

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

// `what` ("picture") could not be written into `folder`: nothing was pasted.
void Refuse_Paste(const std::string& what, const std::string& folder) {
    pf::MsgBox("The " + what + " could not be written into " + folder +
                   " (is the disk full?), so it was not pasted.",
               pf::vbOKOnly | pf::vbExclamation);
}

// Written beside and renamed: a file that cannot be written whole leaves the older one as it was.
bool Write_Picture_File(const std::string& path, const pf::Picture& pic) {
    return ReplaceFileBeside(path, pf::BmpBytes(pic), LinkAtTarget::Replace);
}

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

// The conversion of the stored .bmp by Save BMPs As; the file the element keeps. The .bmp stays
// when no whole converted copy could be made, so the element keeps a file.
std::string Convert_Pasted_Bmp(const std::string& bmpPath, const std::string& targetWithoutExt) {
    State& s = S();
    s.ConvertSourcePath = bmpPath;
    if (!chooser::Save_Temp_Picture()) return bmpPath;
    const std::string& ext = s.ConvertExtension;
    if (ext != ".jpg" && ext != ".gif" && ext != ".png") return bmpPath;
    if (!CopyFileBeside(AppPath("temp" + ext), targetWithoutExt + ext, LinkAtTarget::Replace)) return bmpPath;
    KillFile(bmpPath);
    return targetWithoutExt + ext;
}

// The Image of Pic(i) stored as pictures/<i><base>.bmp and converted by Save BMPs As; the file
// the element keeps, or nullopt when the .bmp could not be written (nothing was, then).
std::optional<std::string> Store_Canvas_Picture(Form1& f, int i, const pf::Picture& image) {
    const std::string target = Pictures(std::to_string(i) + Pasted_Picture_Base());
    const std::string bmpPath = target + ".bmp";
    if (!Write_Picture_File(bmpPath, image)) return std::nullopt;
    if (f.BMP.Checked()) return bmpPath;
    return Convert_Pasted_Bmp(bmpPath, target);
}

// What a picture member was before the paste set it up, to give it back to it when the paste is
// refused: a member that was not there goes again.
struct MemberBefore {
    bool existed = false, visible = false, autoSize = false;
    float left = 0, top = 0, width = 0, height = 0;
    pf::Color back = 0;
    pf::Picture picture;
};

MemberBefore Note_Member(const pf::PictureBox* p) {
    if (!p) return {};
    return {true,       p->Visible(), p->AutoSize(),  p->Left(),   p->Top(),
            p->Width(), p->Height(),  p->BackColor(), p->picture()};
}

void Give_Back_Member(Form1& f, int i, const MemberBefore& before) {
    pf::PictureBox* p = f.Pic.at(i);
    if (!before.existed) {
        f.Pic.Unload(i);
        return;
    }
    if (!p) return;
    p->setAutoSize(false);
    p->setPicture(before.picture);
    p->Move(before.left, before.top, before.width, before.height);
    p->setAutoSize(before.autoSize);
    p->setBackColor(before.back);
    p->setVisible(before.visible);
}

// The pasted picture is made on Pic(i), hidden, as the canvas will show it, and stored from
// there; only then does the canvas change: the cut waiting, if any, is completed (the cut picture
// goes, unless the paste took its place) and the new element is shown. A picture whose file
// cannot be written is refused and Pic(i) is given back as it was.
void Paste_Picture_On_Canvas(Form1& f) {
    State& s = S();
    const std::optional<pf::Picture> pic = Clipboard_Picture();
    if (!pic) {
        pf::Beep();  // nothing to paste; the cut picture and its file stay
        return;
    }
    const bool completesCut = s.PictureCutPending == 1;
    const int cutIndex = completesCut && Cut().cutTookPicture && s.CutPictureIndex ? *s.CutPictureIndex : 0;
    // The cut picture's place is free: the paste completes the cut.
    const int i = canvas::First_Free_Index([&f, cutIndex](int n) {
        const pf::PictureBox* p = f.Pic.at(n);
        return n == cutIndex || !p || !p->Visible();
    });
    if (i == 0) {
        pf::Beep();
        return;
    }
    const MemberBefore before = Note_Member(f.Pic.at(i));
    pf::PictureBox* p = Load_Member(f.Pic, i);
    if (!p) return;
    p->setVisible(false);
    p->setBackColor(f.Pic(0).BackColor());
    Place(*p);
    p->setAutoSize(f.PictureAutosize.Checked());
    p->setPicture(*pic);
    const std::optional<std::string> file = Store_Canvas_Picture(f, i, p->Image());
    if (!file) {
        Give_Back_Member(f, i, before);
        Refuse_Paste("picture", AppPath("pictures"));
        return;
    }
    f.ControlPanel.setVisible(true);
    canvas::Reset_Picture_Backgrounds();
    s.PictureCutPending = 0;
    if (cutIndex != 0 && cutIndex != i) f.Pic.Unload(cutIndex);
    s.NewElementIndex = int16_t(i);
    s.CurrentPicIndex = int16_t(i);
    Show_In_Front(*p);
    Count_New_Element(s.PicCount, i);
    Delete_Picture_Files_Of_Index(i, *file);
    if (cutIndex != 0) Delete_Pending_Cut_File(i);
    snapshots::Take_Snapshot();
}

// ---- hotspot on the canvas -----------------------------------------------------------------

void Copy_Snapshot_Link_Record(int from, int to) {
    const std::string step = AppPath(SnapshotFolderName(S().UndoMax));
    CopyFileBeside(JoinPath(step, HotspotLinkFileName(from)), JoinPath(step, HotspotLinkFileName(to)),
                   LinkAtTarget::Replace);
}

// A cut hotspot's record moves to the new one while the cut hotspot is gone; once an element
// lives at that index again the record is its own and is copied instead. The newest step gets
// a copy, never a move, so that step keeps the link of the hotspot it lists. False when the
// record is there but could not be copied whole (a full disk): nothing changed then.
bool Paste_Link_Record(Form1& f, int i) {
    const State& s = S();
    const int from = s.CutHotspotIndex > 0 ? s.CutHotspotIndex : s.CopiedHotspotIndex;
    if (from <= 0 || from == i) return true;
    const std::string source = AppPath(HotspotLinkFileName(from));
    const std::string target = AppPath(HotspotLinkFileName(i));
    if (!FileExists(source)) return true;  // the hotspot pasted has no link, as the one cut had none
    const SurfaceFace* owner = f.Hotspot.at(from);
    const bool ownerLives = owner && owner->Visible();
    const bool move = s.CutHotspotIndex > 0 && !ownerLives;
    std::error_code ec;
    if (move) std::filesystem::rename(source, target, ec);  // needs no room
    if ((!move || ec) && !CopyFileBeside(source, target, LinkAtTarget::Replace)) return false;
    Copy_Snapshot_Link_Record(from, i);
    return true;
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
    // The link first: a hotspot is not shown without it.
    if (!Paste_Link_Record(f, i)) {
        Refuse_Paste("hotspot's link", AppPath("hotspots"));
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
    snapshots::Take_Snapshot();
}

// ---- text on the canvas --------------------------------------------------------------------

// A text element being edited has its face hidden; it is taken, or the paste would replace
// its text.
bool Text_Index_Free(const Form1& f, int n) { return !f.Text_Element_Exists(n); }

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
    // The commit replaces the clipboard content; the RTF is put back from here, whole (a scratch
    // file could be cut by a full disk). The window draws meanwhile; what the user clicks or
    // types waits for the paste, which it would otherwise split.
    pf::DoEventsExceptInput();
    if (editors.Commit) editors.Commit(i);
    pf::DoEventsExceptInput();
    f.Edit.setEnabled(false);
    f.RTBox.setEnabled(false);
    if (SurfaceFace* committed = f.RTB.at(i)) committed->setMaskColor(MaskWhite);
    pf::Clipboard::SetText(Without_Trailing_Line_Ends(rtf), pf::vbCFRTF);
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

void Delete_Picture_Files_Of_Index(int index, const std::string& keep) {
    const std::string prefix = std::to_string(index);
    for (const std::string& name : ListFiles(AppPath("pictures"), PicturePattern)) {
        const size_t cut = name.find('_');
        if (cut != std::string::npos && name.compare(0, cut, prefix) == 0 && cut == prefix.size() &&
            Pictures(name) != keep)
            KillFile(Pictures(name));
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

bool Paste_Picture_Into(Form1& f, int index, const pf::Picture& pic) {
    pf::PictureBox* p = f.Pic.at(index);
    if (!p) return false;
    const float w = p->Width(), h = p->Height();
    const bool autoSize = p->AutoSize();
    const std::string stored =
        f.BMP.Checked() ? Pictures(std::to_string(index) + S().PictureAutosizeMarker + "clipboard.bmp")
                        : Pictures("clipboard.bmp");
    if (!Write_Picture_File(stored, pic)) {
        Refuse_Paste("picture", AppPath("pictures"));
        return false;
    }
    if (f.BMP.Checked()) {
        p->setAutoSize(f.PictureAutosize.Checked());
        p->setPicture(pf::Picture());
        p->setPicture(pic);
        Delete_Picture_Files_Of_Index(index, stored);
    } else {
        // Select Pic imports it, picture and files, or refuses it and tells why.
        S().CurrentPicIndex = int16_t(index);  // the import lands on the picture pasted into
        p->setAutoSize(f.PictureAutosize.Checked());
        if (!Paste_Clipboard_Picture()) {
            p->setAutoSize(autoSize);
            p->Move(p->Left(), p->Top(), w, h);
            return false;
        }
    }
    if (!f.PictureAutosize.Checked()) {
        p->setWidth(w);
        p->setHeight(h);
    }
    return true;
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
    if (pic && f.Pic.at(Index)) {
        f.ControlPanel.setVisible(true);
        if (Paste_Picture_Into(f, Index, *pic)) {
            if (s.PictureCutPending == 1 && Cut().cutTookPicture) Delete_Pending_Cut_File(Index);
            if (f.BMP.Checked() || f.PNG.Checked()) snapshots::Take_Snapshot();
        }
    }
    canvas::Reset_Picture_Backgrounds();
}

// ---- Paste_Clipboard_Picture -----------------------------------------------------------------

bool Paste_Clipboard_Picture() {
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
    const bool taken = chooser::Last_Import_Taken();
    Kill(Pictures("clipboard.bmp"));
    s.ChooserFolderPictures = kept;
    WriteWholeFile(rememberedFile, PrintLine(kept));
    pf::Screen::setMousePointer(pf::vbDefault);
    return taken;
}

}  // namespace kelvo::clipboard
