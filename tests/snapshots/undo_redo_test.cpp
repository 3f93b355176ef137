// The undo and redo commands: where they land, the menus after each, the work folders refilled
// from the step landed on, and the commands that must do nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "snapshot_fixture.h"

namespace kelvo {
namespace {

using snapshots::Take_Snapshot;
using test::SnapshotFixture;

// Steps 1..3: text 1 at Left 100 * n, its RTF reading "step n"; step 2 adds hotspot link 1.
class UndoRedo : public SnapshotFixture {
protected:
    void SetUp() override {
        // The base setup runs first; the three steps are built on it.
        SnapshotFixture::SetUp();
        addText(1, 0, 0, 600, 600);
        for (int n = 1; n <= 3; ++n) {
            // Step n has Left 100 * n.
            form().RTB(1).setLeft(float(100 * n));
            writeFile("RTFs/1.rtf", "step " + std::to_string(n));
            // Only step 2 holds the link file; it is written before step 2 and removed before step
            // 3.
            if (n == 2) writeFile("hotspots/1.txt", "link");
            if (n == 3) std::filesystem::remove(path("hotspots/1.txt"));
            Take_Snapshot();
        }
    }
};

// The cases run in order, each starting where the one before landed.
TEST_F(UndoRedo, EachCommandLandsOnItsStepWithTheMenusOfThatPlace) {
    struct Case {
        const char* command;
        void (Form1::*click)();
        int32_t index;
        std::vector<bool> menus;  // "<<", "< Undo", counter, "Re-Do >", ">>"
    };
    // At step 3 of 3 the counter is disabled like both redo menus; at step 0 the undo side and the
    // counter are off.
    const Case cases[] = {
        {"< Undo", &Form1::Undo_Click, 2, {true, true, true, true, true}},
        {"<<", &Form1::UndoToZero_Click, 0, {false, false, false, true, true}},
        {"< Undo at 0", &Form1::Undo_Click, 0, {false, false, false, true, true}},
        {"Re-Do >", &Form1::Redo_Click, 1, {true, true, true, true, true}},
        {">>", &Form1::RedoToMax_Click, 3, {true, true, false, false, false}},
        {"Re-Do > at the newest", &Form1::Redo_Click, 3, {true, true, false, false, false}},
        {">> at the newest", &Form1::RedoToMax_Click, 3, {true, true, false, false, false}},
        {"<< from the newest", &Form1::UndoToZero_Click, 0, {false, false, false, true, true}},
        {">> from 0", &Form1::RedoToMax_Click, 3, {true, true, false, false, false}},
    };
    Form1& f = form();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        (f.*c.click)();
        EXPECT_EQ(S().UndoIndex, c.index);
        EXPECT_EQ(undoMenus(), c.menus);
        EXPECT_EQ(f.UndoCounter.Caption(), std::to_string(c.index));
        EXPECT_EQ(S().UndoMax, 3) << "the commands never change the history";
        EXPECT_EQ(entries("snapshots"), (std::vector<std::string>{"0", "1", "2", "3"}));
        // Step 0 holds no texts, so the rebuild loads no face for text 1.
        if (c.index == 0) {
            EXPECT_EQ(f.RTB.at(1), nullptr);
        } else {
            ASSERT_NE(f.RTB.at(1), nullptr);
            EXPECT_EQ(f.RTB(1).Left(), 100.0f * c.index);
            EXPECT_TRUE(f.RTB(1).Visible());
        }
    }
    EXPECT_TRUE(ui().msgBoxes.empty());
}

TEST_F(UndoRedo, LandingOnAStepRefillsTheWorkFoldersFromIt) {
    Form1& f = form();
    f.Undo_Click();
    // Matched with find, so text added around the step's words does not fail the check.
    EXPECT_NE(readFile("RTFs/1.rtf").find("step 2"), std::string::npos);
    EXPECT_EQ(readFile("hotspots/1.txt"), "link");
    f.Undo_Click();
    EXPECT_NE(readFile("RTFs/1.rtf").find("step 1"), std::string::npos);
    // Step 1 has no link file, so the refill removes it.
    EXPECT_FALSE(exists("hotspots/1.txt"));
    f.UndoToZero_Click();
    // Step 0 empties every work folder.
    for (const char* folder : {"header", "hotspots", "pictures", "RTFs", "wallpaper"})
        EXPECT_EQ(entries(folder), std::vector<std::string>{}) << folder;
    f.RedoToMax_Click();
    EXPECT_NE(readFile("RTFs/1.rtf").find("step 3"), std::string::npos);
    // A rebuild through a command leaves the flag that a later step clears.
    EXPECT_EQ(S().UndoStepped, 1);
}

TEST_F(UndoRedo, TheEmptyPageKeepsLabelsAndShowsNoWallpaper) {
    Form1& f = form();
    // Label 1 exists before the rebuild and must survive it.
    f.UniformText.Load(1);
    f.UniformText(1).setVisible(true);
    addPicture(1, 0, 0, 300, 300);
    addHotspot(1, 0, 0, 300, 300);
    // Wallpaper set on screen must be cleared by the rebuild to step 0.
    S().WallpaperFileName = "w.jpg";
    f.Xwallpaper.setEnabled(true);
    f.UndoToZero_Click();
    EXPECT_EQ(f.RTB.Indices(), std::vector<int>{0});
    EXPECT_EQ(f.Pic.Indices(), std::vector<int>{0});
    EXPECT_EQ(f.Hotspot.Indices(), std::vector<int>{0});
    ASSERT_NE(f.UniformText.at(1), nullptr);
    EXPECT_TRUE(f.UniformText(1).Visible());
    EXPECT_EQ(S().WallpaperFileName, "");
    EXPECT_FALSE(f.Xwallpaper.Enabled());
    // The rebuild leaves the canvas no longer busy.
    EXPECT_EQ(S().CanvasBusy, 0);
}

TEST_F(UndoRedo, CommandsDuringARebuildOrAtTheEndsDoNothing) {
    Form1& f = form();
    // While a rebuild runs, every command returns without moving or setting the flag.
    S().UndoRebuildBusy = 1;
    for (auto click :
         {&Form1::Undo_Click, &Form1::UndoToZero_Click, &Form1::Redo_Click, &Form1::RedoToMax_Click}) {
        (f.*click)();
        EXPECT_EQ(S().UndoIndex, 3);
        EXPECT_EQ(S().UndoStepped, 0);
    }
    S().UndoRebuildBusy = 0;
    // The face pointer shows whether text 1 was rebuilt.
    const SurfaceFace* face = f.RTB.at(1);
    f.Redo_Click();  // at the newest: no rebuild
    // The same face means no rebuild ran.
    EXPECT_EQ(f.RTB.at(1), face);
    EXPECT_EQ(S().UndoStepped, 0);
}

// Rebuilding the work folders from a step must not itself be recorded as a step.
TEST_F(UndoRedo, ARebuildTakesNoStep) {
    Form1& f = form();
    f.Undo_Click();
    f.Redo_Click();
    f.UndoToZero_Click();
    f.RedoToMax_Click();
    EXPECT_EQ(S().UndoMax, 3);
    EXPECT_EQ(entries("snapshots"), (std::vector<std::string>{"0", "1", "2", "3"}));
}

TEST_F(UndoRedo, AStepWhoseFolderHasGoneIsNotShown) {
    Form1& f = form();
    f.UndoToZero_Click();
    // Step 1 loses its folder while the page shows step 0.
    std::filesystem::remove_all(path("snapshots/1"));
    ui().msgBoxes.clear();
    f.Redo_Click();
    // The redo fails with a message and the page stays at step 0.
    EXPECT_EQ(S().UndoIndex, 0);
    EXPECT_EQ(f.RTB.Indices(), std::vector<int>{0});
    EXPECT_EQ(ui().msgBoxes.size(), 1u);
    f.RedoToMax_Click();  // step 3 is still whole
    EXPECT_EQ(S().UndoIndex, 3);
}

TEST_F(UndoRedo, MenuClicksReachTheCommandsOnceInstalled) {
    Form1& f = form();
    // Connects the menus to the commands, so a menu click lands where the direct call does.
    snapshots::Install(f);
    f.Undo.Click();
    EXPECT_EQ(S().UndoIndex, 2);
    f.UndoToZero.Click();
    EXPECT_EQ(S().UndoIndex, 0);
    f.Redo.Click();
    EXPECT_EQ(S().UndoIndex, 1);
    f.RedoToMax.Click();
    EXPECT_EQ(S().UndoIndex, 3);
}

}  // namespace
}  // namespace kelvo
