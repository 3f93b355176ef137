// The Edit menu's Cut, Copy and Paste. For a text element the work goes to the focused control
// as a keystroke (Ctrl, then the letter), so an editor being edited cuts, copies or pastes its
// selection and a face takes the element cut or copy; for a picture the commands move the
// current picture to and from the clipboard themselves. Other kinds are ignored.

#include "clipboard/clipboard_internal.h"
#include "forms/forms.h"
#include "platform/core/clipboard.h"
#include "platform/core/events.h"
#include "shared/state.h"
#include "snapshots/snapshots.h"

namespace kelvo::clipboard {

namespace pf = kelvo::platform;

namespace {

bool Kind_Is(const char* kind) { return S().ElementKind == kind; }

// The face of the current text takes the focus unless it is hidden (being edited); the keys
// then reach whatever has the focus, the element's editor.
void Send_To_Current_Text(Form1& f, const std::string& keys) {
    if (SurfaceFace* face = f.RTB.at(S().CurrentTextIndex); face && face->Visible()) face->SetFocus();
    pf::SendKeys(keys);
}

pf::PictureBox* Current_Picture(Form1& f) { return f.Pic.at(S().CurrentPicIndex); }

bool Clipboard_Holds_No_Text() {
    S().ClipboardText = pf::Clipboard::GetText();
    return S().ClipboardText.empty();
}

void Paste_Picture_Command(Form1& f) {
    pf::PictureBox* p = Current_Picture(f);
    if (!p) return;
    p->setAutoSize(f.PictureAutosize.Checked());
    if (!Clipboard_Holds_No_Text()) return;
    const std::optional<pf::Picture> pic = Clipboard_Picture();
    if (!pic) return;  // neither text nor picture: the element keeps its own
    if (Paste_Picture_Into(f, S().CurrentPicIndex, *pic)) snapshots::Take_Snapshot();
}

}  // namespace

}  // namespace kelvo::clipboard

namespace kelvo {

namespace cb = kelvo::clipboard;

void Form1::Cut_Click() {
    if (cb::Kind_Is("richtextbox")) {
        pf::Clipboard::Clear();
        cb::Send_To_Current_Text(*this, "^(x)");
    } else if (cb::Kind_Is("picture")) {
        pf::PictureBox* p = cb::Current_Picture(*this);
        if (!p || !cb::Clipboard_Holds_No_Text()) return;
        pf::Clipboard::Clear();
        pf::Clipboard::SetData(p->Image());
        p->setPicture(pf::Picture());  // its file and its place in the steps stay
    }
}

void Form1::Copy_Click() {
    if (cb::Kind_Is("richtextbox")) {
        pf::Clipboard::Clear();
        cb::Send_To_Current_Text(*this, "^(c)");
    } else if (cb::Kind_Is("picture")) {
        pf::PictureBox* p = cb::Current_Picture(*this);
        if (!p || !cb::Clipboard_Holds_No_Text()) return;
        pf::Clipboard::Clear();
        pf::Clipboard::SetData(p->picture());
    }
}

void Form1::Paste_Click() {
    if (cb::Kind_Is("richtextbox")) {
        if (cb::Clipboard_Holds_No_Text()) return;
        cb::Send_To_Current_Text(*this, "^(v)");
    } else if (cb::Kind_Is("picture")) {
        cb::Paste_Picture_Command(*this);
    }
}

}  // namespace kelvo
