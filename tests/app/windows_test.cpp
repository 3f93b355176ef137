// The editor's other windows (the chooser, the save window, the download window) belong to the
// main window: the window manager keeps each in front of it, and the main window's activation
// does not raise it over one that is shown.

#include <gtest/gtest.h>

#include <QEvent>
#include <QMainWindow>
#include <QWindow>

#include <functional>
#include <string>
#include <vector>

#include "forms/forms.h"
#include "platform/vb.h"
#include "shared/state.h"
#include "support/editor_fixture.h"

namespace kelvo::test {
namespace {

// Exit -> Yes on a page with changes and no save target yet: the save window opens.
void ExitYes(platform::ScriptedInteraction& ui) {
    S().PageModified = 1;
    ui.msgBoxAnswers = {platform::vbYes};
    Forms().Form1().Quit_Click();
}

// The raises the main window and the chooser asked for, in order.
class RaiseLog : public QObject {
public:
    RaiseLog() {
        Forms().Form1().window()->installEventFilter(this);
        Forms().Form3().window()->installEventFilter(this);
    }
    std::vector<std::string> raised;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::ZOrderChange)
            raised.push_back(o == Forms().Form1().window() ? "Form1" : "Form3");
        return false;
    }
};

class Windows : public EditorFixture {
protected:
    // Whether `f`'s window is one the window system keeps in front of the main window's: a
    // dialog (or tool window) transient for it.
    static bool InFrontOfTheMainWindow(platform::Form& f) {
        QMainWindow* w = f.window();
        const Qt::WindowType type = w->windowType();
        return w->windowHandle() && (type == Qt::Dialog || type == Qt::Tool) &&
               w->windowHandle()->transientParent() == Forms().Form1().window()->windowHandle();
    }
};

TEST_F(Windows, EveryWindowTheEditorOpensBelongsToTheMainWindow) {
    struct Road {
        const char* name;
        std::function<platform::Form&()> open;
    };
    const Road roads[] = {
        {"Exit, Yes",
         [this]() -> platform::Form& {
             ExitYes(ui());
             return Forms().Form3();
         }},
        {"picture chooser",
         [this]() -> platform::Form& {
             form().Pic_DblClick(1);
             return Forms().Form3();
         }},
        {"wallpaper chooser",
         [this]() -> platform::Form& {
             form().Wallpaper_Click();
             return Forms().Form3();
         }},
        {"download window",
         []() -> platform::Form& {
             Forms().Form2().Show();
             return Forms().Form2();
         }},
    };
    for (const Road& road : roads) {
        platform::Form& shown = road.open();
        EXPECT_TRUE(shown.Visible()) << road.name;
        EXPECT_TRUE(InFrontOfTheMainWindow(shown)) << road.name;
        shown.Hide();
        Forms().Form3.UnloadForm();
        Forms().Form2.UnloadForm();
        pump();
    }
}

TEST_F(Windows, TheMainWindowsActivationLeavesTheSaveWindowInFront) {
    ExitYes(ui());
    ASSERT_TRUE(Forms().Form3().Visible());
    ASSERT_EQ(Forms().Form3().Caption(), "SAVE Webpage AS");
    // The main window gets the focus back as the question closes, and activates.
    RaiseLog log;
    activate();
    ASSERT_FALSE(log.raised.empty());
    EXPECT_EQ(log.raised.back(), "Form3");
    EXPECT_TRUE(Forms().Form3().Visible());
}

}  // namespace
}  // namespace kelvo::test
