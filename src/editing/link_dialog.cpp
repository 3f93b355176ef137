// The hotspot link dialog: opening it from a hotspot's record, OK and Cancel, the reactions of
// the kind options, the hints and the Enter chain of the popup fields.

#include <string>

#include "editing/editing.h"
#include "editing/editing_state.h"
#include "forms/forms.h"
#include "platform/core/interaction.h"
#include "platform/widgets/text_controls.h"
#include "shared/app_path.h"
#include "shared/elements.h"
#include "shared/file_ops.h"
#include "shared/record_file.h"
#include "shared/state.h"
#include "shared/vbstring.h"
#include "snapshots/snapshots.h"

namespace kelvo::editing {

namespace {

// Heights of the dialog's holder: just the link part, or tall enough to show the popup options
// too.
constexpr float LinkPartHeight = 3255;
constexpr float WithPopupHeight = 6075;
// These strings are the first field of a hotspot record; Option_Of_Kind maps each of them to its
// option.
constexpr const char* SameBrowser = "same browser";
constexpr const char* DifferentBrowser = "different browser";
constexpr const char* Email = "email";
constexpr const char* Popup = "popup";

std::string RecordPath(int index) { return AppPath(HotspotLinkFileName(index)); }

// The six menus the dialog turns back on when it closes by OK or Cancel.
void Set_Dialog_Menus(Form1& f, bool enabled) {
    for (platform::Menu* m : {&f.File, &f.Preview, &f.Options, &f.UndoToZero, &f.Undo, &f.UndoCounter})
        m->setEnabled(enabled);
}

// Selects the first 18 characters of the example, so that what the user types replaces them.
void Offer_Example(platform::TextBox& box, std::string_view example) {
    box.setText(std::string(example));
    box.setSelStart(0);
    box.setSelLength(18);
    box.SetFocus();
}

// The popup texts match the PopupOptions defaults, and every flag starts off.
void Dialog_Defaults(Form1& f) {
    Offer_Example(f.TextHotspotLink, ExampleWebAddress);
    for (platform::CheckBox* c : {&f.CheckToolbar, &f.CheckLocation, &f.CheckDirectories, &f.CheckStatus,
                                  &f.CheckMenuBar, &f.CheckScrollBars, &f.CheckResizable})
        c->setValue(0);
    f.TextPopupLeft.setText("0");
    f.TextPopupTop.setText("0");
    f.TextPopupWidth.setText("300");
    f.TextPopupHeight.setText("300");
}

// nullptr for any other kind. Fill_From_Record relies on this to turn away a record it does not
// know.
platform::OptionButton* Option_Of_Kind(Form1& f, const std::string& kind) {
    if (kind == SameBrowser) return &f.OptionCallWebPageSameBrowser;
    if (kind == DifferentBrowser) return &f.OptionCallWebPageDifferentBrowser;
    if (kind == Email) return &f.OptionSendEmail;
    if (kind == Popup) return &f.OptionPopup;
    return nullptr;
}

// Turns the kind's option on (its click reaction runs) and the others off.
void Select_Kind(Form1& f, const std::string& kind) {
    platform::OptionButton* on = Option_Of_Kind(f, kind);
    for (platform::OptionButton* o : {&f.OptionCallWebPageSameBrowser, &f.OptionCallWebPageDifferentBrowser,
                                      &f.OptionSendEmail, &f.OptionPopup})
        if (o != on) o->setValue(false);
    if (!on) return;
    if (on->Value()) on->setValue(false);  // so that the reaction runs as a click's would
    on->setValue(true);
}

// An unreadable record, or one of an unknown kind, returns before anything is touched, so the
// dialog keeps what it showed last.
void Fill_From_Record(Form1& f, const std::string& path) {
    auto reader = RecordReader::Open(path);
    std::string kind;
    if (!reader || !reader->ReadString(kind) || !Option_Of_Kind(f, kind)) return;
    Dialog_Defaults(f);
    // Selecting runs the kind's click reaction, which may swap in an example link; the record's
    // link then overwrites it below.
    Select_Kind(f, kind);
    std::string item;
    // A record with no second field gives an empty link.
    if (!reader->ReadString(item)) item.clear();
    f.TextHotspotLink.setText(item);
    if (kind != Popup) {
        f.PictureHotspotCallSelectorHolder.setHeight(LinkPartHeight);
        return;
    }
    f.PictureHotspotCallSelectorHolder.setHeight(WithPopupHeight);
    for (platform::CheckBox* c : {&f.CheckToolbar, &f.CheckLocation, &f.CheckDirectories, &f.CheckStatus,
                                  &f.CheckMenuBar, &f.CheckScrollBars, &f.CheckResizable}) {
        RecordValue v;
        // Any nonzero number turns the box on. A field that is not a number, or cannot be read,
        // leaves the box off as the defaults set it.
        if (reader->ReadVariant(v) && v.type == RecordValue::Type::Number) c->setValue(v.number == 0 ? 0 : 1);
    }
    for (platform::TextBox* t : {&f.TextPopupLeft, &f.TextPopupTop, &f.TextPopupWidth, &f.TextPopupHeight}) {
        // A short popup record empties the remaining position texts instead of keeping their
        // defaults.
        if (!reader->ReadString(item)) item.clear();
        t->setText(item);
    }
}

// With no option on, the kind is taken as same browser.
std::string Selected_Kind(Form1& f) {
    if (f.OptionCallWebPageSameBrowser.Value()) return SameBrowser;
    if (f.OptionCallWebPageDifferentBrowser.Value()) return DifferentBrowser;
    if (f.OptionSendEmail.Value()) return Email;
    if (f.OptionPopup.Value()) return Popup;
    return SameBrowser;
}

// Only a check box value of exactly 1 counts as on.
PopupOptions Popup_From_Dialog(Form1& f) {
    PopupOptions p;
    p.toolbar = f.CheckToolbar.Value() == 1;
    p.location = f.CheckLocation.Value() == 1;
    p.directories = f.CheckDirectories.Value() == 1;
    p.status = f.CheckStatus.Value() == 1;
    p.menubar = f.CheckMenuBar.Value() == 1;
    p.scrollbars = f.CheckScrollBars.Value() == 1;
    p.resizable = f.CheckResizable.Value() == 1;
    p.left = f.TextPopupLeft.Text();
    p.top = f.TextPopupTop.Text();
    p.width = f.TextPopupWidth.Text();
    p.height = f.TextPopupHeight.Text();
    return p;
}

// Hints are offered only while none of the other three kinds is on.
bool Hints_Offered(Form1& f) {
    return !f.OptionCallWebPageDifferentBrowser.Value() && !f.OptionSendEmail.Value() &&
           !f.OptionPopup.Value();
}

// Only an empty link, or one still holding the mail example, is replaced; a link the user typed is
// left alone.
void Web_Hint(Form1& f) {
    if (!Hints_Offered(f)) return;
    const std::string text = f.TextHotspotLink.Text();
    if (text.empty() || text == ExampleMailAddress) Offer_Example(f.TextHotspotLink, ExampleWebAddress);
}

}  // namespace

// Ties the link limit to what the single-line box can hold.
static_assert(HotspotLinkMaxChars == static_cast<std::size_t>(platform::SingleLineMaxLength),
              "the link box is a single-line box");

std::optional<std::string> Checked_Hotspot_Link(const std::string& kind, const std::string& typed) {
    std::string link = LCase(Trim(typed));
    if (link.size() > HotspotLinkMaxChars || link.find('"') != std::string::npos) return std::nullopt;
    // "a@b" is refused for having no ".". The web kinds are not checked for "@".
    if (kind == Email) {
        if (link.find('@') == std::string::npos || link.find('.') == std::string::npos) return std::nullopt;
        return link;
    }
    if (link.rfind("http://", 0) == 0) link.erase(0, 7);
    if (link.find('.') == std::string::npos) return std::nullopt;
    return link;
}

// Two fields, or thirteen for a popup, written in the order Fill_From_Record reads them back.
std::string Hotspot_Link_Record(const std::string& kind, const std::string& link, const PopupOptions& p) {
    if (kind != Popup) return WriteRecord({kind, link});
    return WriteRecord({kind, link, p.toolbar, p.location, p.directories, p.status, p.menubar, p.scrollbars,
                        p.resizable, p.left, p.top, p.width, p.height});
}

}  // namespace kelvo::editing

namespace kelvo {

using namespace kelvo::editing;

// Eight menus are turned off while the dialog is open. The hotspot is noted before the dialog is
// filled, so an OK made on it writes to this hotspot.
void Form1::Hotspot_DblClick(int Index) {
    for (platform::Menu* m : {&Edit, &RTBox, &File, &Preview, &Options, &UndoToZero, &Undo, &UndoCounter})
        m->setEnabled(false);
    PictureHotspotCallSelectorHolder.setVisible(true);
    PictureHotspotCallSelectorHolder.ZOrder(0);
    LabelHotspotCallBoxTitle.setCaption("HOTSPOT(" + std::to_string(Index) + ") CALL");
    Editing().dialogHotspot = Index;
    const std::string path = RecordPath(Index);
    // No record yet: defaults, the same-browser kind and the short holder.
    if (!FileExists(path)) {
        Dialog_Defaults(*this);
        Select_Kind(*this, SameBrowser);
        PictureHotspotCallSelectorHolder.setHeight(LinkPartHeight);
    } else {
        Fill_From_Record(*this, path);
    }
    ControlPanel.setVisible(false);
    PictureFontChooserTray.setVisible(false);
}

void Form1::CommandHotspotCallOK_Click() {
    // A blank link is refused before anything is hidden, and the dialog stays as it is.
    if (Trim(TextHotspotLink.Text()).empty()) {
        platform::MsgBox("Link missing", platform::vbOKOnly);
        return;
    }
    // The dialog is closed and the menus turned on before the check; a refused link shows the
    // dialog again, but the menus stay on.
    ControlPanel.setVisible(true);
    PictureHotspotCallSelectorHolder.setVisible(false);
    Set_Dialog_Menus(*this, true);
    const std::string kind = Selected_Kind(*this);
    const auto link = Checked_Hotspot_Link(kind, TextHotspotLink.Text());
    if (!link) {
        PictureHotspotCallSelectorHolder.setVisible(true);
        ControlPanel.setVisible(false);
        platform::MsgBox("Bad weblink", platform::vbOKOnly);
        PictureHotspotCallSelectorHolder.ZOrder(0);
        return;
    }
    // The hotspot the dialog was opened for; the page reader fills the dialog without opening
    // it and means the hotspot it has just drawn.
    EditingState& e = Editing();
    const int index = e.dialogHotspot > 0 ? e.dialogHotspot : S().CurrentHotspotIndex;
    // Cleared so that a later fill by the page reader falls back to CurrentHotspotIndex.
    e.dialogHotspot = 0;
    // Written beside and renamed: a record that cannot be written (a full disk) leaves the older
    // link whole rather than cut.
    const std::string record = Hotspot_Link_Record(kind, *link, Popup_From_Dialog(*this));
    if (!ReplaceFileBeside(RecordPath(index), record, LinkAtTarget::Replace)) {
        // A page load says nothing per hotspot: its one step writes the record again, and the page
        // is not stored while it cannot be.
        if (S().PageLoadPending == 1) {
            // Kept only while hotspot `index` still exists, for the page load's step to write
            // again.
            snapshots::Keep_Unwritten_File(RecordPath(index), record,
                                           [index] { return Forms().Form1().Hotspot.exists(index); });
            return;
        }
        platform::MsgBox("The link of hotspot " + std::to_string(index) + " could not be saved.",
                         platform::vbExclamation);
        return;
    }
    // After a successful write, any copy waiting to be written again is dropped and a snapshot is
    // taken. A failed write takes none.
    snapshots::Forget_Unwritten_File(RecordPath(index));
    snapshots::Take_Snapshot();
}

// Clearing dialogHotspot means an OK from the page reader afterwards uses CurrentHotspotIndex.
void Form1::CommandHotspotCallCancel_Click() {
    PictureHotspotCallSelectorHolder.setVisible(false);
    Editing().dialogHotspot = 0;
    Set_Dialog_Menus(*this, true);
    ControlPanel.setVisible(true);
}

void Form1::OptionCallWebPageSameBrowser_Click() {
    PictureHotspotCallSelectorHolder.setHeight(LinkPartHeight);
    // Any link containing "@" is taken for a mail address and replaced by the web example.
    if (TextHotspotLink.Text().find('@') != std::string::npos)
        TextHotspotLink.setText(std::string(ExampleWebAddress));
}

void Form1::OptionCallWebPageDifferentBrowser_Click() { OptionCallWebPageSameBrowser_Click(); }

void Form1::OptionSendEmail_Click() {
    PictureHotspotCallSelectorHolder.setHeight(LinkPartHeight);
    if (TextHotspotLink.Text().rfind("www.", 0) == 0)
        TextHotspotLink.setText(std::string(ExampleMailAddress));
}

// The popup kind shows the taller holder and sends the focus to the first position field.
void Form1::OptionPopup_Click() {
    PictureHotspotCallSelectorHolder.setHeight(WithPopupHeight);
    if (TextHotspotLink.Text().find('@') != std::string::npos)
        TextHotspotLink.setText(std::string(ExampleWebAddress));
    TextPopupLeft.SetFocus();
}

void Form1::OptionCallWebPageSameBrowser_MouseMove(int, int, float, float) { Web_Hint(*this); }
void Form1::OptionCallWebPageDifferentBrowser_MouseMove(int, int, float, float) { Web_Hint(*this); }
void Form1::OptionPopup_MouseMove(int, int, float, float) { Web_Hint(*this); }

// The mail counterpart of Web_Hint: an empty link, or the web example, becomes the mail example.
void Form1::OptionSendEmail_MouseMove(int, int, float, float) {
    if (!Hints_Offered(*this)) return;
    const std::string text = TextHotspotLink.Text();
    if (text.empty() || text == ExampleWebAddress) Offer_Example(TextHotspotLink, ExampleMailAddress);
}

void Form1::PictureHotspotCallSelectorHolder_MouseMove(int, int, float, float) {
    PictureHotspotCallSelectorHolder.setMousePointer(platform::vbSizeAll);
}

// Moving over the popup options sets the selector holder's pointer back to the default.
void Form1::PicturePopupOptionsHolder_MouseMove(int, int, float, float) {
    PictureHotspotCallSelectorHolder.setMousePointer(platform::vbDefault);
}

// Enter (key code 13) moves the focus along Left, Top, Width and Height; no Enter handler is set
// for Height.
void Form1::TextPopupLeft_KeyDown(int& KeyCode, int&) {
    if (KeyCode == 13) TextPopupTop.SetFocus();
}
void Form1::TextPopupTop_KeyDown(int& KeyCode, int&) {
    if (KeyCode == 13) TextPopupWidth.SetFocus();
}
void Form1::TextPopupWidth_KeyDown(int& KeyCode, int&) {
    if (KeyCode == 13) TextPopupHeight.SetFocus();
}

}  // namespace kelvo
