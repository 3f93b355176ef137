// Cut and copy of whole elements. A hotspot travels through the clone pictures and its link
// record, a text element through its RTF on the clipboard, a picture through the clipboard
// picture and the tail of its file name. No cut takes a snapshot but the picture cut's.

#include <cstdint>
#include <vector>

#include "canvas/procedures.h"
#include "clipboard/clipboard.h"
#include "clipboard/clipboard_internal.h"
#include "forms/forms.h"
#include "platform/core/clipboard.h"
#include "platform/core/interaction.h"
#include "shared/app_path.h"
#include "shared/elements.h"
#include "shared/folder_list.h"
#include "shared/state.h"
#include "snapshots/snapshots.h"

namespace kelvo::clipboard {

namespace pf = kelvo::platform;

namespace {

constexpr pf::Color CutPictureMarker = 0x0000FF;  // red, until the backgrounds are reset

void Note_Size(const pf::Control& el) {
    S().CopiedWidth = el.Width();
    S().CopiedHeight = el.Height();
}

void Save_Hotspot_Clones(const SurfaceFace& h) {
    // An empty picture is not written, so the clones of the last cut or copy stay.
    pf::SavePicture(h.Picture(), AppPath("clone_picture.bmp"));
    pf::SavePicture(h.MaskPicture(), AppPath("clone_maskpicture.bmp"));
}

void Put_Text_Rtf_On_Clipboard(int Index) {
    const TextEditorPort& editors = TextEditors();
    if (!editors.Exists || !editors.Exists(Index) || !editors.Rtf) return;
    // Beside what the clipboard holds: no Clear first.
    pf::Clipboard::SetText(editors.Rtf(Index), pf::vbCFRTF);
}

// The cut's own pass over the text elements: every one being edited is committed.
void Commit_Edited_Texts(Form1& f) {
    const TextEditorPort& editors = TextEditors();
    if (!editors.Exists || !editors.Commit) return;
    const int count = S().TextCount;
    for (int i = 1; i <= count; ++i) {
        const SurfaceFace* face = f.RTB.at(i);
        if (face && !face->Visible() && editors.Exists(i)) editors.Commit(i);
    }
}

void Note_Picture_Name_Tail(int Index) {
    State& s = S();
    s.CopiedPictureNameTail = Picture_Name_Tail(AppPath("pictures"), Index, s.CopiedPictureNameTail);
}

}  // namespace

std::string Picture_Name_Tail(const std::string& picturesFolder, int index, const std::string& previous) {
    const std::vector<std::string> names = ListFiles(picturesFolder, PicturePattern);
    if (names.empty()) return previous;
    for (const std::string& name : names) {
        const std::string tail = PictureNameTail(name);
        if (!tail.empty() && PictureIndexOfName(name) == index) return tail;
    }
    return "";
}

void Set_Cut_Menus(Form1& f, bool enabled) {
    for (pf::Menu* m : {&f.File, &f.Preview, &f.Options, &f.UndoToZero, &f.Undo, &f.UndoCounter})
        m->setEnabled(enabled);
}

void Cut_Hotspot(Form1& f, int Index) {
    State& s = S();
    canvas::Finish_Text_Editing();
    if (SurfaceFace* h = f.Hotspot.at(Index)) {
        Note_Size(*h);
        Save_Hotspot_Clones(*h);
        f.Hotspot.Unload(Index);  // its link record stays for the paste
    }
    s.CutHotspotIndex = int16_t(Index);
    s.CopiedHotspotIndex = int16_t(Index);
    Set_Cut_Menus(f, false);
}

void Copy_Hotspot(Form1& f, int Index) {
    State& s = S();
    if (SurfaceFace* h = f.Hotspot.at(Index)) {
        Note_Size(*h);
        Save_Hotspot_Clones(*h);
    }
    s.CutHotspotIndex = 0;
    s.CopiedHotspotIndex = int16_t(Index);
    s.PictureCutPending = 0;
}

void Cut_Text(Form1& f) {
    State& s = S();
    s.EditBusy = 1;
    pf::Screen::setMousePointer(pf::vbHourglass);
    f.ControlPanel.setVisible(false);
    Commit_Edited_Texts(f);
    f.ControlPanel.setVisible(false);  // a commit may have shown it
    pf::Screen::setMousePointer(pf::vbDefault);
    const int n = s.HoverElementIndex;
    if (SurfaceFace* face = f.RTB.at(n)) {
        Note_Size(*face);
        Put_Text_Rtf_On_Clipboard(n);
        f.RTB.Unload(n);
        if (const TextEditorPort& editors = TextEditors(); editors.Unload) editors.Unload(n);
    }
    Set_Cut_Menus(f, false);
    s.EditBusy = 0;
}

void Copy_Text(Form1& f, int Index) {
    canvas::Finish_Text_Editing();
    if (SurfaceFace* face = f.RTB.at(Index)) {
        Note_Size(*face);
        Put_Text_Rtf_On_Clipboard(Index);
    }
    S().PictureCutPending = 0;
}

void Cut_Picture(Form1& f, int Index) {
    State& s = S();
    canvas::Finish_Text_Editing();
    s.ClipboardText = pf::Clipboard::GetText();
    pf::PictureBox* p = f.Pic.at(Index);
    Cut().cutTookPicture = false;
    if (s.ClipboardText.empty() && p) {
        f.ControlPanel.setVisible(false);
        pf::Clipboard::Clear();
        const float w = p->Width(), h = p->Height();
        const bool autoSize = p->AutoSize();
        p->setAutoSize(true);
        pf::Clipboard::SetData(p->Image());
        p->setAutoSize(autoSize);
        p->setWidth(w);
        p->setHeight(h);
        p->setBackColor(CutPictureMarker);
        p->setPicture(pf::Picture());  // blank on the canvas; its file stays in pictures/
        s.CutPictureIndex = int16_t(Index);
        Note_Picture_Name_Tail(Index);
        Cut().cutTookPicture = true;
    }
    snapshots::Take_Snapshot();
    if (p = f.Pic.at(Index); p) Note_Size(*p);
    Set_Cut_Menus(f, false);
    s.PictureCutPending = 1;
}

void Copy_Picture(Form1& f, int Index) {
    State& s = S();
    s.PictureCutPending = 0;
    canvas::Reset_Picture_Backgrounds();
    s.ClipboardText = pf::Clipboard::GetText();
    pf::PictureBox* p = f.Pic.at(Index);
    if (s.ClipboardText.empty() && p) {
        pf::Clipboard::Clear();
        pf::Clipboard::SetData(p->picture());
        Note_Picture_Name_Tail(Index);
    }
    if (p) Note_Size(*p);
    s.PictureCutPending = 0;
}

}  // namespace kelvo::clipboard
