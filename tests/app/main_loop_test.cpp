// The polling main loop: its end conditions and the rules it applies on a pass.

#include <gtest/gtest.h>

#include "app/shell.h"
#include "shared/app_path.h"
#include "shared/state.h"
#include "support/editor_fixture.h"

namespace kelvo {
namespace {

class MainLoop : public test::EditorFixture {};

TEST_F(MainLoop, FreshStartEnablesSaveAsOnly) {
    Form1& f = form();
    ASSERT_TRUE(app::Main_Loop_Pass());
    EXPECT_TRUE(f.SaveAs.Enabled());
    EXPECT_FALSE(f.Save.Enabled());
    EXPECT_FALSE(f.CommandSave.Enabled());
    EXPECT_FALSE(f.New.Enabled());
    EXPECT_EQ(f.Caption(), " Kelvo - Page Untitled");
    EXPECT_TRUE(f.File.Enabled());
}

TEST_F(MainLoop, SaveRulesFollowTheState) {
    Form1& f = form();
    S().PageModified = 1;
    ASSERT_TRUE(app::Main_Loop_Pass());
    EXPECT_TRUE(f.CommandSave.Enabled());
    EXPECT_FALSE(f.Save.Enabled());

    S().UndoMax = 1;
    S().SavePageName = "index.htm";
    S().SavePagePath = "/site/index.htm";
    ASSERT_TRUE(app::Main_Loop_Pass());
    EXPECT_FALSE(f.Save.Enabled()) << "the pictures folder is still unknown";
    EXPECT_TRUE(f.New.Enabled());

    S().PicturesFolderName = "pictures";
    ASSERT_TRUE(app::Main_Loop_Pass());
    EXPECT_TRUE(f.Save.Enabled());
    EXPECT_EQ(f.Caption(), " /site/index.htm");
    // No rule disables Save again or restores the design caption.
    S().SavePagePath.clear();
    S().UndoMax = 0;
    ASSERT_TRUE(app::Main_Loop_Pass());
    EXPECT_TRUE(f.Save.Enabled());
    EXPECT_EQ(f.Caption(), " /site/index.htm");
    EXPECT_FALSE(f.New.Enabled());
}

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

TEST_F(MainLoop, EndsOnPreviewOrPickUpAndWhenNoWindowIsLeft) {
    Form1& f = form();
    f.Preview.setCaption("End Preview");
    EXPECT_FALSE(app::Main_Loop_Pass());
    f.Preview.setCaption("Preview");
    EXPECT_TRUE(app::Main_Loop_Pass());
    S().GestureActive = 1;
    EXPECT_FALSE(app::Main_Loop_Pass());
    S().GestureActive = 0;
    ReleaseAllForms();
    pump();
    EXPECT_FALSE(app::Main_Loop_Pass());
}

TEST_F(MainLoop, MainShowsTheWindowAndRunsTheLoopUntilAnEndCondition) {
    Form1& f = form();
    f.Preview.setCaption("End Preview");
    app::Main();
    EXPECT_TRUE(f.Visible());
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

TEST_F(MainWithoutWorkingArea, SaysSoAndStillStarts) {
    Form1& f = form();
    f.Preview.setCaption("End Preview");
    app::Main();
    ASSERT_EQ(ui().msgBoxes.size(), 1u);
    EXPECT_NE(ui().msgBoxes[0].prompt.find(path("blocker/kelvo")), std::string::npos);
    EXPECT_TRUE(f.Visible());
}

}  // namespace
}  // namespace kelvo
