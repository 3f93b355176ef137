// Elements changed while the working area's disk is full: the user is told, and what the canvas
// shows reaches the working files, the steps, the recovery copy and the saved page once there is
// room; a save or export that cannot store it says so, writes nothing and leaves the page marked
// as changed.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "editing_fixture.h"
#include "output/mht_export.h"
#include "platform/core/interaction.h"
#include "shared/file_ops.h"
#include "shared/state.h"
#include "support/small_disk.h"
#include "support/temp_dir.h"

namespace kelvo {
namespace {

constexpr const char* First = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\r\n\\pard first\\par\r\n}\r\n";
constexpr const char* Second =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\r\n\\pard second words\\par\r\n}\r\n";

const std::string NotStored =
    "The last change could not be stored as an undo step (is the disk full?). Undo and the recovery copy "
    "of the page stay as they were. The change stays on the canvas and is stored with the next change or "
    "save, once there is room.";

class OnAFullDisk : public test::EditingFixture {
protected:
    bool beforeForm1Loads() override {
        disk = test::MoveOntoSmallDisk(workDir(), {"transparent.gif", "crosshatch16.gif"});
        return true;
    }
    void TearDown() override {
        output::Finish_MHT_Archive();
        disk.reset();
        EditingFixture::TearDown();
    }

    // Text 1 committed with room and saved, then text 2 committed on the full disk.
    void CommitTheSecondTextOnAFullDisk() {
        openText(1, 0, 0, 1800, 600, First);
        form().RTBReal_DblClick(1);
        ASSERT_EQ(S().UndoMax, 1);
        S().PageModified = 0;
        ui().msgBoxes.clear();
        output::Finish_MHT_Archive();  // the first step's recovery copy lands with room
        disk->Fill(0);
        openText(2, 0, 900, 1800, 600, Second);
        form().RTBReal_DblClick(2);
    }

    // How the system names the disk's lack of room.
    std::string NoRoom() const { return std::generic_category().message(disk->mounted() ? ENOSPC : EFBIG); }

    std::vector<std::string> prompts() {
        std::vector<std::string> out;
        for (const auto& m : ui().msgBoxes) out.push_back(m.prompt);
        return out;
    }

    // The HTML between text 2's block opening and its close, as a page holds it.
    static std::string SecondBlock(const std::string& page) {
        const auto open = page.find("<div id='text2a'");
        if (open == std::string::npos) return "(no block)";
        const auto body = page.find("\r\n", open) + 2;
        return page.substr(body, page.find("</div>", body) - body);
    }

    // The text's three files in `folder` (the working area or a step) are whole.
    void ExpectWholeTextFiles(const std::string& folder) {
        SCOPED_TRACE(folder);
        EXPECT_NE(readFile(folder + "RTFs/2.rtf").find("second words"), std::string::npos);
        const std::string htm = readFile(folder + "RTFs/2.htm");
        EXPECT_NE(htm.find("second words"), std::string::npos);
        EXPECT_TRUE(htm.ends_with("</BODY>\r\n</HTML>\r\n"));
        const auto bmp = platform::LoadPicture(path(folder + "RTFs/2.bmp"));
        ASSERT_TRUE(bmp);
        EXPECT_EQ(bmp->widthPx(), calls.back().w);
        EXPECT_EQ(bmp->heightPx(), calls.back().h);
    }

    // Save has the page's target, the page saved there before.
    void SetSaveTarget(const std::string& olderPage) {
        S().PageFolder = sites.path();
        S().SavePageName = "page.htm";
        S().SavePagePath = sites / "page.htm";
        S().PicturesFolderName = "pictures";
        std::ofstream(sites / "page.htm", std::ios::binary) << olderPage;
    }

    std::unique_ptr<test::SmallDisk> disk;
    test::TempDir sites;
};

// The user story: the text is shown, the user is told it is not stored; with room again, Save As
// writes a page whose block holds the text, and the files behind it are whole.
TEST_F(OnAFullDisk, ACommittedTextReachesThePageSavedOnceThereIsRoom) {
    CommitTheSecondTextOnAFullDisk();
    EXPECT_EQ(prompts(), std::vector<std::string>{NotStored}) << disk->how();
    EXPECT_TRUE(form().RTB(2).Visible());
    EXPECT_EQ(S().UndoMax, 1);
    EXPECT_EQ(S().PageModified, 1) << "Exit asks to save it";

    disk->Release();
    ui().msgBoxes.clear();
    writeFile("DirInUse_webpage.txt", sites.path() + "\r\n");
    form().SaveAs_Click();
    Forms().Form3().TextSaveWebpageName.setText("page.htm");
    Forms().Form3().CommandWebpageSave_Click();

    EXPECT_EQ(prompts(), std::vector<std::string>{});
    EXPECT_EQ(S().PageModified, 0);
    const std::string page = ReadWholeFile(sites / "page.htm").value_or("");
    EXPECT_NE(SecondBlock(page).find("second words"), std::string::npos) << page;
    ExpectWholeTextFiles("");
    ExpectWholeTextFiles("snapshots/" + std::to_string(S().UndoIndex) + "/");
}

// A face is drawn from the text's own page, never from the scratch page temp.htm, which a full
// disk leaves as it was (here: never written) rather than cut.
TEST_F(OnAFullDisk, AFaceIsDrawnFromTheTextsOwnPageThoughNoScratchPageCanBeWritten) {
    disk->Fill(0);
    openText(1, 0, 0, 1800, 600, First);
    form().RTBReal_DblClick(1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NE(calls[0].page.find("first"), std::string::npos) << calls[0].page;
    EXPECT_TRUE(calls[0].page.ends_with("</BODY>\r\n</HTML>\r\n"));
    EXPECT_EQ(calls[0].url, "file://" + path("temp.htm"));
    EXPECT_FALSE(exists("temp.htm")) << "no cut scratch page left";
    EXPECT_TRUE(form().RTB(1).Visible());
    EXPECT_FALSE(form().RTB(1).Picture().empty());
}

// With room again, the next change stores the text too: its step, the working page and the
// recovery copy hold it.
TEST_F(OnAFullDisk, TheNextStepStoresACommittedTextOnceThereIsRoom) {
    CommitTheSecondTextOnAFullDisk();
    disk->Release();
    ui().msgBoxes.clear();
    form().RTB(1).Move(0, 1800, 1800, 600);
    snapshots::Take_Snapshot();
    ASSERT_TRUE(output::Finish_MHT_Archive());

    EXPECT_EQ(prompts(), std::vector<std::string>{});
    EXPECT_EQ(S().UndoMax, 2);
    ExpectWholeTextFiles("");
    ExpectWholeTextFiles("snapshots/2/");
    EXPECT_NE(SecondBlock(readFile("_output.htm")).find("second words"), std::string::npos);
    EXPECT_NE(readFile("_output.mht").find("second words"), std::string::npos);
}

// Save and Export while the text still cannot be stored are refused with the reason, the page
// stays marked as changed and the files written before stay as they were; with room, the same
// commands write the text.
TEST_F(OnAFullDisk, ASaveOrExportWhileTheTextCannotBeStoredSaysSoAndWritesNothing) {
    CommitTheSecondTextOnAFullDisk();
    const std::string older = "written before\r\n";
    SetSaveTarget(older);
    std::ofstream(sites / "page.mht", std::ios::binary) << older;
    const struct {
        const char* notDone;
        const char* again;
        std::string file;
        std::function<void()> run;
    } commands[] = {
        {"The webpage was not saved", "save", sites / "page.htm", [this] { form().Save_Click(); }},
        {"The archive was not written", "export", sites / "page.mht",
         [this] {
             ui().dialogAnswers.push_back({.confirm = true, .fileName = sites / "page.mht"});
             form().Export_Click();
         }},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.again);
        ui().msgBoxes.clear();
        c.run();
        EXPECT_EQ(prompts(), std::vector<std::string>{std::string(c.notDone) +
                                                      ": the last change could not be stored in the working "
                                                      "folder " +
                                                      workDir() + " (" + NoRoom() +
                                                      "). Make room there, then " + c.again + " again."});
        EXPECT_EQ(S().PageModified, 1);
        EXPECT_EQ(ReadWholeFile(c.file), older);
    }

    disk->Release();
    for (const auto& c : commands) {
        SCOPED_TRACE(c.again);
        ui().msgBoxes.clear();
        c.run();
        EXPECT_EQ(prompts(), std::vector<std::string>{});
        EXPECT_NE(ReadWholeFile(c.file).value_or("").find("second words"), std::string::npos);
    }
    EXPECT_EQ(S().PageModified, 0);
    EXPECT_NE(SecondBlock(ReadWholeFile(sites / "page.htm").value_or("")).find("second words"),
              std::string::npos);
}

// A text removed while its files wait holds no step back, and nothing of it comes back.
TEST_F(OnAFullDisk, ATextRemovedWhileItsFilesWaitHoldsNoStepBack) {
    CommitTheSecondTextOnAFullDisk();
    S().ElementKind = "richtextbox";
    S().CurrentTextIndex = 2;
    int key = 46, shift = 0;  // Delete
    form().Form_KeyDown(key, shift);
    ASSERT_FALSE(form().RTB.exists(2));

    disk->Release();
    ui().msgBoxes.clear();
    snapshots::Take_Snapshot();
    EXPECT_EQ(prompts(), std::vector<std::string>{});
    EXPECT_EQ(S().UndoMax, 2);
    EXPECT_EQ(entries("snapshots/2/RTFs"), (std::vector<std::string>{"1.bmp", "1.htm", "1.rtf"}));
    EXPECT_EQ(entries("RTFs"), (std::vector<std::string>{"1.bmp", "1.htm", "1.rtf"}));
}

// Whether room is made before the command under test.
class UndoOnAFullDisk : public OnAFullDisk, public ::testing::WithParamInterface<bool> {
protected:
    bool room() const { return GetParam(); }
};

// One Undo after a change not stored takes back that change alone: the canvas shows the step
// before it, which a save then writes. With room again the change gets its step first; without
// room it is kept for Redo. Either way Redo brings it back once there is room, and the steps
// before it stay as they were.
TEST_P(UndoOnAFullDisk, UndoAfterAChangeNotStoredTakesBackThatChangeAlone) {
    CommitTheSecondTextOnAFullDisk();
    EXPECT_EQ(undoMenus(), (std::vector<bool>{true, true, true, false, false}));
    if (room()) disk->Release();
    ui().msgBoxes.clear();
    form().Undo_Click();
    EXPECT_EQ(S().UndoIndex, 1);
    ASSERT_NE(form().RTB.at(1), nullptr);
    EXPECT_TRUE(form().RTB(1).Visible());
    EXPECT_EQ(form().RTB.at(2), nullptr);
    EXPECT_EQ(S().UndoMax, room() ? 2 : 1);
    EXPECT_EQ(undoMenus(), (std::vector<bool>{true, true, true, true, true}));

    disk->Release();
    SetSaveTarget("");
    form().Save_Click();
    EXPECT_EQ(prompts(), std::vector<std::string>{});
    const std::string page = ReadWholeFile(sites / "page.htm").value_or("");
    EXPECT_NE(page.find("first"), std::string::npos) << page;
    EXPECT_EQ(SecondBlock(page), "(no block)");

    form().Redo_Click();
    ASSERT_NE(form().RTB.at(2), nullptr);
    EXPECT_TRUE(form().RTB(2).Visible());
    EXPECT_NE(readFile("RTFs/2.rtf").find("second words"), std::string::npos);
    form().UndoToZero_Click();
    EXPECT_EQ(form().RTB.at(1), nullptr);
    form().Redo_Click();
    EXPECT_EQ(S().UndoIndex, 1) << "the step before stays reachable";
    ASSERT_NE(form().RTB.at(1), nullptr);
    EXPECT_EQ(form().RTB.at(2), nullptr);
}

// On a new page, a first change that could not be stored can be undone: "< Undo" is on and
// brings back the empty page, and Redo brings the change back once there is room.
TEST_P(UndoOnAFullDisk, OnANewPageAFirstChangeNotStoredCanBeUndone) {
    disk->Fill(0);
    openText(1, 0, 0, 1800, 600, First);
    form().RTBReal_DblClick(1);
    ASSERT_EQ(S().UndoMax, 0);
    EXPECT_EQ(undoMenus(), (std::vector<bool>{true, true, false, false, false}));
    if (room()) disk->Release();
    form().Undo_Click();
    EXPECT_EQ(form().RTB.at(1), nullptr);
    EXPECT_EQ(S().UndoIndex, 0);
    EXPECT_EQ(entries("RTFs"), std::vector<std::string>{});
    EXPECT_EQ(undoMenus(), (std::vector<bool>{false, false, false, true, true}));
    disk->Release();
    form().Redo_Click();
    EXPECT_NE(form().RTB.at(1), nullptr);
    EXPECT_EQ(S().UndoIndex, 1);
}

INSTANTIATE_TEST_SUITE_P(RoomOrNot, UndoOnAFullDisk, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "RoomAgain" : "StillFull";
                         });

const std::string NotYet(const std::string& workDir, const std::string& noRoom) {
    return "The change taken back with Undo cannot come back yet: it could not be stored as an undo step "
           "in the working folder " +
           workDir + " (" + noRoom + "). It is kept: make room there, then choose Re-Do again.";
}
const std::string Replaced =
    "The change taken back with Undo before it could be stored is replaced by this change, as every step "
    "ahead is: Re-Do cannot bring it back.";

// The user story: a text committed on a full disk and taken back by Undo is kept for Redo, which
// says it cannot bring it back while there is no room, and once there is, stores it as the next
// step and shows it: the step's files, the working files and the recovery copy hold it, and it
// is an ordinary step from then on.
TEST_F(OnAFullDisk, AChangeNotStoredThatUndoTookBackComesBackWithRedoOnceThereIsRoom) {
    CommitTheSecondTextOnAFullDisk();
    ui().msgBoxes.clear();
    form().Undo_Click();
    EXPECT_EQ(form().RTB.at(2), nullptr);
    EXPECT_EQ(undoMenus(), (std::vector<bool>{true, true, true, true, true}));
    EXPECT_EQ(prompts(), std::vector<std::string>{});

    form().Redo_Click();
    EXPECT_EQ(prompts(), std::vector<std::string>{NotYet(workDir(), NoRoom())});
    EXPECT_EQ(form().RTB.at(2), nullptr);
    EXPECT_EQ(undoMenus(), (std::vector<bool>{true, true, true, true, true}));
    EXPECT_EQ(entries("snapshots"), (std::vector<std::string>{"0", "1"}));

    disk->Release();
    ui().msgBoxes.clear();
    form().Redo_Click();
    EXPECT_EQ(prompts(), std::vector<std::string>{});
    ASSERT_NE(form().RTB.at(2), nullptr);
    EXPECT_TRUE(form().RTB(2).Visible());
    EXPECT_EQ(S().UndoIndex, 2);
    EXPECT_EQ(S().UndoMax, 2);
    EXPECT_EQ(form().UndoCounter.Caption(), "2");
    EXPECT_EQ(undoMenus(), (std::vector<bool>{true, true, false, false, false}));
    EXPECT_EQ(readFile("snapshots/2/texts.txt"), "1,0,0,1800,600\r\n2,0,900,1800,600\r\n");
    ExpectWholeTextFiles("snapshots/2/");
    ExpectWholeTextFiles("");
    ASSERT_TRUE(output::Finish_MHT_Archive());
    EXPECT_NE(readFile("_output.mht").find("second words"), std::string::npos);

    form().Undo_Click();
    EXPECT_EQ(form().RTB.at(2), nullptr);
    form().Redo_Click();
    ASSERT_NE(form().RTB.at(2), nullptr);
    EXPECT_EQ(S().UndoMax, 2);
}

// Every other road to a change that Undo took back before it could be stored: what is on the
// canvas, where the history stands, and what the user was told.
TEST_F(OnAFullDisk, AChangeTakenBackBeforeItCouldBeStoredOnEveryRoad) {
    using Do = std::function<void()>;
    const Do Undo = [this] { form().Undo_Click(); }, UndoAll = [this] { form().UndoToZero_Click(); },
             Redo = [this] { form().Redo_Click(); }, RedoAll = [this] { form().RedoToMax_Click(); },
             Room = [this] { disk->Release(); }, Save = [this] { form().Save_Click(); },
             Change = [this] {  // a hotspot drawn
                 addHotspot(4, 0, 1800, 600, 600);
                 snapshots::Take_Snapshot();
             };
    enum Told { Nothing, NotBackYet, ItIsReplaced, NotStoredAndReplaced };
    const struct {
        const char* road;
        std::vector<Do> steps;
        std::vector<int> texts;  // shown afterwards
        int32_t index, max;
        bool redo;
        Told told;
    } roads[] = {
        {"undo all, room, redo to the newest", {UndoAll, Room, RedoAll}, {1, 2}, 2, 2, false, Nothing},
        {"a second undo, room, two redos", {Undo, Undo, Room, Redo, Redo}, {1, 2}, 2, 2, false, Nothing},
        {"a second undo, redo to the newest still full", {Undo, Undo, RedoAll}, {}, 0, 1, true, NotBackYet},
        {"room, the page saved, redo", {Undo, Room, Save, Redo}, {1, 2}, 2, 2, false, Nothing},
        {"room, a new change", {Undo, Room, Change}, {1}, 2, 2, false, ItIsReplaced},
        {"a new change still full", {Undo, Change}, {1}, 1, 1, false, NotStoredAndReplaced},
        {"a new change below it", {Undo, Undo, Room, Change}, {}, 1, 1, false, ItIsReplaced},
    };
    for (const auto& r : roads) {
        SCOPED_TRACE(r.road);
        TearDown();
        SetUp();
        CommitTheSecondTextOnAFullDisk();
        SetSaveTarget("");
        ui().msgBoxes.clear();
        for (const Do& step : r.steps) step();
        std::vector<int> shown;
        for (int i = 1; i <= 2; ++i)
            if (form().RTB.at(i) && form().RTB(i).Visible()) shown.push_back(i);
        EXPECT_EQ(shown, r.texts);
        EXPECT_EQ(S().UndoIndex, r.index);
        EXPECT_EQ(S().UndoMax, r.max);
        EXPECT_EQ(form().Redo.Enabled(), r.redo);
        EXPECT_EQ(form().RedoToMax.Enabled(), r.redo);
        const std::vector<std::string> told[] = {
            {}, {NotYet(workDir(), NoRoom())}, {Replaced}, {NotStored + "\n\n" + Replaced}};
        EXPECT_EQ(prompts(), told[r.told]);
    }
}

// A change not stored that was made after undo steps replaced them: once Undo has taken it back,
// Redo brings it back, never the steps it replaced.
TEST_F(OnAFullDisk, AChangeNotStoredAfterUndoStepsComesBackInPlaceOfThem) {
    openText(1, 0, 0, 1800, 600, First);
    form().RTBReal_DblClick(1);
    addHotspot(4, 0, 1800, 600, 600);
    snapshots::Take_Snapshot();
    form().Undo_Click();
    ASSERT_EQ(S().UndoIndex, 1);
    output::Finish_MHT_Archive();
    disk->Fill(0);
    openText(2, 0, 900, 1800, 600, Second);
    form().RTBReal_DblClick(2);
    form().Undo_Click();
    EXPECT_EQ(entries("snapshots"), (std::vector<std::string>{"0", "1"}));

    disk->Release();
    form().RedoToMax_Click();
    EXPECT_EQ(S().UndoIndex, 2);
    EXPECT_EQ(S().UndoMax, 2);
    EXPECT_EQ(readFile("snapshots/2/texts.txt"), "1,0,0,1800,600\r\n2,0,900,1800,600\r\n");
    EXPECT_EQ(readFile("snapshots/2/hotspots.txt"), "");
    EXPECT_EQ(form().Hotspot.at(4), nullptr);
}

// A change that cannot be held in memory either (here a picture file larger than the machine's
// free memory) is undone only when the user says so, and then it is gone.
TEST_F(OnAFullDisk, AChangeThatCannotBeKeptForRedoIsUndoneOnlyWhenTheUserSaysSo) {
    openText(1, 0, 0, 1800, 600, First);
    form().RTBReal_DblClick(1);
    output::Finish_MHT_Archive();
    // Sparse: it takes no room on the disk.
    std::ofstream(path("pictures/9_a_huge.bmp")).close();
    std::filesystem::resize_file(path("pictures/9_a_huge.bmp"), std::uintmax_t(1) << 43);
    disk->Fill(0);
    openText(2, 0, 900, 1800, 600, Second);
    form().RTBReal_DblClick(2);
    ui().msgBoxes.clear();

    ui().msgBoxAnswers = {platform::vbNo};
    form().Undo_Click();
    ASSERT_EQ(ui().msgBoxes.size(), 1u);
    const std::string& asked = ui().msgBoxes[0].prompt;
    EXPECT_TRUE(
        asked.starts_with("The last change could not be stored as an undo step (is the disk full?), "
                          "and it cannot be kept for Re-Do either: it needs about 8388608 MB of "
                          "memory, more than the "))
        << asked;
    EXPECT_TRUE(
        asked.ends_with(" this computer has free. If you undo it, it is lost for good. Undo it anyway?"))
        << asked;
    ASSERT_NE(form().RTB.at(2), nullptr);
    EXPECT_TRUE(form().RTB(2).Visible());
    EXPECT_EQ(undoMenus(), (std::vector<bool>{true, true, true, false, false}));

    ui().msgBoxAnswers = {platform::vbYes};
    form().Undo_Click();
    EXPECT_EQ(form().RTB.at(2), nullptr);
    EXPECT_EQ(S().UndoIndex, 1);
    EXPECT_EQ(undoMenus(), (std::vector<bool>{true, true, false, false, false}));
}

// Whether Load Webpage's save goes through the save tray (no page name known yet).
class LoadWebpageOnAFullDisk : public OnAFullDisk, public ::testing::WithParamInterface<bool> {
protected:
    bool throughTheTray() const { return GetParam(); }
};

// Load Webpage's "Save webpage before starting a new one?" answered Yes saves the text not
// stored, once there is room, by Save or through the save tray (a text typed while the tray is
// open included), before the page to load is asked for.
TEST_P(LoadWebpageOnAFullDisk, YesSavesTheTextNotStoredBeforeTheNextPageLoads) {
    CommitTheSecondTextOnAFullDisk();
    disk->Release();
    if (!throughTheTray()) SetSaveTarget("written before\r\n");
    writeFile("DirInUse_webpage.txt", sites.path() + "\r\n");
    ui().msgBoxes.clear();
    ui().msgBoxAnswers = {platform::vbYes};
    ui().dialogAnswers.push_back({.fileName = "/pages/next.htm"});
    form().LoadWebpage_Click();
    if (throughTheTray()) {
        ASSERT_TRUE(Forms().Form3().Visible());
        openText(3, 0, 1800, 1800, 600, "{\\rtf1\\ansi \\pard typed meanwhile\\par}");
        Forms().Form3().TextSaveWebpageName.setText("page.htm");
        Forms().Form3().CommandWebpageSave_Click();
    }
    EXPECT_EQ(prompts(), std::vector<std::string>{"Save webpage before starting a new one?"});
    const std::string page = ReadWholeFile(sites / "page.htm").value_or("");
    EXPECT_NE(page.find("first"), std::string::npos) << page;
    EXPECT_NE(SecondBlock(page).find("second words"), std::string::npos) << page;
    if (throughTheTray()) {
        EXPECT_NE(page.find("typed meanwhile"), std::string::npos) << page;
    }
    EXPECT_EQ(S().PageModified, 0);
    EXPECT_EQ(S().UndoMax, 2) << "the texts are in the step on show";
    EXPECT_EQ(readFile("do_load.txt"), "/pages/next.htm");
    EXPECT_EQ(ui().ended, 0);
}

INSTANTIATE_TEST_SUITE_P(SaveOrTray, LoadWebpageOnAFullDisk, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "ThroughTheSaveTray" : "BySave";
                         });

// Still without room, Yes says the page was not saved and why, and the editor stays with the
// page: nothing written, no page asked for, the load withdrawn.
TEST_F(OnAFullDisk, LoadWebpageWhileTheTextStillCannotBeStoredSaysSoAndStays) {
    CommitTheSecondTextOnAFullDisk();
    SetSaveTarget("written before\r\n");
    ui().msgBoxes.clear();
    ui().msgBoxAnswers = {platform::vbYes};
    form().LoadWebpage_Click();
    EXPECT_EQ(prompts(),
              (std::vector<std::string>{
                  "Save webpage before starting a new one?",
                  "The webpage was not saved: the last change could not be stored in the working folder " +
                      workDir() + " (" + NoRoom() + "). Make room there, then save again."}));
    EXPECT_EQ(ReadWholeFile(sites / "page.htm"), "written before\r\n");
    EXPECT_EQ(S().PageModified, 1);
    EXPECT_TRUE(ui().dialogs.empty());
    EXPECT_FALSE(ui().ended.has_value());
    EXPECT_FALSE(exists("do_load.txt"));
    EXPECT_TRUE(form().RTB(2).Visible());
}

// While a change is under way on the canvas (a page read in, a block shift, a rebuild), a change
// not stored cannot be stored: a save says so and writes nothing.
TEST_F(OnAFullDisk, ASaveWhileAChangeIsUnderWayIsRefused) {
    CommitTheSecondTextOnAFullDisk();
    disk->Release();
    SetSaveTarget("written before\r\n");
    for (int State::*flag :
         {&State::PageLoadPending, &State::BlockShiftRunning, &State::BlockShift, &State::UndoRebuildBusy}) {
        ui().msgBoxes.clear();
        S().*flag = 1;
        form().Save_Click();
        S().*flag = 0;
        EXPECT_EQ(prompts(),
                  std::vector<std::string>{"The webpage was not saved: the page on the canvas is still "
                                           "being changed. Please save again once it is done."});
        EXPECT_EQ(ReadWholeFile(sites / "page.htm"), "written before\r\n");
        EXPECT_EQ(S().PageModified, 1);
    }
    ui().msgBoxes.clear();
    form().Save_Click();
    EXPECT_EQ(prompts(), std::vector<std::string>{});
    EXPECT_NE(SecondBlock(ReadWholeFile(sites / "page.htm").value_or("")).find("second words"),
              std::string::npos);
}

// A hotspot's link that cannot be written is told, and the link it had stays whole (not cut
// where the disk ran out of room).
TEST_F(OnAFullDisk, ALinkThatCannotBeWrittenLeavesTheOlderLinkWhole) {
    const std::string before = "\"same browser\",\"www.before.org\"\r\n";
    addHotspot(4, 0, 0, 600, 600);
    writeFile("hotspots/4.txt", before);
    S().CurrentHotspotIndex = 4;
    form().Hotspot_DblClick(4);
    form().TextHotspotLink.setText("www.after.org/" + std::string(6000, 'a'));
    disk->Fill(0);
    form().CommandHotspotCallOK_Click();
    EXPECT_EQ(prompts(), std::vector<std::string>{"The link of hotspot 4 could not be saved."});
    EXPECT_EQ(readFile("hotspots/4.txt"), before);
    EXPECT_EQ(S().UndoMax, 0);
}

}  // namespace
}  // namespace kelvo
