// The main loop: the rules it applies on a pass, what it waits out, and how long it runs.

#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QTimer>

#include <deque>
#include <functional>
#include <vector>

#include "app/shell.h"
#include "shared/app_path.h"
#include "shared/state.h"
#include "support/editor_fixture.h"

namespace kelvo {
namespace {

class MainLoop : public test::EditorFixture {};

TEST_F(MainLoop, FreshStartEnablesSaveAsOnly) {
    Form1& f = form();
    // Main_Loop_Pass returns true while a window remains; the last case of this file shows it
    // returning false once all are released.
    ASSERT_TRUE(app::Main_Loop_Pass());
    EXPECT_TRUE(f.SaveAs.Enabled());
    EXPECT_FALSE(f.Save.Enabled());
    EXPECT_FALSE(f.CommandSave.Enabled());
    EXPECT_FALSE(f.New.Enabled());
    EXPECT_EQ(f.Caption(), " Kelvo - Page Untitled");
    EXPECT_TRUE(f.File.Enabled());
}

// The Save item needs a page name, a page path and a pictures folder. A modified page alone
// enables only the Save button.
TEST_F(MainLoop, SaveRulesFollowTheState) {
    Form1& f = form();
    S().PageModified = 1;
    ASSERT_TRUE(app::Main_Loop_Pass());
    EXPECT_TRUE(f.CommandSave.Enabled());
    EXPECT_FALSE(f.Save.Enabled());

    // An UndoMax of 1 turns New on.
    S().UndoMax = 1;
    S().SavePageName = "index.htm";
    S().SavePagePath = "/site/index.htm";
    ASSERT_TRUE(app::Main_Loop_Pass());
    EXPECT_FALSE(f.Save.Enabled()) << "the pictures folder is still unknown";
    EXPECT_TRUE(f.New.Enabled());

    S().PicturesFolderName = "pictures";
    ASSERT_TRUE(app::Main_Loop_Pass());
    EXPECT_TRUE(f.Save.Enabled());
    // Once saving is possible, the caption becomes the page path with a leading blank.
    EXPECT_EQ(f.Caption(), " /site/index.htm");
    // No rule disables Save again or restores the design caption.
    S().SavePagePath.clear();
    // New goes off again when UndoMax returns to 0, unlike Save and the caption.
    S().UndoMax = 0;
    ASSERT_TRUE(app::Main_Loop_Pass());
    EXPECT_TRUE(f.Save.Enabled());
    EXPECT_EQ(f.Caption(), " /site/index.htm");
    EXPECT_FALSE(f.New.Enabled());
}

// While the chooser window is visible, the pass turns File, Preview, Options and UndoToZero off,
// and Help and Quit stay on.
TEST_F(MainLoop, ShownChooserComesFirstAndKeepsTheMenusOff) {
    Form1& f = form();
    f.UndoToZero.setEnabled(true);
    Forms().Form3().setVisible(true);
    ASSERT_TRUE(app::Main_Loop_Pass());
    EXPECT_FALSE(f.File.Enabled());
    EXPECT_FALSE(f.Preview.Enabled());
    EXPECT_FALSE(f.Options.Enabled());
    EXPECT_FALSE(f.UndoToZero.Enabled());
    EXPECT_TRUE(f.Help.Enabled());
    EXPECT_TRUE(f.Quit.Enabled());
}

// With UndoStepped set, the pass skips the chooser and busy-edit rules, so File stays on and the
// control panel shown, but the save rule still enables the Save button. Clearing UndoStepped lets
// the next pass hide the panel and turn File off.
TEST_F(MainLoop, UndoStepSkipsTheEditingRulesButNotTheSaveRules) {
    Form1& f = form();
    Forms().Form3().setVisible(true);
    S().EditBusy = 1;
    S().UndoStepped = 1;
    S().PageModified = 1;
    ASSERT_TRUE(app::Main_Loop_Pass());
    EXPECT_TRUE(f.File.Enabled());
    EXPECT_TRUE(f.ControlPanel.Visible());
    EXPECT_TRUE(f.CommandSave.Enabled());

    S().UndoStepped = 0;
    ASSERT_TRUE(app::Main_Loop_Pass());
    EXPECT_FALSE(f.ControlPanel.Visible());
    EXPECT_FALSE(f.File.Enabled());
}

// With Preview and Options on, a pass brings File back. Once Edit and RTBox are both on, the pass
// turns File, Options and Redo off instead.
TEST_F(MainLoop, MenusComeBackWhenTheEditingMenusAreOff) {
    Form1& f = form();
    f.File.setEnabled(false);
    ASSERT_TRUE(app::Main_Loop_Pass());
    EXPECT_TRUE(f.File.Enabled()) << "Preview and Options are on, so File follows";
    f.Edit.setEnabled(true);
    f.RTBox.setEnabled(true);
    f.Redo.setEnabled(true);
    ASSERT_TRUE(app::Main_Loop_Pass());
    EXPECT_FALSE(f.File.Enabled());
    EXPECT_FALSE(f.Options.Enabled());
    EXPECT_FALSE(f.Redo.Enabled());
}

// With TextCount 1 and member 1 shown, the scan turns the editing menus off and enables nothing.
// Raising TextCount to 2, with no member 2 loaded, makes the scan bring File, Preview and Options
// back.
TEST_F(MainLoop, TextScanTurnsTheEditingMenusOffAndAMissingMemberBringsFileBack) {
    Form1& f = form();
    ASSERT_TRUE(f.RTB.Load(1));
    f.RTB(1).setVisible(true);
    f.Edit.setEnabled(true);
    f.RTBox.setEnabled(true);
    f.File.setEnabled(false);
    f.Preview.setEnabled(false);
    f.Options.setEnabled(false);
    S().TextCount = 1;
    ASSERT_TRUE(app::Main_Loop_Pass());
    EXPECT_FALSE(f.Edit.Enabled());
    EXPECT_FALSE(f.RTBox.Enabled());
    EXPECT_FALSE(f.File.Enabled()) << "a shown face enables nothing";
    S().TextCount = 2;  // member 2 missing
    ASSERT_TRUE(app::Main_Loop_Pass());
    EXPECT_TRUE(f.File.Enabled());
    EXPECT_TRUE(f.Preview.Enabled());
    EXPECT_TRUE(f.Options.Enabled());
}

TEST_F(MainLoop, WaitsOutAPickUpOrAPreviewAndEndsWhenNoWindowIsLeft) {
    Form1& f = form();
    struct Interruption {
        const char* name;
        std::function<void(bool on)> set;
    };
    const Interruption interruptions[] = {
        {"an element held", [](bool on) { S().GestureActive = on ? 1 : 0; }},
        {"a preview shown", [&f](bool on) { f.Preview.setCaption(on ? "End Preview" : "Preview"); }},
    };
    // During either interruption the pass leaves the menus as they are. Once it ends, the next
    // pass applies the editing rule and turns File and Options off.
    for (const Interruption& i : interruptions) {
        SCOPED_TRACE(i.name);
        f.File.setEnabled(true);
        f.Edit.setEnabled(true);  // as an open edit leaves them
        f.RTBox.setEnabled(true);
        i.set(true);
        EXPECT_TRUE(app::Main_Loop_Pass());
        EXPECT_TRUE(f.File.Enabled()) << "the handlers keep the menus meanwhile";
        i.set(false);
        EXPECT_TRUE(app::Main_Loop_Pass());
        EXPECT_FALSE(f.File.Enabled());
        EXPECT_FALSE(f.Options.Enabled());
    }
    ReleaseAllForms();
    // pump() processes the pending events, so the released windows are gone before the final pass.
    pump();
    EXPECT_FALSE(app::Main_Loop_Pass());
}

// Runs the program's loop (Main, then what the program runs after it) with the steps run one
// after the other from it, each once the loop has gone round after the one before: 20 ms after
// the loop is next about to sleep, its pass done. (A timer started by the step before could come
// due before the pass on a busy machine, and two steps would run with no pass in between.) Then
// closes the windows, which ends the run.
void RunWithSteps(std::vector<std::function<void()>> steps) {
    std::deque<std::function<void()>> queue(steps.begin(), steps.end());
    // The last step releases every form, and that is what lets Run_Until_Last_Window_Closes
    // return.
    queue.push_back([] { ReleaseAllForms(); });
    // Only one timer is pending at a time: aboutToBlock fires on every sleep, and without this
    // flag several timers could be started before the first one ran.
    bool scheduled = false;
    const QMetaObject::Connection sleeping =
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, [&] {
            if (scheduled || queue.empty()) return;
            scheduled = true;
            QTimer::singleShot(20, [&] {
                // The step is taken off the queue before it runs, so the queue's front is always
                // the next step to run.
                const std::function<void()> step = std::move(queue.front());
                queue.pop_front();
                step();
                // The flag is cleared only after the step, so the next step is scheduled from the
                // sleep that follows this step's pass.
                scheduled = false;
            });
        });
    // Main starts the program and shows Form1; the steps then run from inside
    // Run_Until_Last_Window_Closes.
    app::Main();
    app::Run_Until_Last_Window_Closes();
    QObject::disconnect(sleeping);
}

// In each case a text element is placed and shown and Undo is enabled. The interruption's steps
// run, the text is double-clicked to open it, and later steps check the menus and the caption,
// each after a pass.
TEST_F(MainLoop, KeepsTheMenusAndTheCaptionInStepAfterAPickUpOrAPreview) {
    struct Case {
        const char* name;
        std::vector<std::function<void(Form1&)>> interruption;
    };
    const Case cases[] = {
        {"a pick-up and its drop",
         {[](Form1& f) { f.RTB_MouseDown(1, 2, 0, 0, 0); },
          [](Form1& f) {
              // Moves the held element to 12000, 9000 twips, then drops it there with a press and
              // release of button 1.
              f.PictureFake_MouseMove(0, 0, 12000, 9000);
              f.PictureFake_MouseDown(1, 0, 12000, 9000);
              f.PictureFake_MouseUp(1, 0, 12000, 9000);
          }}},
        {"a preview and its end", {[](Form1& f) { f.Preview_Click(); }, [](Form1& f) { f.Preview_Click(); }}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case calls SetUp so it starts from the fixture's starting state.
        SetUp();
        Form1& f = form();
        f.RTB.Load(1);
        f.RTB(1).Move(600, 600, 3000, 900);
        f.RTB(1).setVisible(true);
        S().TextCount = 1;
        f.Undo.setEnabled(true);
        // These flags show that the checking steps actually ran; a step that never ran would
        // otherwise pass silently.
        bool checkedEdit = false, checkedSave = false;
        std::vector<std::function<void()>> steps;
        for (const auto& step : c.interruption) steps.push_back([&f, step] { step(f); });
        steps.push_back([&f] {
            ASSERT_EQ(S().GestureActive, 0);
            ASSERT_EQ(f.Preview.Caption(), "Preview");
            f.RTB_DblClick(1);
        });
        steps.push_back([&] {
            for (platform::Menu* m : {&f.File, &f.Preview, &f.Options, &f.UndoToZero, &f.Undo, &f.Redo})
                EXPECT_FALSE(m->Enabled()) << m->Caption() << " while a text is edited";
            EXPECT_TRUE(f.Edit.Enabled());
            checkedEdit = true;
            S().SavePageName = "index.htm";  // as a save leaves them
            S().SavePagePath = "/site/index.htm";
            S().PicturesFolderName = "pictures";
        });
        steps.push_back([&] {
            EXPECT_EQ(f.Caption(), " /site/index.htm");
            EXPECT_TRUE(f.Save.Enabled());
            checkedSave = true;
        });
        RunWithSteps(steps);
        EXPECT_TRUE(checkedEdit && checkedSave);
    }
}

// A single step is enough: by then Form1 is visible, its activation has set StartupDone, and no
// message box was raised.
TEST_F(MainLoop, MainShowsTheWindowAndRunsUntilNoWindowIsLeft) {
    Form1& f = form();
    bool shown = false;
    RunWithSteps({[&] { shown = f.Visible(); }});
    EXPECT_TRUE(shown);
    EXPECT_EQ(S().StartupDone, 1) << "showing the window ran its activation";
    EXPECT_TRUE(ui().msgBoxes.empty());
}

class MainWithoutWorkingArea : public test::EditorFixture {
protected:
    bool beforeForm1Loads() override {
        // App.Path below a plain file: the folder cannot be made.
        writeFile("blocker", "x");
        SetAppPath(path("blocker/kelvo"));
        return true;
    }
};

// The folder that cannot be made is reported in one message box that names its path, and the
// window is still shown.
TEST_F(MainWithoutWorkingArea, SaysSoAndStillStarts) {
    Form1& f = form();
    bool shown = false;
    RunWithSteps({[&] { shown = f.Visible(); }});
    ASSERT_EQ(ui().msgBoxes.size(), 1u);
    EXPECT_NE(ui().msgBoxes[0].prompt.find(path("blocker/kelvo")), std::string::npos);
    EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace kelvo
