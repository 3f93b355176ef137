// Connects the element clipboard's handlers; the text editors' port.

#include "clipboard/clipboard.h"
#include "forms/forms.h"
#include "forms/wiring.h"

namespace kelvo::clipboard {

namespace {

// Null when Form1 has no RTBReal member at Index; each port function below checks for this, so a
// missing editor gives false, "" or no action.
platform::RichTextBox* Editor(int Index) { return Forms().Form1().RTBReal.at(Index); }

// The lambdas capture nothing and reach Form1 through Forms() on every call, so the port can be
// built before Form1's editors are loaded.
TextEditorPort Form1_Editors() {
    TextEditorPort port;
    port.Exists = [](int Index) { return Editor(Index) != nullptr; };
    port.Visible = [](int Index) {
        const platform::RichTextBox* e = Editor(Index);
        return e && e->Visible();
    };
    port.Rtf = [](int Index) {
        const platform::RichTextBox* e = Editor(Index);
        return e ? e->TextRTF() : std::string();
    };
    port.Load = [](int Index) {
        Forms().Form1().RTBReal.Load(Index);  // an existing member is taken as it is
        return Editor(Index) != nullptr;
    };
    port.Open = [](int Index, float Left, float Top, float Width, float Height, const std::string& rtf) {
        platform::RichTextBox* e = Editor(Index);
        // An open without an editor is dropped silently.
        if (!e) return;
        e->Move(Left, Top, Width, Height);
        e->setVisible(true);
        e->ZOrder(0);
        e->setTextRTF(rtf);
    };
    port.Unload = [](int Index) { Forms().Form1().RTBReal.Unload(Index); };
    // The commit belongs to content editing: the editor's double-click.
    port.Commit = [](int Index) { Forms().Form1().RTBReal_DblClick(Index); };
    return port;
}

}  // namespace

TextEditorPort& TextEditors() {
    // Built on the first call only; every caller gets this same object, so functions put into it
    // stay for all later callers.
    static TextEditorPort port = Form1_Editors();
    return port;
}

// Hotspot, RTB and Pic handlers get the member's Index; PictureGrid has a single handler.
void Install(Form1& f) {
    KELVO_ARRAY_KEYDOWN(f, Hotspot);
    KELVO_ARRAY_KEYDOWN(f, RTB);
    KELVO_ARRAY_KEYDOWN(f, Pic);
    KELVO_KEYDOWN(f, PictureGrid);
    KELVO_CLICK(f, Cut);
    KELVO_CLICK(f, Copy);
    KELVO_CLICK(f, Paste);
}

}  // namespace kelvo::clipboard
