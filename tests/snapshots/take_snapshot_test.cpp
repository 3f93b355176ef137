// Taking a step: the step folder's content, numbering and the redo-tail drop, the guards, the
// deferred nested call, and a step or archive that cannot be written.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "output/mht_export.h"
#include "shared/app_path.h"
#include "shared/file_ops.h"
#include "snapshot_fixture.h"

namespace kelvo {
namespace {

using snapshots::Take_Snapshot;
using test::SnapshotFixture;

// Adds nothing to SnapshotFixture; it only gives these tests their own suite name.
class TakeSnapshot : public SnapshotFixture {};

TEST_F(TakeSnapshot, StepHoldsTheVisibleElementsAndFlatCopiesOfTheWorkFolders) {
    addText(1, 1200, 480, 2400, 1500);
    addText(2, 0, 0, 900, 900);
    form().RTB(2).setVisible(false);  // picked up: its face hidden, no editor open over it
    // A text partly off the page: its negative Left is written to texts.txt unchanged.
    addText(3, -30, 15, 45, 60);
    addPicture(1, 150, 300, 600, 450);
    writeFile("RTFs/2.rtf", "{\\rtf1 two}");
    writeFile("RTFs/2.bmp", "bmp");
    // Only the lower-case clipboard.bmp is left out of the step; Clipboard.bmp, differing only in
    // case, is copied like any other picture, as the pictures listing below expects.
    writeFile("pictures/clipboard.bmp", "pasted");
    writeFile("pictures/Clipboard.bmp", "a user's file");
    writeFile("pictures/1_a_x.bmp", "x");
    // Work folders are copied flat, so a file in a subfolder never reaches the step.
    writeFile("pictures/sub/inner.bmp", "not copied");
    // A dot file in a work folder is not copied either.
    writeFile("header/.hidden", "not copied");
    writeFile("wallpaper/w.jpg", "w");

    Take_Snapshot();

    // Step 0 is already there, so the first step taken is numbered 1.
    EXPECT_EQ(entries("snapshots"), (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(entries("snapshots/1"),
              (std::vector<std::string>{"RTFs", "header", "hotspots", "hotspots.txt", "pictures",
                                        "pictures.txt", "texts.txt", "wallpaper"}));
    // One CRLF-ended line per visible text: index, left, top, width, height. Hidden text 2 has no
    // line.
    EXPECT_EQ(readFile("snapshots/1/texts.txt"), "1,1200,480,2400,1500\r\n3,-30,15,45,60\r\n");
    EXPECT_EQ(readFile("snapshots/1/pictures.txt"), "1,150,300,600,450\r\n");
    EXPECT_TRUE(exists("snapshots/1/hotspots.txt"));
    // With no hotspots the list is still written, empty, so each step folder holds all three
    // lists.
    EXPECT_EQ(readFile("snapshots/1/hotspots.txt"), "");
    // RTFs is copied whole, so text 2's files are kept even though its face is hidden and it has
    // no line in texts.txt.
    EXPECT_EQ(entries("snapshots/1/RTFs"), (std::vector<std::string>{"2.bmp", "2.rtf"}));
    EXPECT_EQ(entries("snapshots/1/pictures"), (std::vector<std::string>{"1_a_x.bmp", "Clipboard.bmp"}));
    EXPECT_EQ(entries("snapshots/1/header"),
              (std::vector<std::string>{"description.txt", "keywords.txt", "scrollbar.txt", "title.txt"}))
        << "the header files, the hidden one left out";
    EXPECT_EQ(readFile("snapshots/1/wallpaper/w.jpg"), "w");

    const State& s = S();
    EXPECT_EQ(s.UndoMax, 1);
    EXPECT_EQ(s.UndoIndex, 1);
    // Taking a step also marks the page as changed.
    EXPECT_EQ(s.PageModified, 1);
    EXPECT_EQ(form().UndoCounter.Caption(), "1");
    // At step 1 of 1 undo and the counter are enabled and both redo menus are off.
    EXPECT_EQ(undoMenus(), (std::vector<bool>{true, true, true, false, false}));
    EXPECT_TRUE(form().Export.Enabled());
    // The archive is finished here and reports whether it was written; only then are the archive
    // present and its scratch name gone.
    EXPECT_TRUE(output::Finish_MHT_Archive());
    EXPECT_TRUE(exists("_output.mht")) << "the recovery archive";
    EXPECT_FALSE(exists("_output.mht.new"));
    // The folder the step is built in is gone once the step is in place.
    EXPECT_FALSE(exists("snapshots/.step"));
}

TEST_F(TakeSnapshot, EachGuardFlagTakesNothing) {
    // Member pointers let one loop try each guard flag on its own.
    int State::*flags[] = {&State::PageLoadPending, &State::BlockShiftRunning, &State::BlockShift,
                           &State::UndoRebuildBusy};
    addText(1, 0, 0, 300, 300);
    for (int State::*flag : flags) {
        S().*flag = 1;
        // CanvasBusy is set so the test can see that a guarded call returns before it touches
        // CanvasBusy.
        S().CanvasBusy = 1;
        Take_Snapshot();
        EXPECT_EQ(S().UndoMax, 0);
        EXPECT_EQ(S().CanvasBusy, 1);
        EXPECT_EQ(S().PageModified, 0);
        EXPECT_EQ(entries("snapshots"), std::vector<std::string>{"0"});
        // A guarded call starts no recovery archive either.
        EXPECT_FALSE(exists("_output.mht"));
        // Cleared so that the next flag is tried on its own.
        S().*flag = 0;
    }
}

TEST_F(TakeSnapshot, UndoThenAChangeDropsTheNewerSteps) {
    Form1& f = form();
    addText(1, 0, 0, 600, 600);
    // Steps 2 to 5 follow with Left 150, 300, 450 and 600.
    Take_Snapshot();  // drawn
    for (int move = 1; move <= 4; ++move) {
        f.RTB(1).setLeft(float(150 * move));
        Take_Snapshot();
    }
    EXPECT_EQ(S().UndoMax, 5);
    f.Undo_Click();
    f.Undo_Click();
    // Two undos from step 5 land on step 3, where Left is 300.
    ASSERT_EQ(S().UndoIndex, 3);
    EXPECT_EQ(readFile("snapshots/5/texts.txt"), "1,600,0,600,600\r\n") << "kept until the next change";

    f.RTB(1).setTop(900);
    // The change is made on step 3, so it becomes step 4 and the old steps 4 and 5 are removed.
    Take_Snapshot();

    EXPECT_EQ(entries("snapshots"), (std::vector<std::string>{"0", "1", "2", "3", "4"}));
    // Step 3's Left of 300 with the new Top of 900.
    EXPECT_EQ(readFile("snapshots/4/texts.txt"), "1,300,900,600,600\r\n");
    EXPECT_EQ(S().UndoMax, 4);
    EXPECT_EQ(S().UndoIndex, 4);
    // Taking a step clears the flag that the undo set.
    EXPECT_EQ(S().UndoStepped, 0);
    EXPECT_EQ(f.UndoCounter.Caption(), "4");
    EXPECT_EQ(undoMenus(), (std::vector<bool>{true, true, true, false, false}));
}

TEST_F(TakeSnapshot, AFileTheChangeWroteAfterAnUndoReachesTheNewStep) {
    Form1& f = form();
    addHotspot(1, 0, 0, 600, 600);
    writeFile("hotspots/1.txt", "\"same browser\",\"www.example.org\"\r\n");
    Take_Snapshot();
    addHotspot(2, 900, 0, 600, 600);
    writeFile("hotspots/2.txt", "\"email\",\"a@example.org\"\r\n");
    Take_Snapshot();
    f.Undo_Click();
    // The undo refilled the work folders from step 1, which has no hotspots/2.txt.
    EXPECT_FALSE(exists("hotspots/2.txt")) << "the work folders hold step 1 again";

    // A new hotspot is drawn: its link record is written, then the step is taken.
    addHotspot(3, 0, 900, 600, 600);
    writeFile("hotspots/3.txt", "\"popup\",\"x\"\r\n");
    // The link file was written before the step was taken, so the step copies it from the work
    // folder.
    Take_Snapshot();

    EXPECT_EQ(S().UndoMax, 2);
    // The new step 2 holds links 1 and 3; the undone link 2 is not in it.
    EXPECT_EQ(entries("snapshots/2/hotspots"), (std::vector<std::string>{"1.txt", "3.txt"}));
    EXPECT_EQ(readFile("snapshots/2/hotspots.txt"), "1,0,0,600,600\r\n3,0,900,600,600\r\n");
}

TEST_F(TakeSnapshot, AChangeAfterUndoReplacesTheNewerStepsWithoutTheUndoFlagToo) {
    Form1& f = form();
    addText(1, 0, 0, 600, 600);
    // Three steps, all showing the same page.
    Take_Snapshot();
    Take_Snapshot();
    Take_Snapshot();
    f.Undo_Click();
    ASSERT_EQ(S().UndoIndex, 2);
    S().UndoStepped = 0;  // a text commit clears it before its step
    // The step is taken at index 2 of 3, so the old step 3 is dropped and replaced even though the
    // flag is clear.
    Take_Snapshot();
    EXPECT_EQ(entries("snapshots"), (std::vector<std::string>{"0", "1", "2", "3"}));
    EXPECT_EQ(S().UndoIndex, 3);
    EXPECT_EQ(S().UndoMax, 3);
    EXPECT_EQ(undoMenus(), (std::vector<bool>{true, true, true, false, false}))
        << "at the newest step nothing lies ahead to redo";
    // At the newest step, neither redo moves the index.
    f.Redo_Click();
    f.RedoToMax_Click();
    EXPECT_EQ(S().UndoIndex, 3);
}

TEST_F(TakeSnapshot, ASnapshotAskedForDuringTheExportRunsAfterIt) {
    addText(1, 0, 0, 600, 600);
    int depth = 0, maxDepth = 0, exports = 0;
    std::vector<int32_t> stepsSeen;
    // The writer stands in for the archive export and receives the scratch path it must write.
    snapshots::SetRecoveryWriter([&](const std::string& target) {
        // Depth rises on entry and falls on return, so a maximum above 1 would mean two exports
        // overlapped.
        maxDepth = std::max(maxDepth, ++depth);
        stepsSeen.push_back(S().UndoIndex);
        // Only the first export asks for a nested step, so the chain stops after one.
        if (++exports == 1) {
            form().RTB(1).setLeft(450);  // a handler runs during the export's wait and edits
            Take_Snapshot();
            EXPECT_EQ(S().UndoMax, 1) << "the nested call took no step inside the running one";
        }
        EXPECT_EQ(target, path("_output.mht.new"));
        // Writing the scratch file and returning true lets the archive be moved into place.
        writeFile("_output.mht.new", "archive " + std::to_string(S().UndoIndex));
        --depth;
        return true;
    });
    Take_Snapshot();
    EXPECT_EQ(exports, 2);
    EXPECT_EQ(maxDepth, 1) << "the two exports never overlap";
    // The nested request ran as step 2 once the first export had returned, and its own export saw
    // index 2.
    EXPECT_EQ(stepsSeen, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(readFile("snapshots/2/texts.txt"), "1,450,0,600,600\r\n");
    // The deferred step's archive is written last and is the one kept.
    EXPECT_EQ(readFile("_output.mht"), "archive 2");
}

TEST_F(TakeSnapshot, AStepThatCannotBeWrittenIsNotCounted) {
    addPicture(1, 0, 0, 600, 600);
    writeFile("pictures/1_a_x.bmp", "x");
    Take_Snapshot();
    ASSERT_TRUE(output::Finish_MHT_Archive());
    const std::string archive = readFile("_output.mht");
    ASSERT_FALSE(archive.empty());
    // Cleared so the checks below count only the failed step's message.
    ui().msgBoxes.clear();

    // The disk fills up: no file may grow past 4 KB while a 64 KB picture is copied.
    writeFile("pictures/2_a_big.bmp", std::string(65536, 'b'));
    addPicture(2, 900, 0, 600, 600);
    // With SIGXFSZ ignored, a write past the size limit fails with an error instead of ending the
    // process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // 4096 bytes is far below the 65536-byte picture, so copying it into the step fails.
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    Take_Snapshot();
    // Restored before the checks so the fixture and the next step can write again.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(S().UndoMax, 1);
    EXPECT_EQ(S().UndoIndex, 1);
    EXPECT_EQ(form().UndoCounter.Caption(), "1");
    EXPECT_EQ(undoMenus(), (std::vector<bool>{true, true, true, false, false}));
    EXPECT_EQ(entries("snapshots"), (std::vector<std::string>{"0", "1"}));
    // The half-built step folder is removed.
    EXPECT_FALSE(exists("snapshots/.step"));
    // No archive is made for a step that was not taken.
    EXPECT_EQ(readFile("_output.mht"), archive) << "the recovery archive keeps the last step";
    // One message tells the user the step failed.
    EXPECT_EQ(ui().msgBoxes.size(), 1u);

    // No step 2 was counted, so the retry takes that number again.
    Take_Snapshot();  // room again: the same number is used
    EXPECT_EQ(S().UndoMax, 2);
    EXPECT_EQ(readFile("snapshots/2/pictures/2_a_big.bmp").size(), 65536u);
    // A step that succeeds shows no message.
    EXPECT_EQ(ui().msgBoxes.size(), 1u);
}

TEST_F(TakeSnapshot, TheRecoveryArchiveIsReplacedOnlyWhenWrittenWhole) {
    writeFile("_output.mht", "last good archive");
    snapshots::SetRecoveryWriter([&](const std::string& target) {
        EXPECT_EQ(target, path("_output.mht.new"));
        writeFile("_output.mht.new", "half an arch");
        // A half-written scratch file and a false return stand for an archive that failed.
        return false;
    });
    Take_Snapshot();
    // A failed archive does not undo the step.
    EXPECT_EQ(S().UndoMax, 1) << "the step itself is whole and counts";
    EXPECT_EQ(readFile("_output.mht"), "last good archive");
    // The partial scratch file is removed, not left next to the kept archive.
    EXPECT_FALSE(exists("_output.mht.new"));
    EXPECT_EQ(ui().msgBoxes.size(), 1u);
}

TEST_F(TakeSnapshot, ARecoveryArchiveThatCouldNotBeWrittenIsToldAtTheNextStep) {
    addText(1, 0, 0, 600, 600);
    std::filesystem::create_directories(path("_output.mht"));  // no archive can replace a folder
    Take_Snapshot();
    // The archive is still being written when the step returns, so its failure cannot be told yet.
    EXPECT_TRUE(ui().msgBoxes.empty()) << "being written";
    Take_Snapshot();
    ASSERT_EQ(ui().msgBoxes.size(), 1u) << "the first step's archive";
    EXPECT_EQ(ui().msgBoxes[0].prompt,
              "The recovery copy of the page could not be written (is the disk full?). "
              "The previous recovery copy is kept.");
    Take_Snapshot();
    EXPECT_EQ(ui().msgBoxes.size(), 2u) << "the second step's archive";
    // The third step's archive fails too; finishing it here reports that as false.
    EXPECT_FALSE(output::Finish_MHT_Archive()) << "the third step's archive";

    std::filesystem::remove(path("_output.mht"));
    Take_Snapshot();
    EXPECT_TRUE(output::Finish_MHT_Archive());
    // The failure collected by the call above brings no message at the next step, and this archive
    // was written.
    EXPECT_EQ(ui().msgBoxes.size(), 2u);
    // The new archive holds text 1's element.
    EXPECT_NE(readFile("_output.mht").find("id='text1a'"), std::string::npos);
}

TEST_F(TakeSnapshot, TheRecoveryArchiveIsNeverWrittenThroughALinkAtItsScratchName) {
    test::TempDir outside;
    // A file outside the work folder that must stay as it is.
    ASSERT_TRUE(WriteWholeFile(outside / "decoy.mht", "the user's own"));
    // At the scratch name of an archive written here and now, and at the archive's own name.
    for (const char* planted : {"_output.mht.new", "_output.mht"}) {
        std::filesystem::remove(path(planted));
        // The link takes the place of whatever was at that name.
        std::filesystem::create_symlink(outside / "decoy.mht", path(planted));
        Take_Snapshot();
        EXPECT_TRUE(output::Finish_MHT_Archive()) << planted;
        // The archive was not written through the link.
        EXPECT_EQ(ReadWholeFile(outside / "decoy.mht"), "the user's own") << planted;
        // A regular file now stands where the link was; the link was replaced, not followed.
        EXPECT_FALSE(std::filesystem::is_symlink(path("_output.mht"))) << planted;
        EXPECT_TRUE(exists("_output.mht")) << planted;
    }
}

TEST_F(TakeSnapshot, AFolderLeftAtTheNewNumberIsReplacedWhole) {
    // Leftovers at the number the next step will use.
    writeFile("snapshots/1/old.txt", "from a removal that failed");
    writeFile("snapshots/1/RTFs/9.rtf", "stale");
    Take_Snapshot();
    EXPECT_FALSE(exists("snapshots/1/old.txt"));
    // RTFs is there but empty: the stale 9.rtf went with the folder it was in.
    EXPECT_EQ(entries("snapshots/1/RTFs"), std::vector<std::string>{});
    EXPECT_EQ(S().UndoMax, 1);
}

}  // namespace
}  // namespace kelvo
