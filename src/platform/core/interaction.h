#pragma once
// Everything a test cannot click: message boxes, common dialogs, Beep, outside programs,
// opening documents, ending the program, the installed fonts, popup menus. One global
// Interaction object serves them; the real one uses Qt, the scripted one records every call
// and answers from a script.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/vb.h"

namespace kelvo::platform {

class Form;
class Menu;

enum class DialogKind { Open, Save, Color, Font };

// The CommonDialog control: settings going in, results coming out.
struct CommonDialog {
    bool CancelError = false;
    std::string DialogTitle;
    std::string InitDir;
    // VB pipe format: "Pictures (*.jpg;*.gif)|*.jpg;*.gif|All files|*.*"
    std::string Filter;
    int FilterIndex = 1;
    int Flags = 0;
    std::string FileName;              // in: proposed name; out: chosen full path
    std::string FileTitle;             // out: the chosen name without folder
    kelvo::platform::Color Color = 0;  // the colour dialog's colour (kept between calls)
    std::string FontName;
    float FontSize = 0;
    bool FontBold = false, FontItalic = false, FontUnderline = false, FontStrikethru = false;
    // Set by each Show*: the user cancelled. Callers test it where a dialog with CancelError
    // would raise cdlCancel.
    bool Cancelled = false;

    // Each returns true when the user confirmed; on cancel nothing changes but Cancelled.
    bool ShowOpen();
    bool ShowSave();
    bool ShowColor();
    bool ShowFont();
};

// One (description, patterns) pair per filter entry; patterns split at ';'.
struct FilterEntry {
    std::string description;
    std::vector<std::string> patterns;
};
std::vector<FilterEntry> ParseFilter(const std::string& vbFilter);

// What became of a document given to the desktop's handler: opened, or not and why.
struct OpenOutcome {
    bool opened = true;
    std::string reason;  // when not opened: a sentence for the user
    explicit operator bool() const { return opened; }
};

class Interaction {
public:
    virtual ~Interaction();
    // Returns vbOK, vbCancel, vbYes, ...
    virtual int MsgBox(const std::string& prompt, int buttons, const std::string& title) = 0;
    // Fills dlg on confirmation; returns false on cancel, leaving dlg as it was.
    virtual bool ShowDialog(DialogKind kind, CommonDialog& dlg) = 0;
    virtual void Beep() = 0;
    // Starts a program detached (never through a shell); false when it could not start.
    virtual bool Shell(const std::string& program, const std::vector<std::string>& args, int windowStyle) = 0;
    // Opens a file or web address with the desktop's handler: opened once the handler runs and
    // has not ended in failure within a few seconds, during which the windows keep drawing;
    // otherwise not opened, with the reason.
    virtual OpenOutcome OpenDocument(const std::string& target) = 0;
    // The program's End: the real one quits the application.
    virtual void EndProgram(int exitCode) = 0;
    virtual std::vector<std::string> Fonts() = 0;
    // Shows menu's items as a context menu: the menu's own Click runs as it opens, then the
    // chosen item's Click.
    virtual void PopupMenu(Form& form, Menu& menu, int flags, int xPx, int yPx) = 0;
    // Screen.MousePointer changed (the real one sets an application cursor).
    virtual void ScreenPointerChanged(int code) = 0;
};

Interaction& interaction();
// Replaces the global interaction; returns the previous one.
std::unique_ptr<Interaction> setInteraction(std::unique_ptr<Interaction> i);

// An empty title shows the program's title ("Kelvo").
int MsgBox(const std::string& prompt, int buttons = vbOKOnly, const std::string& title = "");
void Beep();
bool Shell(const std::string& program, const std::vector<std::string>& args = {},
           int windowStyle = vbMinimizedFocus);
OpenOutcome OpenDocument(const std::string& target);
void End(int exitCode = 0);

// Screen: pointer for the whole program and the installed fonts.
struct Screen {
    static int MousePointer();
    static void setMousePointer(int code);
    static int TwipsPerPixelX() { return TwipsPerPixel; }
    static int TwipsPerPixelY() { return TwipsPerPixel; }
    static int FontCount();
    static std::string Fonts(int i);
};

// The real, Qt-backed interaction.
std::unique_ptr<Interaction> MakeQtInteraction();

// Records every call and answers from scripts; for tests and headless runs.
class ScriptedInteraction : public Interaction {
public:
    struct MsgBoxCall {
        std::string prompt;
        int buttons;  // button set | icon | default button, as passed
        std::string title;
        int answer;
    };
    struct DialogCall {
        DialogKind kind;
        CommonDialog in;  // the settings as the caller passed them
        bool confirmed;
    };
    struct DialogAnswer {
        bool confirm = true;
        std::string fileName{};  // Open/Save: full path
        Color color = 0;
        std::string fontName{};
        float fontSize = 0;
        bool fontBold = false, fontItalic = false;
    };
    struct ShellCall {
        std::string program;
        std::vector<std::string> args;
        int windowStyle;
    };
    struct PopupCall {
        std::string menuCaption;
        int flags, xPx, yPx;
        std::string chosen;  // caption of the item clicked, "" when none
    };

    // Answers in order; when empty, a message box answers its default button.
    std::deque<int> msgBoxAnswers;
    std::deque<DialogAnswer> dialogAnswers;  // when empty, dialogs are cancelled
    std::deque<std::string> popupChoices;    // caption of the item to click ("" = dismiss)
    std::vector<std::string> fonts{"Arial", "Courier New", "Times New Roman", "Verdana"};
    bool shellSucceeds = true;
    std::string openFailure;  // not empty: OpenDocument fails with this reason

    std::vector<MsgBoxCall> msgBoxes;
    std::vector<DialogCall> dialogs;
    std::vector<ShellCall> shells;
    std::vector<std::string> opened;
    std::vector<PopupCall> popups;
    std::vector<int> screenPointers;
    int beeps = 0;
    std::optional<int> ended;  // exit code of End, when called

    int MsgBox(const std::string& prompt, int buttons, const std::string& title) override;
    bool ShowDialog(DialogKind kind, CommonDialog& dlg) override;
    void Beep() override { ++beeps; }
    bool Shell(const std::string& program, const std::vector<std::string>& args, int windowStyle) override;
    OpenOutcome OpenDocument(const std::string& target) override;
    void EndProgram(int exitCode) override { ended = exitCode; }
    std::vector<std::string> Fonts() override { return fonts; }
    void PopupMenu(Form& form, Menu& menu, int flags, int xPx, int yPx) override;
    void ScreenPointerChanged(int code) override { screenPointers.push_back(code); }
};

// The default button's answer of a message box style (vbOK for vbOKOnly, vbYes for
// vbYesNoCancel with vbDefaultButton1, ...).
int DefaultAnswer(int buttons);

// Installs a ScriptedInteraction for a scope and puts the previous one back.
class ScopedScriptedInteraction {
public:
    ScopedScriptedInteraction();
    ~ScopedScriptedInteraction();
    ScriptedInteraction& operator*() { return *s_; }
    ScriptedInteraction* operator->() { return s_; }

private:
    ScriptedInteraction* s_;
    std::unique_ptr<Interaction> previous_;
};

}  // namespace kelvo::platform
