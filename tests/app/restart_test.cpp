// New, Load Webpage and the restart handshake; the user's clipboard parked for the run.

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "app/shell.h"
#include "platform/core/clipboard.h"
#include "shared/state.h"
#include "support/editor_fixture.h"

namespace kelvo {
namespace {

// The clipboard is given text before Form1 loads, so the start-up has something to park in the
// working area.
class Restart : public test::EditorFixture {
protected:
    bool beforeForm1Loads() override {
        platform::Clipboard::SetText("user text", platform::vbCFText);
        return true;
    }
    // A relaunch starts exactly one program, the editor's own file, with no arguments and
    // minimized with focus, and asks for this process to end with code 0. The mark is removed
    // afterwards so that it does not reach a later test in the same process.
    void expectRelaunched() {
        ASSERT_EQ(ui().shells.size(), 1u);
        EXPECT_EQ(ui().shells[0].program, app::Program_File_Path());
        EXPECT_TRUE(ui().shells[0].args.empty());
        EXPECT_EQ(ui().shells[0].windowStyle, platform::vbMinimizedFocus);
        EXPECT_EQ(ui().ended, 0);
        // The new process is told to wait for this one to let go of the working area.
        const char* mark = std::getenv(app::RestartMark);
        EXPECT_NE(mark, nullptr);
        unsetenv(app::RestartMark);
    }
};

// Parking adds a line end to the text. An empty RTF file still holds one line end. No picture file
// is written when the clipboard held none, and the clipboard is left empty.
TEST_F(Restart, StartUpParksTheClipboardAndClearsIt) {
    EXPECT_EQ(readFile("clipboard_text.txt"), "user text\r\n");
    EXPECT_EQ(readFile("clipboard_richtext.rtf"), "\r\n");
    EXPECT_FALSE(exists("clipboard_picture.clp"));
    EXPECT_EQ(platform::Clipboard::GetText(platform::vbCFText), "");
}

// New on an unchanged page asks nothing. Before relaunching it deletes the recovery archive and
// the options file, unloads Form3 and the loaded text face, and puts the parked text back with its
// added line end. It writes no load marker, and shows the hourglass and then the default pointer,
// in that order.
TEST_F(Restart, NewWithoutChangesCleansUpAndRelaunches) {
    writeFile("_output.mht", "archive");
    writeFile("rtb_options.txt", "x");
    ASSERT_TRUE(form().RTB.Load(1));
    S().TextCount = 1;
    Forms().Form3();
    // However this process found its working area, the new one is told where it is.
    unsetenv("KELVO_HOME");
    form().New_Click();
    EXPECT_TRUE(ui().msgBoxes.empty());
    expectRelaunched();
    EXPECT_FALSE(exists("_output.mht"));
    EXPECT_FALSE(exists("rtb_options.txt"));
    EXPECT_FALSE(Forms().Form3.Loaded());
    EXPECT_FALSE(form().RTB.exists(1));
    EXPECT_EQ(platform::Clipboard::GetText(platform::vbCFText), "user text\r\n");
    EXPECT_EQ(platform::Clipboard::GetText(platform::vbCFRTF), "\r\n");
    EXPECT_FALSE(exists("do_load.txt"));
    EXPECT_EQ(ui().screenPointers, (std::vector<int>{platform::vbHourglass, platform::vbDefault}));
    // The new process finds the same working area.
    const char* home = getenv("KELVO_HOME");
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(std::string(home), workDir());
}

// With TextCount 3, faces 1 and 3 go even though 2 was never loaded. Face 0 and the hotspot faces
// stay.
TEST_F(Restart, CleanUpUnloadsTheTextFacesOnly) {
    Form1& f = form();
    ASSERT_TRUE(f.RTB.Load(1));
    ASSERT_TRUE(f.RTB.Load(3));
    ASSERT_TRUE(f.Hotspot.Load(1));
    S().TextCount = 3;
    app::Clean_Up_On_Exit();
    EXPECT_FALSE(f.RTB.exists(1));
    EXPECT_FALSE(f.RTB.exists(3));
    EXPECT_TRUE(f.RTB.exists(0));
    EXPECT_TRUE(f.Hotspot.exists(1));
}

// DirInUse_load.txt gives the open dialog its starting folder without its line end. The chosen
// path, space included, goes to do_load.txt as it is, with no line end added. The archive carries
// the title that activate wrote into the header files.
TEST_F(Restart, LoadAsksForThePageAndLeavesItAndTheRecoveryArchiveForTheNewProcess) {
    form().TextPageTitle.setText("Left");
    activate();  // writes the header files from the panel
    writeFile("DirInUse_load.txt", "/pages/site\r\n");
    platform::ScriptedInteraction::DialogAnswer chosen;
    chosen.fileName = "/pages/other site/index.htm";
    ui().dialogAnswers.push_back(chosen);
    form().LoadWebpage_Click();
    ASSERT_EQ(ui().dialogs.size(), 1u);
    EXPECT_EQ(ui().dialogs[0].kind, platform::DialogKind::Open);
    EXPECT_EQ(ui().dialogs[0].in.InitDir, "/pages/site");
    expectRelaunched();
    EXPECT_EQ(readFile("do_load.txt"), "/pages/other site/index.htm");
    // The page as it is, its header too.
    EXPECT_NE(readFile("_output.mht").find("\r\n<title>Left</title>\r\n"), std::string::npos);
}

// A page with a text and an empty picture, saved under its name: Cancel in Load's open dialog
// leaves all of it as it was, and Save still goes straight to the page.
TEST_F(Restart, CancelInTheOpenDialogKeepsThePageAsItIs) {
    // No dialog answer is queued here, and the test takes that as the Cancel. Each check after the
    // call compares against the state set up above.
    Form1& f = form();
    ASSERT_TRUE(f.RTB.Load(1));
    f.RTB(1).setVisible(true);
    ASSERT_TRUE(f.Pic.Load(1));
    f.Pic(1).setVisible(true);
    S().TextCount = 1;
    S().PicCount = 1;
    S().PageFolder = "/pages/site";
    S().SavePageName = "mypage.htm";
    S().SavePagePath = "/pages/site/mypage.htm";
    S().PicturesFolderName = "pictures";
    f.setCaption("/pages/site/mypage.htm ");
    writeFile("_output.mht", "the page's recovery archive");
    f.LoadWebpage_Click();
    ASSERT_EQ(ui().dialogs.size(), 1u);
    EXPECT_EQ(ui().dialogs[0].kind, platform::DialogKind::Open);
    EXPECT_TRUE(ui().shells.empty());
    EXPECT_FALSE(ui().ended.has_value());
    ASSERT_TRUE(f.RTB.exists(1));
    EXPECT_TRUE(f.RTB(1).Visible());
    ASSERT_TRUE(f.Pic.exists(1));
    EXPECT_TRUE(f.Pic(1).Visible());
    EXPECT_EQ(S().SavePageName, "mypage.htm");
    EXPECT_EQ(S().SavePagePath, "/pages/site/mypage.htm");
    EXPECT_EQ(S().PicturesFolderName, "pictures");
    EXPECT_EQ(f.Caption(), "/pages/site/mypage.htm ");
    EXPECT_EQ(readFile("_output.mht"), "the page's recovery archive");
    EXPECT_FALSE(exists("do_load.txt"));
    EXPECT_EQ(S().PageLoadRequested, 0);
    EXPECT_EQ(S().NewPageAfterSave, 0);
    // Activations work again.
    activate();
    EXPECT_EQ(S().StartupDone, 1);
}

// PageModified makes Load ask to save first. Cancel there ends the Load with no marker, both flags
// at 0, no relaunch and no end.
TEST_F(Restart, LoadThenCancelWithdrawsTheLoad) {
    S().PageModified = 1;
    ui().msgBoxAnswers.push_back(platform::vbCancel);
    form().LoadWebpage_Click();
    ASSERT_EQ(ui().msgBoxes.size(), 1u);
    EXPECT_EQ(ui().msgBoxes[0].prompt, "Save webpage before starting a new one?");
    EXPECT_EQ(ui().msgBoxes[0].buttons, platform::vbYesNoCancel);
    EXPECT_FALSE(exists("do_load.txt"));
    EXPECT_EQ(S().PageLoadRequested, 0);
    EXPECT_EQ(S().NewPageAfterSave, 0);
    EXPECT_TRUE(ui().shells.empty());
    EXPECT_FALSE(ui().ended.has_value());
}

// No relaunches without saving the changed page.
TEST_F(Restart, NoDiscardsTheChangesAndRelaunches) {
    S().PageModified = 1;
    ui().msgBoxAnswers.push_back(platform::vbNo);
    form().New_Click();
    expectRelaunched();
}

// SavePageName is not set, so Yes cannot save at once. NewPageAfterSave is set to 1 instead, and
// the relaunch waits.
TEST_F(Restart, YesWithoutASaveTargetHandsOverToTheSaveTray) {
    S().PageModified = 1;
    ui().msgBoxAnswers.push_back(platform::vbYes);
    form().New_Click();
    EXPECT_EQ(S().NewPageAfterSave, 1);
    EXPECT_TRUE(ui().shells.empty());
    EXPECT_FALSE(ui().ended.has_value());
}

// Yes on Load sets both PageLoadRequested and NewPageAfterSave. While they are set, activate
// leaves do_load.txt in place, keeps StartupDone at 0 and opens no dialog. Leave_Page_Load_Mode
// clears both flags and the marker.
TEST_F(Restart, LeavingPageLoadModeWithdrawsTheLoadAndItsRestart) {
    S().PageModified = 1;
    ui().msgBoxAnswers.push_back(platform::vbYes);
    form().LoadWebpage_Click();
    ASSERT_EQ(S().PageLoadRequested, 1);
    ASSERT_EQ(S().NewPageAfterSave, 1);
    activate();  // while the load is requested, this process does not act on its marker
    EXPECT_TRUE(exists("do_load.txt"));
    EXPECT_EQ(S().StartupDone, 0);
    EXPECT_TRUE(ui().dialogs.empty());
    app::Leave_Page_Load_Mode();
    EXPECT_EQ(S().PageLoadRequested, 0);
    EXPECT_EQ(S().NewPageAfterSave, 0);
    EXPECT_FALSE(exists("do_load.txt"));
    // Activations work again.
    activate();
    EXPECT_EQ(S().StartupDone, 1);
    // Without a pending load it leaves a New's restart alone.
    S().NewPageAfterSave = 1;
    app::Leave_Page_Load_Mode();
    EXPECT_EQ(S().NewPageAfterSave, 1);
}

// /nowhere cannot be written to, so the save fails. Load then stops: nothing is started, nothing
// ends, no marker is written and PageLoadRequested stays 0.
TEST_F(Restart, ASaveThatFailedKeepsTheEditorRunning) {
    // The save leaves the page marked as changed when it could not write it.
    S().PageModified = 1;
    S().SavePageName = "index.htm";
    S().SavePagePath = "/nowhere/index.htm";
    S().PicturesFolderName = "pictures";
    ui().msgBoxAnswers.push_back(platform::vbYes);
    form().LoadWebpage_Click();
    EXPECT_TRUE(ui().shells.empty());
    EXPECT_FALSE(ui().ended.has_value());
    EXPECT_FALSE(exists("do_load.txt"));
    EXPECT_EQ(S().PageLoadRequested, 0);
}

// The shell is tried once and fails. One message box follows, the load flag and marker are undone,
// the restart mark is cleared, and the text face stays loaded and visible.
TEST_F(Restart, ARelaunchThatFailsDoesNotEndTheProcess) {
    // The editor stays with its page, text elements included.
    Form1& f = form();
    ASSERT_TRUE(f.RTB.Load(1));
    f.RTB(1).setVisible(true);
    S().TextCount = 1;
    ui().shellSucceeds = false;
    platform::ScriptedInteraction::DialogAnswer chosen;
    chosen.fileName = "/pages/site/index.htm";
    ui().dialogAnswers.push_back(chosen);
    f.LoadWebpage_Click();
    EXPECT_EQ(ui().shells.size(), 1u);
    EXPECT_FALSE(ui().ended.has_value());
    ASSERT_EQ(ui().msgBoxes.size(), 1u);
    EXPECT_EQ(S().PageLoadRequested, 0);
    EXPECT_FALSE(exists("do_load.txt"));
    EXPECT_EQ(std::getenv(app::RestartMark), nullptr);
    ASSERT_TRUE(f.RTB.exists(1));
    EXPECT_TRUE(f.RTB(1).Visible());
}

// Exit on an unchanged page ends with code 0 without relaunching. It deletes the archive and puts
// the parked clipboard text back.
TEST_F(Restart, ExitWithoutChangesEndsAfterTheCleanUp) {
    writeFile("_output.mht", "archive");
    form().Exit_Click();
    EXPECT_EQ(ui().ended, 0);
    EXPECT_TRUE(ui().shells.empty());
    EXPECT_FALSE(exists("_output.mht"));
    EXPECT_EQ(platform::Clipboard::GetText(platform::vbCFText), "user text\r\n");
}

// An empty picture file is laid out before Form1 loads, and the tests call the save and restore
// steps directly.
class ClipboardParking : public test::EditorFixture {
protected:
    bool beforeForm1Loads() override {
        writeFile("clipboard_picture.clp", "");
        return false;
    }
};

// The red 3 by 2 picture survives the files, and the empty text comes back as a single line end.
// Each save and restore round adds one line end, so two rounds turn "abc" into "abc\r\n\r\n".
TEST_F(ClipboardParking, PictureGoesAndComesBackAndEachRunAddsALineEnd) {
    const platform::Picture red = platform::Picture::Filled(3, 2, platform::RGB(255, 0, 0));
    platform::Clipboard::Clear();
    platform::Clipboard::SetData(red);
    app::Save_Clipboard_To_Files();
    EXPECT_TRUE(platform::Clipboard::GetData().empty());
    EXPECT_EQ(readFile("clipboard_text.txt"), "\r\n");
    app::Restore_Clipboard_From_Files();
    const platform::Picture back = platform::Clipboard::GetData();
    ASSERT_FALSE(back.empty());
    EXPECT_EQ(back.widthPx(), 3);
    EXPECT_EQ(back.pixelBGR(0, 0), platform::RGB(255, 0, 0));
    EXPECT_EQ(platform::Clipboard::GetText(platform::vbCFText), "\r\n");

    platform::Clipboard::Clear();
    platform::Clipboard::SetText("abc", platform::vbCFText);
    app::Save_Clipboard_To_Files();
    app::Restore_Clipboard_From_Files();
    app::Save_Clipboard_To_Files();
    app::Restore_Clipboard_From_Files();
    EXPECT_EQ(platform::Clipboard::GetText(platform::vbCFText), "abc\r\n\r\n");
    // The picture parked by the first run comes back as well.
    EXPECT_FALSE(platform::Clipboard::GetData().empty());
}

// The save step with an empty clipboard still writes "\r\n" to the RTF file. With the text file
// removed the text comes back empty, not as a line end. With the picture file removed, no picture
// comes back.
TEST_F(ClipboardParking, MissingFilesGiveEmptyTextsAndNoPicture) {
    platform::Clipboard::Clear();
    app::Save_Clipboard_To_Files();
    EXPECT_EQ(readFile("clipboard_richtext.rtf"), "\r\n");
    std::remove(path("clipboard_text.txt").c_str());
    std::remove(path("clipboard_picture.clp").c_str());
    app::Restore_Clipboard_From_Files();
    EXPECT_EQ(platform::Clipboard::GetText(platform::vbCFText), "");
    EXPECT_EQ(platform::Clipboard::GetText(platform::vbCFRTF), "\r\n");
    EXPECT_TRUE(platform::Clipboard::GetData().empty());
}

}  // namespace
}  // namespace kelvo
