/*
 * Routes every user-facing call through one global Interaction. That object is made on first use
 * as the Qt-backed one, unless a test has installed another with setInteraction. The free
 * functions and the Screen and CommonDialog members forward to whatever object is installed at
 * call time, so swapping it redirects them all. ScriptedInteraction answers from its queues in
 * order and records each call. ScopedScriptedInteraction installs one for a scope and restores the
 * previous object when it is destroyed.
 */
#include "platform/core/interaction.h"

#include <algorithm>

#include "platform/core/form.h"
#include "platform/core/menu.h"
#include "shared/app_path.h"
#include "shared/vbstring.h"

namespace kelvo::platform {

namespace {
// A function-local static, so the holder exists before any use, even during another file's static
// initialisation; it starts empty and interaction() fills it.
std::unique_ptr<Interaction>& Current() {
    static std::unique_ptr<Interaction> current;
    return current;
}
// The last code given to Screen::setMousePointer; it is kept here rather than in the installed
// Interaction, so it survives a swap of that object.
int g_screenPointer = 0;

// Drops access-key markers so captions compare as they are shown: "&File" gives "File", "A&&B"
// gives "A&B", and a trailing lone "&" is dropped.
std::string StripAmp(const std::string& s) {
    std::string r;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&') {
            if (i + 1 < s.size() && s[i + 1] == '&') r += '&', ++i;
            continue;
        }
        r += s[i];
    }
    return r;
}
}  // namespace

Interaction::~Interaction() = default;

Interaction& interaction() {
    auto& c = Current();
    // When nothing is installed (on first use, or after restoring an empty previous object), the
    // Qt-backed one is made here.
    if (!c) c = MakeQtInteraction();
    return *c;
}

std::unique_ptr<Interaction> setInteraction(std::unique_ptr<Interaction> i) {
    // The caller takes ownership of the old object; nothing here deletes it.
    auto prev = std::move(Current());
    Current() = std::move(i);
    return prev;
}

int MsgBox(const std::string& prompt, int buttons, const std::string& title) {
    return interaction().MsgBox(prompt, buttons, title.empty() ? std::string(AppTitle) : title);
}
void Beep() { interaction().Beep(); }
bool Shell(const std::string& program, const std::vector<std::string>& args, int windowStyle) {
    return interaction().Shell(program, args, windowStyle);
}
OpenOutcome OpenDocument(const std::string& target) { return interaction().OpenDocument(target); }
void End(int exitCode) { interaction().EndProgram(exitCode); }

int Screen::MousePointer() { return g_screenPointer; }
void Screen::setMousePointer(int code) {
    g_screenPointer = code;
    interaction().ScreenPointerChanged(code);
}
int Screen::FontCount() { return int(interaction().Fonts().size()); }
std::string Screen::Fonts(int i) {
    auto f = interaction().Fonts();
    // Each call fetches the whole list; an index outside it gives an empty string rather than
    // failing.
    if (i < 0 || i >= int(f.size())) return "";
    return f[size_t(i)];
}

// Splits at '|' into alternating description and pattern parts, then splits each pattern part at
// ';', trimming and dropping empty patterns. "Text|*.txt; *.log|All|*.*" gives Text with *.txt and
// *.log, then All with *.*. An unpaired last description is ignored.
std::vector<FilterEntry> ParseFilter(const std::string& vbFilter) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= vbFilter.size()) {
        size_t bar = vbFilter.find('|', start);
        if (bar == std::string::npos) bar = vbFilter.size();
        parts.push_back(vbFilter.substr(start, bar - start));
        start = bar + 1;
    }
    std::vector<FilterEntry> out;
    if (vbFilter.empty()) return out;
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        FilterEntry e;
        e.description = parts[i];
        const std::string& pats = parts[i + 1];
        size_t s = 0;
        while (s <= pats.size()) {
            size_t semi = pats.find(';', s);
            if (semi == std::string::npos) semi = pats.size();
            const std::string p(TrimView(std::string_view(pats).substr(s, semi - s)));
            if (!p.empty()) e.patterns.push_back(p);
            s = semi + 1;
        }
        out.push_back(e);
    }
    return out;
}

namespace {
bool Show(DialogKind k, CommonDialog& d) {
    // Cancelled reflects only this call's outcome, whatever the implementation did to the dialog.
    d.Cancelled = false;
    bool ok = interaction().ShowDialog(k, d);
    d.Cancelled = !ok;
    return ok;
}
}  // namespace
bool CommonDialog::ShowOpen() { return Show(DialogKind::Open, *this); }
bool CommonDialog::ShowSave() { return Show(DialogKind::Save, *this); }
bool CommonDialog::ShowColor() { return Show(DialogKind::Color, *this); }
bool CommonDialog::ShowFont() { return Show(DialogKind::Font, *this); }

// The low three bits pick the button set and bits 8 and 9 the default button, clamped to the set's
// last button. For example, 3 | 0x100 picks the fourth set, second button, vbNo, while a
// third-button default on the OK-only set still gives vbOK. Set values 6 and 7 also give vbOK.
int DefaultAnswer(int buttons) {
    const int set = buttons & 7;
    const int def = (buttons >> 8) & 3;  // 0, 1, 2 for the first, second, third button
    static const std::vector<int> answers[] = {
        {vbOK},        {vbOK, vbCancel},   {vbAbort, vbRetry, vbIgnore}, {vbYes, vbNo, vbCancel},
        {vbYes, vbNo}, {vbRetry, vbCancel}};
    if (set > 5) return vbOK;
    const auto& a = answers[set];
    return a[std::min<size_t>(size_t(def), a.size() - 1)];
}

// ---------------------------------------------------------------------------------------------

int ScriptedInteraction::MsgBox(const std::string& prompt, int buttons, const std::string& title) {
    // A queued answer wins over the default; the record holds whichever answer was returned.
    int answer = DefaultAnswer(buttons);
    if (!msgBoxAnswers.empty()) {
        answer = msgBoxAnswers.front();
        msgBoxAnswers.pop_front();
    }
    msgBoxes.push_back({prompt, buttons, title, answer});
    return answer;
}

bool ScriptedInteraction::ShowDialog(DialogKind kind, CommonDialog& dlg) {
    // The record keeps a copy of dlg as passed in, before any answer is written into it.
    DialogCall call{kind, dlg, false};
    if (dialogAnswers.empty()) {
        dialogs.push_back(call);
        return false;
    }
    DialogAnswer a = dialogAnswers.front();
    dialogAnswers.pop_front();
    call.confirmed = a.confirm;
    dialogs.push_back(call);
    // A cancel answer leaves dlg as it was; only the record notes the call.
    if (!a.confirm) return false;
    switch (kind) {
        case DialogKind::Open:
        case DialogKind::Save: {
            dlg.FileName = a.fileName;
            // FileTitle is the text after the last '/': "/home/u/a.txt" gives "a.txt", and a name
            // with no slash is its own title.
            size_t slash = a.fileName.find_last_of('/');
            dlg.FileTitle = slash == std::string::npos ? a.fileName : a.fileName.substr(slash + 1);
            break;
        }
        case DialogKind::Color:
            dlg.Color = a.color;
            break;
        case DialogKind::Font:
            dlg.FontName = a.fontName;
            dlg.FontSize = a.fontSize;
            dlg.FontBold = a.fontBold;
            dlg.FontItalic = a.fontItalic;
            break;
    }
    return true;
}

bool ScriptedInteraction::Shell(const std::string& program, const std::vector<std::string>& args,
                                int windowStyle) {
    shells.push_back({program, args, windowStyle});
    return shellSucceeds;
}

OpenOutcome ScriptedInteraction::OpenDocument(const std::string& target) {
    opened.push_back(target);
    // An empty openFailure means success with no reason.
    return {openFailure.empty(), openFailure};
}

void ScriptedInteraction::PopupMenu(Form&, Menu& menu, int flags, int xPx, int yPx) {
    PopupCall call{menu.Caption(), flags, xPx, yPx, ""};
    // As the real menu: the menu's own Click runs as it opens.
    if (menu.Click) menu.Click();
    std::string choice;
    if (!popupChoices.empty()) {
        choice = popupChoices.front();
        popupChoices.pop_front();
    }
    // Only visible, enabled items can be picked, matched on captions without access-key markers.
    // The first match wins, and a choice matching nothing dismisses the menu.
    Menu* chosen = nullptr;
    if (!choice.empty())
        for (Menu* m : menu.Items())
            if (m->Visible() && m->Enabled() && StripAmp(m->Caption()) == StripAmp(choice)) {
                chosen = m;
                break;
            }
    if (chosen) call.chosen = chosen->Caption();
    // The popup is recorded before the chosen item's Click runs, so its record comes before
    // anything that Click records.
    popups.push_back(call);
    if (chosen) chosen->Choose();
}

ScopedScriptedInteraction::ScopedScriptedInteraction() {
    auto s = std::make_unique<ScriptedInteraction>();
    // The raw pointer stays usable while the global holder owns the object, that is, until the
    // destructor swaps it out.
    s_ = s.get();
    previous_ = setInteraction(std::move(s));
}
// Putting previous_ back returns the scripted object from setInteraction, and that object is
// deleted here. If previous_ is empty, the next use makes a Qt one.
ScopedScriptedInteraction::~ScopedScriptedInteraction() { setInteraction(std::move(previous_)); }

}  // namespace kelvo::platform
