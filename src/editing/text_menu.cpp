// The Text menu: font name, size, colour, the four toggles, alignment and the box's
// background, each on the edit box of the current text element.

#include "editing/editing.h"
#include "editing/rich_text.h"
#include "forms/wiring.h"
#include "platform/core/events.h"
#include "platform/core/interaction.h"

namespace kelvo::editing {

namespace {

// Set_Size reads FontSizes[entry - 1], so entry 1 gives 6 points and entry 7 gives 36. The
// handlers below pass only 1 to 7, which keeps the index inside the table.
constexpr int FontSizes[] = {6, 9, 12, 14, 18, 22, 36};  // entries "1" to "7"

void Set_Font(const char* name) {
    With_Current_Editor([&](RichTextBox& box) { box.setSelFontName(name); });
}

void Set_Size(int entry) {
    With_Current_Editor([&](RichTextBox& box) { box.setSelFontSize(float(FontSizes[entry - 1])); });
}

void Set_Alignment(int code) {
    With_Current_Editor([&](RichTextBox& box) { box.setSelAlignment(code); });
}

// The menu entry's check mark is the toggle's only state.
template <typename Setter>
void Toggle(platform::Menu& entry, Setter set) {
    // The check mark is flipped before the edit box is looked up. So the menu state changes even
    // when the current element has no edit box.
    const bool on = !entry.Checked();
    entry.setChecked(on);
    // set is a pointer to a RichTextBox setter, called on the box with the new check state.
    With_Current_Editor([&](RichTextBox& box) { (box.*set)(on); });
}

// The colour the user confirmed; nothing after Cancel.
std::optional<platform::Color> Chosen_Colour(Form1& f) {
    // ShowColor returns false on Cancel, which leaves the caller with an empty optional and no
    // change.
    if (!f.CommonDialog1.ShowColor()) return std::nullopt;
    return f.CommonDialog1.Color;
}

}  // namespace

}  // namespace kelvo::editing

namespace kelvo {

using namespace kelvo::editing;

void Form1::FontArial_Click() { Set_Font("Arial"); }
void Form1::FontCourierNew_Click() { Set_Font("Courier New"); }
void Form1::FontGeorgia_Click() { Set_Font("Georgia"); }
void Form1::FontTimesNewRoman_Click() { Set_Font("Times New Roman"); }
void Form1::FontVerdana_Click() { Set_Font("Verdana"); }

void Form1::FontSizeOne_Click() { Set_Size(1); }
void Form1::FontSizeTwo_Click() { Set_Size(2); }
void Form1::FontSizeThree_Click() { Set_Size(3); }
void Form1::FontSizeFour_Click() { Set_Size(4); }
void Form1::FontSizeFive_Click() { Set_Size(5); }
void Form1::FontSizeSix_Click() { Set_Size(6); }
void Form1::FontSizeSeven_Click() { Set_Size(7); }

void Form1::Bold_Click() { Toggle(Bold, &RichTextBox::setSelBold); }
void Form1::Italic_Click() { Toggle(Italic, &RichTextBox::setSelItalic); }
void Form1::Underline_Click() { Toggle(Underline, &RichTextBox::setSelUnderline); }
void Form1::Strikethrough_Click() { Toggle(Strikethrough, &RichTextBox::setSelStrikeThru); }

void Form1::AlignLeft_Click() { Set_Alignment(0); }
// The alignment codes are not in menu order: centre passes 2 and right passes 1.
void Form1::AlignCentre_Click() { Set_Alignment(2); }
void Form1::AlignRight_Click() { Set_Alignment(1); }

void Form1::FontColour_Click() {
    const auto colour = Chosen_Colour(*this);
    if (!colour) return;
    // Pure white would vanish into the tint's white background: a hair off white instead.
    const platform::Color c = *colour == 0xFFFFFF ? 0xFFFFF0 : *colour;
    // c is the substituted colour, not the raw choice, so a white pick reaches the box as
    // 0xFFFFF0.
    With_Current_Editor([&](RichTextBox& box) { box.setSelColor(c); });
}

void Form1::BackgroundColour_Click() {
    const auto colour = Chosen_Colour(*this);
    if (!colour) return;
    With_Current_Editor([&](RichTextBox& box) { box.setBackColor(*colour); });
    // Only while the caption reads "End Preview" is the caption reset to "Preview" and
    // Preview_Click called. DoEvents first lets pending events run, so the click handler starts
    // from the "Preview" caption.
    if (Preview.Caption() == "End Preview") {
        Preview.setCaption("Preview");
        platform::DoEvents();
        Preview_Click();
    }
}

void Form1::FontNameAndSize_Click() {
    CommonDialog1.Flags = 3;
    if (!CommonDialog1.ShowFont()) return;
    With_Current_Editor([&](RichTextBox& box) {
        box.setSelFontName(CommonDialog1.FontName);
        box.setSelFontSize(CommonDialog1.FontSize);
        box.setSelBold(CommonDialog1.FontBold);
        box.setSelItalic(CommonDialog1.FontItalic);
        // SelBold and SelItalic are optional; when one holds no value, its menu check is left as
        // it was. Otherwise Bold and Italic follow the box, so the next Toggle flips from the
        // box's real state.
        if (const auto b = box.SelBold()) Bold.setChecked(*b);
        if (const auto i = box.SelItalic()) Italic.setChecked(*i);
    });
}

}  // namespace kelvo
