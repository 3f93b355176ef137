// Connects the handlers of content editing and gives the canvas its way to the text editors.

#include "canvas/faces.h"
#include "editing/editing.h"
#include "editing/editing_state.h"
#include "editing/rich_text.h"
#include "forms/wiring.h"
#include "snapshots/snapshots.h"

namespace kelvo::editing {

namespace {

// Each hook captures the form by reference and looks the box up at call time. An index with no
// loaded box gives nullopt or false, or does nothing.
void Fill_Canvas_Editor_Hook(Form1& f) {
    canvas::TextEditorAccess& hook = canvas::TextEditors();
    hook.Text = [&f](int i) -> std::optional<std::string> {
        if (const RichTextBox* box = f.RTBReal.at(i)) return box->Text();
        return std::nullopt;
    };
    hook.SetText = [&f](int i, const std::string& text) {
        if (RichTextBox* box = f.RTBReal.at(i)) box->setText(text);
    };
    // A box counts as visible only if it exists and shows.
    hook.Visible = [&f](int i) {
        const RichTextBox* box = f.RTBReal.at(i);
        return box && box->Visible();
    };
    hook.Move = [&f](int i, float left, float top) {
        if (RichTextBox* box = f.RTBReal.at(i)) box->Move(left, top);
    };
    // The canvas commits a text through the same Commit a double-click in its editor uses.
    hook.Commit = [](int i) { Commit(i); };
}

// The steps ask for what each open text last committed. A text committed since, or gone, is
// forgotten; one hidden for a moment under an open edit is kept but not given. A new form has
// no text open.
void Fill_Committed_Rich_Texts(Form1& f) {
    // Starts from no kept texts each time the subsystem is installed on a form.
    Editing().committedRtf.clear();
    snapshots::Set_Committed_Rich_Texts([&f] {
        std::map<int, std::optional<std::string>>& kept = Editing().committedRtf;
        snapshots::CommittedRichTexts open;
        // Pruned while read: Shown or Missing entries are erased; Editing entries are given; any
        // other state is kept for later but left out of the result.
        for (auto it = kept.begin(); it != kept.end();) {
            const Form1::TextElementState state = f.Text_Element_State(it->first);
            if (state == Form1::TextElementState::Shown || state == Form1::TextElementState::Missing) {
                it = kept.erase(it);
                continue;
            }
            if (state == Form1::TextElementState::Editing) open.insert(*it);
            ++it;
        }
        return open;
    });
}

}  // namespace

// The handlers are connected first; the canvas hook and the committed-text provider are filled in
// last, both bound to this form.
void Install(Form1& f) {
    KELVO_ARRAY_DBLCLICK(f, RTB);
    KELVO_ARRAY_DBLCLICK(f, RTBReal);
    KELVO_ARRAY_MOUSE(f, RTBReal, MouseDown);
    KELVO_ARRAY_KEYDOWN(f, RTBReal);
    // Change gets its own Guarded lambda rather than one of the wiring macros; each change
    // rewrites the text's working RTF file.
    f.RTBReal.Change = platform::Guarded<int>([&f](int Index) { f.RTBReal_Change(Index); });
    KELVO_CLICK(f, SelectAll);

    // The hotspot link dialog: opening from a hotspot, OK and Cancel, the four kind options with
    // their click and hint reactions, and the Enter chain of the popup fields.
    KELVO_ARRAY_DBLCLICK(f, Hotspot);
    KELVO_CLICK(f, CommandHotspotCallOK);
    KELVO_CLICK(f, CommandHotspotCallCancel);
    KELVO_CLICK(f, OptionCallWebPageSameBrowser);
    KELVO_CLICK(f, OptionCallWebPageDifferentBrowser);
    KELVO_CLICK(f, OptionSendEmail);
    KELVO_CLICK(f, OptionPopup);
    KELVO_MOUSE(f, OptionCallWebPageSameBrowser, MouseMove);
    KELVO_MOUSE(f, OptionCallWebPageDifferentBrowser, MouseMove);
    KELVO_MOUSE(f, OptionSendEmail, MouseMove);
    KELVO_MOUSE(f, OptionPopup, MouseMove);
    KELVO_MOUSE(f, PictureHotspotCallSelectorHolder, MouseMove);
    KELVO_MOUSE(f, PicturePopupOptionsHolder, MouseMove);
    KELVO_KEYDOWN(f, TextPopupLeft);
    KELVO_KEYDOWN(f, TextPopupTop);
    KELVO_KEYDOWN(f, TextPopupWidth);

    // The Text menu items, then the font chooser tray's lists and buttons.
    KELVO_CLICK(f, FontNameAndSize);
    KELVO_CLICK(f, FontArial);
    KELVO_CLICK(f, FontCourierNew);
    KELVO_CLICK(f, FontGeorgia);
    KELVO_CLICK(f, FontTimesNewRoman);
    KELVO_CLICK(f, FontVerdana);
    KELVO_CLICK(f, FontName);
    KELVO_CLICK(f, FontSizeOne);
    KELVO_CLICK(f, FontSizeTwo);
    KELVO_CLICK(f, FontSizeThree);
    KELVO_CLICK(f, FontSizeFour);
    KELVO_CLICK(f, FontSizeFive);
    KELVO_CLICK(f, FontSizeSix);
    KELVO_CLICK(f, FontSizeSeven);
    KELVO_CLICK(f, FontColour);
    KELVO_CLICK(f, Bold);
    KELVO_CLICK(f, Italic);
    KELVO_CLICK(f, Underline);
    KELVO_CLICK(f, Strikethrough);
    KELVO_CLICK(f, BackgroundColour);
    KELVO_CLICK(f, AlignLeft);
    KELVO_CLICK(f, AlignCentre);
    KELVO_CLICK(f, AlignRight);

    KELVO_MOUSE(f, ListFontsInternet, MouseDown);
    KELVO_MOUSE(f, ListFontsWindows, MouseDown);
    KELVO_CLICK(f, CommandFontChoose);
    KELVO_CLICK(f, CommandFontChooseAndExit);
    KELVO_CLICK(f, CommandFontExit);

    Fill_Canvas_Editor_Hook(f);
    Fill_Committed_Rich_Texts(f);
}

}  // namespace kelvo::editing
