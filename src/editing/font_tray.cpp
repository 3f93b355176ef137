// The font chooser tray: every installed font in two lists, the web fonts (kept between runs
// in internet_fonts.txt) and the others (written to windows_fonts.txt at every opening).

#include <string>

#include "editing/editing.h"
#include "editing/rich_text.h"
#include "forms/forms.h"
#include "platform/core/interaction.h"
#include "shared/app_path.h"
#include "shared/file_ops.h"
#include "shared/record_file.h"
#include "shared/state.h"
#include "shared/vbstring.h"

namespace kelvo::editing {

namespace {

// One web font: the name the lists show and write, and the lower-cased text that an installed
// font's name must begin with to count as that font.
struct WebFont {
    const char* name;
    const char* compared;
};
// The five web fonts, in the order Build_Internet_Font_List tries them and Web_Font_Names returns
// them.
constexpr WebFont WebFonts[] = {{"Arial", "arial"},
                                {"Courier New", "courier new"},
                                {"Georgia", "georgia"},
                                {"Times New Roman", "times new roman"},
                                {"Verdana", "verdana"}};

// Compares only as many leading characters of the installed name as `compared` holds, trimmed and
// lower-cased, so any font whose name begins that way matches. For example, "Arial Black" cut to 5
// characters is "Arial", which matches the "arial" row.
bool Matches(const std::string& installed, const WebFont& row) {
    const std::string compared = row.compared;
    return LCase(Trim(Left(installed, long(compared.size())))) == compared;
}

// Each line of the file, CR LF or LF ended; nullopt when it cannot be read.
std::optional<std::vector<std::string>> Read_Lines(const std::string& path) {
    const auto bytes = ReadWholeFile(path);
    if (!bytes) return std::nullopt;
    std::vector<std::string> lines;
    std::size_t start = 0;
    // A last line with no newline is still kept. A newline at the very end adds no empty line,
    // because the loop stops when start reaches the size. Blank lines in the middle come back as
    // empty strings, and an empty file gives an empty list, not nullopt.
    while (start < bytes->size()) {
        std::size_t end = bytes->find('\n', start);
        if (end == std::string::npos) end = bytes->size();
        std::string line = bytes->substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// Puts the window back as it was before the tray opened: the sample cleared, the tray hidden, the
// control panel shown.
void Close_Tray(Form1& f) {
    f.LabelFontSample.setCaption("");
    f.PictureFontChooserTray.setVisible(false);
    f.ControlPanel.setVisible(true);
}

// With no font picked yet, the selection keeps its font, but the editor still gets the focus back.
void Apply_Chosen_Font() {
    const std::string& name = S().ChosenFontName;
    if (!name.empty()) With_Current_Editor([&](RichTextBox& box) { box.setSelFontName(name); });
    With_Current_Editor([](RichTextBox& box) { box.SetFocus(); });
}

// ChosenFontName stays set after the tray closes, so a later Choose applies that font again.
void Pick_Font(Form1& f, platform::ListBox& list) {
    f.LabelFontSample.setFontItalic(false);
    S().ChosenFontName = list.List(list.ListIndex());
    f.LabelFontSample.setFontName(S().ChosenFontName);
    f.LabelFontSample.setCaption("Sample");
}

}  // namespace

// Cleared first so that each opening of the tray lists the fonts once.
void Fill_All_Fonts_List() {
    Form1& f = Forms().Form1();
    f.ListFontsAll.Clear();
    for (int i = 0; i < platform::Screen::FontCount(); ++i)
        f.ListFontsAll.AddItem(platform::Screen::Fonts(i));
}

std::vector<std::string> Web_Font_Names() {
    std::vector<std::string> names;
    for (const WebFont& row : WebFonts) names.push_back(row.name);
    return names;
}

// With no installed fonts it writes no file, so the next opening finds none and tries again. Each
// web font is added at most once (the break), under the table's name rather than the installed
// one's. It does not clear ListFontsInternet; FontName_Click does that first.
void Build_Internet_Font_List() {
    Form1& f = Forms().Form1();
    if (f.ListFontsAll.ListCount() == 0) return;
    VbWriter file;
    for (const WebFont& row : WebFonts) {
        for (int i = 0; i < f.ListFontsAll.ListCount(); ++i) {
            if (!Matches(f.ListFontsAll.List(i), row)) continue;
            file.Print(row.name);
            f.ListFontsInternet.AddItem(row.name);
            break;
        }
    }
    file.SaveTo(AppPath("internet_fonts.txt"));  // unwritable: built again at the next opening
}

}  // namespace kelvo::editing

namespace kelvo {

using namespace kelvo::editing;

// ListFontsAll is filled before anything else, since both the web-list build and the split below
// read it.
void Form1::FontName_Click() {
    Fill_All_Fonts_List();
    PictureHotspotCallSelectorHolder.setVisible(false);
    ControlPanel.setVisible(false);
    PictureFontChooserTray.setVisible(true);
    PictureFontChooserTray.ZOrder(0);
    ListFontsInternet.Clear();
    // A readable file is taken as it stands; the list is built from the installed fonts only when
    // the file cannot be read.
    if (const auto lines = Read_Lines(AppPath("internet_fonts.txt"))) {
        for (const std::string& line : *lines) ListFontsInternet.AddItem(line);
    } else {
        Build_Internet_Font_List();
    }
    ListFontsWindows.Clear();
    VbWriter others;
    // The split compares whole names exactly, so "Arial Black" is not on a web list that holds
    // "Arial" and lands among the others.
    for (int i = 0; i < ListFontsAll.ListCount(); ++i) {
        const std::string name = ListFontsAll.List(i);
        bool onWebList = false;
        for (int k = 0; k < ListFontsInternet.ListCount() && !onWebList; ++k)
            onWebList = ListFontsInternet.List(k) == name;
        if (onWebList) continue;
        ListFontsWindows.AddItem(name);
        others.Print(name);
    }
    others.SaveTo(AppPath("windows_fonts.txt"));
}

void Form1::ListFontsInternet_MouseDown(int, int, float, float) { Pick_Font(*this, ListFontsInternet); }
void Form1::ListFontsWindows_MouseDown(int, int, float, float) { Pick_Font(*this, ListFontsWindows); }

void Form1::CommandFontChoose_Click() { Apply_Chosen_Font(); }

// Same as Choose, except that the tray is closed before the editor gets the focus back.
void Form1::CommandFontChooseAndExit_Click() {
    const std::string& name = S().ChosenFontName;
    if (!name.empty()) With_Current_Editor([&](RichTextBox& box) { box.setSelFontName(name); });
    Close_Tray(*this);
    With_Current_Editor([](RichTextBox& box) { box.SetFocus(); });
}

void Form1::CommandFontExit_Click() {
    Close_Tray(*this);
    With_Current_Editor([](RichTextBox& box) { box.SetFocus(); });
}

}  // namespace kelvo
