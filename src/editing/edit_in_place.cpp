// Opening a text element for editing in place, keeping its RTF file in step with the box, the
// box's key and mouse filters, and Select All.

#include <string>

#include "editing/editing.h"
#include "editing/editing_state.h"
#include "editing/rich_text.h"
#include "platform/core/clipboard.h"
#include "platform/core/events.h"
#include "shared/app_path.h"
#include "shared/elements.h"
#include "shared/file_ops.h"
#include "shared/record_file.h"
#include "shared/vbstring.h"

namespace kelvo::editing {

namespace {

// The formatting the last commit recorded, all nine items or nothing.
struct CarriedFormat {
    std::string fontName;
    std::int16_t fontSize = 0;
    double color = 0;
    bool bold = false, italic = false, underline = false, strike = false;
    double backColor = 0;
    std::int16_t alignment = 0;
};

std::optional<CarriedFormat> Read_Carried_Format() {
    auto r = RecordReader::Open(AppPath("rtb_options.txt"));
    if (!r) return std::nullopt;
    CarriedFormat c;
    const bool ok = r->ReadString(c.fontName) && r->ReadInteger(c.fontSize) && r->ReadDouble(c.color) &&
                    r->ReadBoolean(c.bold) && r->ReadBoolean(c.italic) && r->ReadBoolean(c.underline) &&
                    r->ReadBoolean(c.strike) && r->ReadDouble(c.backColor) && r->ReadInteger(c.alignment);
    if (!ok) return std::nullopt;
    return c;
}

void Apply_Carried_Format(RichTextBox& box, const CarriedFormat& c) {
    box.setSelFontName(c.fontName);
    box.setSelFontSize(c.fontSize);
    box.setSelColor(platform::Color(std::int64_t(c.color)));
    box.setSelBold(c.bold);
    box.setSelItalic(c.italic);
    box.setSelUnderline(c.underline);
    box.setSelStrikeThru(c.strike);
    if (const auto back = TryCLng(c.backColor)) box.setBackColor(platform::Color(*back));
    box.setSelAlignment(c.alignment);
}

// Keeps what text Index last committed before its editor first changes the working file. A text
// open already (or hidden for a moment under an open edit) keeps what it kept.
void Keep_Committed_Rich_Text(const Form1& f, int Index) {
    std::map<int, std::optional<std::string>>& kept = Editing().committedRtf;
    const Form1::TextElementState state = f.Text_Element_State(Index);
    if (kept.count(Index) && state != Form1::TextElementState::Shown) return;
    kept[Index] = ReadWholeFile(AppPath(TextRtfFileName(Index)));
}

}  // namespace

platform::RichTextBox* Open_Text_Editor(int Index) {
    Form1& f = Forms().Form1();
    if (!f.RTB.at(Index)) return nullptr;
    Keep_Committed_Rich_Text(f, Index);
    f.RTBReal.Load(Index);  // an existing box is reused as it is
    RichTextBox& box = f.RTBReal(Index);
    box.setVisible(true);
    box.ZOrder(0);
    const SurfaceFace& face = f.RTB(Index);
    box.Move(face.Left(), face.Top(), face.Width(), face.Height());
    box.setRightMargin(0);
    f.RTB(Index).setVisible(false);
    box.SetFocus();
    S().CurrentTextIndex = std::int16_t(Index);
    f.Edit.setEnabled(true);
    f.RTBox.setEnabled(true);
    f.ControlPanel.setVisible(false);
    return &box;
}

}  // namespace kelvo::editing

namespace kelvo {

using namespace kelvo::editing;

void Form1::RTB_DblClick(int Index) {
    if (RichTextBox* box = Open_Text_Editor(Index))
        if (const auto carried = Read_Carried_Format()) Apply_Carried_Format(*box, *carried);
}

void Form1::RTBReal_Change(int Index) {
    if (RichTextBox* box = RTBReal.at(Index)) Write_Text_File(Index, TextRtfFileName(Index), box->TextRTF());
}

void Form1::RTBReal_KeyDown(int, int& KeyCode, int& Shift) {
    State& s = S();
    s.ClipboardText.clear();
    s.ClipboardText = platform::Clipboard::GetText();
    if (s.ClipboardText.empty() && KeyCode == 86 && Shift == 2) {
        KeyCode = 0;
        Shift = 0;
    }
}

void Form1::RTBReal_MouseDown(int Index, int Button, int, float X, float) {
    if (Button == 1) {
        RTBox.setEnabled(true);
        Edit.setEnabled(true);
    }
    const bool idle = S().GestureActive == 0;
    if (RTBox.Enabled() && idle && Button == 2) {
        const float left = RTBReal.at(Index) ? RTBReal(Index).Left() : 0.f;
        PopupMenu(RTBox, 2, left + X);
        return;
    }
    S().CurrentTextIndex = std::int16_t(Index);
}

void Form1::SelectAll_Click() {
    if (S().ElementKind != "richtextbox") return;
    With_Current_Editor([](RichTextBox& box) {
        box.SetFocus();
        // Ctrl+Home then Ctrl+Shift+End; where the keys find no focused box (no window on
        // screen), the same selection is made directly.
        if (!platform::SendKeys("^({HOME})") || !platform::SendKeys("^+({END})")) {
            box.setSelStart(0);
            box.setSelLength(int(box.Text().size()));
        }
    });
}

}  // namespace kelvo
