// Activation of the main window: option files applied with their fallbacks, the guard, the
// recovery archive and the restart marker.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "editing/editing.h"
#include "output/mht_export.h"
#include "snapshots/snapshots.h"
#include "support/small_disk.h"
#include "reader/fixtures.h"
#include "shared/state.h"
#include "support/editor_fixture.h"
#include "support/held_in_place.h"

namespace kelvo {
namespace {

class Activation : public test::EditorFixture {
protected:
    std::vector<bool> snapChecks() {
        Form1& f = form();
        return {f.SnapToGridDraw.Checked(),  f.SnapToGridMove.Checked(), f.SnapToGridResize.Checked(),
                f.SnapToGridPaste.Checked(), f.SnapToGridAll.Checked(),  f.SnapToGridNone.Checked()};
    }
};

TEST_F(Activation, NoOptionFilesGivesTheDefaults) {
    Form1& f = form();
    f.ConfirmDeletes.setChecked(true);
    activate();
    EXPECT_EQ(snapChecks(), (std::vector<bool>{true, true, true, true, true, false}));
    EXPECT_FALSE(f.ConfirmDeletes.Checked());
    EXPECT_TRUE(f.DiagonalHatch.Checked());
    EXPECT_TRUE(f.Black.Checked());
    EXPECT_EQ(f.FakeShape.FillStyle(), 5);
    EXPECT_EQ(f.FakeShape.BorderColor(), platform::vbBlack);
    // The replayed handlers store the choice again.
    EXPECT_EQ(readFile("marquee.txt"),
              "#FALSE#\r\n#TRUE#\r\n#FALSE#\r\n#TRUE#\r\n#FALSE#\r\n#FALSE#\r\n0\r\n");
    EXPECT_TRUE(f.VScroll1.Visible());
    EXPECT_TRUE(f.HScroll1.Visible());
    EXPECT_TRUE(f.PictureLittleCover.Visible());
    EXPECT_EQ(S().StartupDone, 1);
    EXPECT_TRUE(ui().msgBoxes.empty());
}

struct SnapFileCase {
    const char* name;
    const char* file;
    std::vector<bool> checks;
};

class SnapFile : public Activation, public ::testing::WithParamInterface<SnapFileCase> {};

TEST_P(SnapFile, SixLinesOrTheDefaults) {
    writeFile("snap_to_grid.txt", GetParam().file);
    activate();
    EXPECT_EQ(snapChecks(), GetParam().checks);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SnapFile,
    ::testing::Values(
        SnapFileCase{"Written", "1\r\n0\r\n1\r\n1\r\n0\r\n0\r\n", {true, false, true, true, false, false}},
        SnapFileCase{"FiveLines", "0\r\n0\r\n0\r\n0\r\n0\r\n", {true, true, true, true, true, false}},
        SnapFileCase{
            "HandEdited", "yes\r\n1 \r\n1\r\n0\r\n\r\n1\r\n", {false, false, true, false, false, true}},
        SnapFileCase{"LoneCrEndsLines", "0\r0\r0\r0\r0\r1\r", {false, false, false, false, false, true}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Activation, ConfirmDeletesFollowsItsOneLine) {
    const std::pair<const char*, bool> cases[] = {
        {"1\r\n", true}, {"0\r\n", false}, {"", false}, {"1", true}, {"11\r\n", false}};
    for (const auto& [text, checked] : cases) {
        writeFile("confirm_deletes.txt", text);
        activate();
        EXPECT_EQ(form().ConfirmDeletes.Checked(), checked) << text;
    }
}

TEST_F(Activation, ColouredMarqueeComesBackWithoutTheDialogAndSurvivesTheNextActivation) {
    Form1& f = form();
    writeFile("marquee.txt", "#FALSE#\r\n#FALSE#\r\n#TRUE#\r\n#FALSE#\r\n#FALSE#\r\n#TRUE#\r\n255\r\n");
    activate();
    EXPECT_TRUE(f.Coloured.Checked());
    EXPECT_TRUE(f.Solid.Checked());
    EXPECT_FALSE(f.Black.Checked());
    EXPECT_EQ(f.FakeShape.BorderColor(), 255u);
    EXPECT_EQ(f.FakeShape.FillColor(), 255u);
    EXPECT_TRUE(ui().dialogs.empty());
    const std::string stored = "#FALSE#\r\n#FALSE#\r\n#TRUE#\r\n#FALSE#\r\n#FALSE#\r\n#TRUE#\r\n255\r\n";
    EXPECT_EQ(readFile("marquee.txt"), stored);
    activate();
    EXPECT_TRUE(f.Coloured.Checked());
    EXPECT_EQ(f.FakeShape.BorderColor(), 255u);
    EXPECT_EQ(readFile("marquee.txt"), stored);
}

TEST_F(Activation, ShortMarqueeFileGivesDiagonalHatchInBlack) {
    Form1& f = form();
    f.White_Click();
    f.Solid_Click();
    writeFile("marquee.txt", "#TRUE#\r\n#FALSE#\r\n#FALSE#\r\n#FALSE#\r\n#TRUE#\r\n#FALSE#\r\n");
    activate();
    EXPECT_TRUE(f.DiagonalHatch.Checked());
    EXPECT_TRUE(f.Black.Checked());
    EXPECT_FALSE(f.White.Checked());
    EXPECT_EQ(f.FakeShape.BorderColor(), platform::vbBlack);
}

TEST_F(Activation, SevenMarqueeItemsAreAppliedWhateverTheColourItemHolds) {
    // The colour item matters only to Coloured; a file of seven items is never replaced by
    // the defaults, and a colour that is no number leaves the outline's colour as it was.
    Form1& f = form();
    writeFile("marquee.txt", "#TRUE#\r\n#FALSE#\r\n#FALSE#\r\n#FALSE#\r\n#TRUE#\r\n#FALSE#\r\nwhite\r\n");
    activate();
    EXPECT_TRUE(f.DashedContour.Checked());
    EXPECT_FALSE(f.DiagonalHatch.Checked());
    EXPECT_TRUE(f.White.Checked());
    EXPECT_FALSE(f.Black.Checked());
    EXPECT_EQ(f.FakeShape.FillStyle(), 1);
    EXPECT_EQ(f.FakeShape.BorderColor(), platform::vbWhite);

    writeFile("marquee.txt", "#FALSE#\r\n#FALSE#\r\n#TRUE#\r\n#FALSE#\r\n#FALSE#\r\n#TRUE#\r\nred\r\n");
    activate();
    EXPECT_TRUE(f.Solid.Checked());
    EXPECT_TRUE(f.Coloured.Checked());
    EXPECT_FALSE(f.White.Checked());
    EXPECT_EQ(f.FakeShape.BorderColor(), platform::vbWhite);
    EXPECT_TRUE(ui().dialogs.empty());
}

TEST_F(Activation, ADamagedMarqueeFileLeavesExactlyOneStyleAndOneColour) {
    struct Case {
        const char* name;
        const char* file;
        platform::Menu Form1::*style;
        platform::Menu Form1::*colour;
    };
    const Case cases[] = {
        {"random bytes", "\"\x8f\x01\",\"zz\",3,4,5,6,7\r\n", &Form1::DiagonalHatch, &Form1::Black},
        {"every item #TRUE#", "#TRUE#\r\n#TRUE#\r\n#TRUE#\r\n#TRUE#\r\n#TRUE#\r\n#TRUE#\r\n#TRUE#\r\n",
         &Form1::Solid, &Form1::Coloured},
        {"both colours, no Coloured", "#FALSE#\r\n#TRUE#\r\n#FALSE#\r\n#TRUE#\r\n#TRUE#\r\n#FALSE#\r\n0\r\n",
         &Form1::DiagonalHatch, &Form1::White},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Form1& f = form();
        writeFile("marquee.txt", c.file);
        activate();
        int styles = 0, colours = 0;
        for (platform::Menu* m : {&f.DashedContour, &f.DiagonalHatch, &f.Solid}) styles += m->Checked();
        for (platform::Menu* m : {&f.Black, &f.White, &f.Coloured}) colours += m->Checked();
        EXPECT_EQ(styles, 1);
        EXPECT_EQ(colours, 1);
        EXPECT_TRUE((f.*c.style).Checked());
        EXPECT_TRUE((f.*c.colour).Checked());
    }
}

TEST_F(Activation, DoesNothingWhileAPageLoadIsPending) {
    Form1& f = form();
    writeFile("snap_to_grid.txt", "0\r\n0\r\n0\r\n0\r\n0\r\n1\r\n");
    writeFile("do_load.txt", "");
    S().PageLoadPending = 1;
    activate();
    EXPECT_TRUE(f.SnapToGridDraw.Checked());
    EXPECT_TRUE(exists("do_load.txt"));
    EXPECT_EQ(S().StartupDone, 0);
    EXPECT_TRUE(ui().dialogs.empty());
}

TEST_F(Activation, MarkerWithCancelledDialogLoadsNothing) {
    writeFile("do_load.txt", "");
    writeFile("DirInUse_load.txt", "/pages/site\r\n");
    activate();
    EXPECT_FALSE(exists("do_load.txt"));
    EXPECT_EQ(S().PageLoadPending, 0);
    EXPECT_EQ(S().PageModified, 0);
    ASSERT_EQ(ui().dialogs.size(), 1u);
    const auto& call = ui().dialogs[0];
    EXPECT_EQ(call.kind, platform::DialogKind::Open);
    EXPECT_EQ(call.in.InitDir, "/pages/site");
    EXPECT_TRUE(call.in.CancelError);
    const auto entries = platform::ParseFilter(call.in.Filter);
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0].description, "All zentrow webpages (*.htm;*.html;*.mht)");
    EXPECT_EQ(entries[3].description, "zentrow mht archives (*.mht)");
    EXPECT_EQ(entries[4].description, "All files (*.*)");
}

TEST_F(Activation, ChosenPageIsLoadedAndItsFolderRemembered) {
    writeFile("do_load.txt", "");
    platform::ScriptedInteraction::DialogAnswer chosen;
    chosen.fileName = "/pages/site/index.htm";
    ui().dialogAnswers.push_back(chosen);
    activate();
    EXPECT_EQ(S().LoadPagePath, "/pages/site/index.htm");
    EXPECT_EQ(S().LoadPageFolder, "/pages/site");
    EXPECT_EQ(readFile("DirInUse_load.txt"), "/pages/site\r\n");
    EXPECT_EQ(S().PageModified, 1);
    EXPECT_EQ(S().PageLoadPending, 0);
    EXPECT_FALSE(exists("do_load.txt"));
}

// Load Webpage asked for the page before the restart and named it in the marker.
TEST_F(Activation, MarkerNamingAPageLoadsItWithoutTheDialog) {
    writeFile("do_load.txt", "/pages/my site/index.htm");
    activate();
    EXPECT_TRUE(ui().dialogs.empty());
    EXPECT_EQ(S().LoadPagePath, "/pages/my site/index.htm");
    EXPECT_EQ(readFile("DirInUse_load.txt"), "/pages/my site\r\n");
    EXPECT_EQ(S().PageLoadPending, 0);
    EXPECT_FALSE(exists("do_load.txt"));
}

// After Load Webpage the recovery archive holds the page left: the marker is answered first,
// and a dialog cancelled brings the archive's page back.
TEST_F(Activation, MarkerFirstThenTheRecoveryArchiveWhenNothingWasLoaded) {
    writeFile("_output.mht", "archive");
    writeFile("do_load.txt", "");
    activate();
    EXPECT_FALSE(exists("do_load.txt"));
    EXPECT_EQ(ui().dialogs.size(), 1u);
    EXPECT_EQ(S().LoadPagePath, path("_output.mht"));
    EXPECT_EQ(readFile("DirInUse_load.txt"), workDir() + "\r\n");
    EXPECT_TRUE(exists("_output.mht"));
    // Later activations load nothing again.
    S().LoadPagePath.clear();
    activate();
    EXPECT_EQ(ui().dialogs.size(), 1u);
    EXPECT_EQ(S().LoadPagePath, "");
}

// A recovery archive of one text element; its load draws the text, here with a stand-in that
// tells whether the load was marked as under way.
class RecoveryLoad : public Activation {
protected:
    void SetUp() override {
        Activation::SetUp();
        writeFile("_output.mht",
                  test::Archive(test::Page(test::BodyLine(""),
                                           test::TextBlock(1, {"{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}",
                                                               "\\pard kept\\par", "}"})),
                                {}));
        editing::Renderer() = [this](const std::string&, const std::string&, int, int, int w, int h) {
            markedWhileLoading = exists("recovery_loading.txt");
            return std::optional(platform::Picture::Filled(w, h, 0xFFFFFF));
        };
    }
    void TearDown() override {
        editing::Renderer() = nullptr;
        Activation::TearDown();
    }
    bool markedWhileLoading = false;
    // The question, naming the file the archive would be kept as.
    std::string question(const std::string& aside) const {
        return "The last run of Kelvo ended while it was bringing back the page it had left. Bringing that "
               "page back may end the editor again.\r\n\r\nBring it back now?\r\n\r\nNo keeps it as " +
               path(aside) + " and starts with an empty page.";
    }
};

TEST_F(RecoveryLoad, IsMarkedWhileItRunsAndUnmarkedOnceDone) {
    activate();
    EXPECT_TRUE(markedWhileLoading);
    EXPECT_FALSE(exists("recovery_loading.txt"));
    EXPECT_EQ(S().TextCount, 1);
    EXPECT_TRUE(ui().msgBoxes.empty());
}

// Exit while the page comes back: the user has not seen it yet, so it is kept, and the next
// start brings it back without asking, as after any run that ended.
TEST_F(RecoveryLoad, ExitWhileThePageComesBackKeepsItForTheNextStart) {
    const std::string archive = readFile("_output.mht");
    bool keptAtExit = false, markedAtExit = true;
    editing::Renderer() = [&](const std::string&, const std::string&, int, int, int w, int h) {
        if (!ui().ended) {
            form().Exit_Click();
            keptAtExit = exists("_output.mht") && readFile("_output.mht") == archive;
            markedAtExit = exists("recovery_loading.txt");
        }
        return std::optional(platform::Picture::Filled(w, h, 0xFFFFFF));
    };
    activate();
    EXPECT_EQ(ui().ended, 0);
    EXPECT_TRUE(keptAtExit) << "the page coming back was deleted";
    EXPECT_FALSE(markedAtExit);
}

// Both roads to a load, the recovery start and Load Webpage's restart, end with the palette
// shown, though the texts' commits hid it.
TEST_F(RecoveryLoad, BothRoadsEndWithThePaletteShown) {
    const std::string page = test::Page(
        test::BodyLine(""),
        test::TextBlock(1, {"{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}", "\\pard chosen\\par", "}"}));
    for (const bool restart : {false, true}) {
        SCOPED_TRACE(restart ? "Load Webpage" : "recovery start");
        SetUp();
        if (restart) {
            writeFile("chosen.htm", page);
            writeFile("do_load.txt", path("chosen.htm"));
        }
        activate();
        ASSERT_EQ(S().TextCount, 1);
        EXPECT_EQ(form().RTBReal(1).Text(), restart ? "chosen" : "kept");
        EXPECT_TRUE(form().ControlPanel.Visible());
    }
}

// The mark guards the recovery load alone. A run that ends while a page chosen with Load Webpage
// loads (here: the working area as it stood while the chosen page's text was drawn) leaves none:
// the next start brings the page left back without a question, and puts nothing aside. A chosen
// page that is refused is followed by the recovery load, marked as ever.
TEST_F(RecoveryLoad, OnlyTheRecoveryLoadIsMarkedNotAChosenPage) {
    const std::string chosen = test::Page(
        test::BodyLine(""),
        test::TextBlock(1, {"{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}", "\\pard chosen\\par", "}"}));
    struct Crash {
        bool marked = false;
        std::string archive;
    } crash;
    editing::Renderer() = [&](const std::string&, const std::string&, int, int, int w, int h) {
        if (S().LoadPagePath == path("chosen.htm"))
            crash = {exists("recovery_loading.txt"), readFile("_output.mht")};
        return std::optional(platform::Picture::Filled(w, h, 0xFFFFFF));
    };
    writeFile("chosen.htm", chosen);
    writeFile("do_load.txt", path("chosen.htm"));
    activate();
    ASSERT_EQ(form().RTBReal(1).Text(), "chosen");
    ASSERT_FALSE(crash.archive.empty());

    // The next start, on the working area the run left.
    SetUp();
    writeFile("_output.mht", crash.archive);
    if (crash.marked) writeFile("recovery_loading.txt", "");
    activate();
    EXPECT_TRUE(ui().msgBoxes.empty()) << ui().msgBoxes[0].prompt;
    EXPECT_EQ(S().TextCount, 1);
    EXPECT_EQ(form().RTBReal(1).Text(), "kept");
    EXPECT_FALSE(exists("_output_not_loaded.mht"));

    // A chosen page that is refused: the page left comes back, marked while it does.
    SetUp();
    writeFile("refused.htm", "not a page of ours");
    writeFile("do_load.txt", path("refused.htm"));
    activate();
    EXPECT_EQ(ui().msgBoxes.size(), 1u);
    EXPECT_TRUE(markedWhileLoading);
    EXPECT_FALSE(exists("recovery_loading.txt"));
    EXPECT_EQ(form().RTBReal(1).Text(), "kept");
}

// The mark left behind: the run ended during the load (a crash in the reader).
TEST_F(RecoveryLoad, AfterARunThatEndedDuringItNoKeepsTheArchiveAsideAndStartsEmpty) {
    writeFile("recovery_loading.txt", "");
    writeFile("_output_not_loaded.mht", "an older one");
    const std::string archive = readFile("_output.mht");
    ui().msgBoxAnswers.push_back(platform::vbNo);
    activate();
    ASSERT_EQ(ui().msgBoxes.size(), 1u);
    EXPECT_EQ(ui().msgBoxes[0].prompt, question("_output_not_loaded_2.mht"));
    EXPECT_EQ(ui().msgBoxes[0].buttons,
              platform::vbYesNo | platform::vbQuestion | platform::vbDefaultButton2);
    EXPECT_EQ(readFile("_output_not_loaded_2.mht"), archive);
    EXPECT_EQ(readFile("_output_not_loaded.mht"), "an older one");
    EXPECT_FALSE(exists("_output.mht"));
    EXPECT_FALSE(exists("recovery_loading.txt"));
    EXPECT_EQ(S().TextCount, 0);
    EXPECT_EQ(S().PageModified, 0);
    EXPECT_EQ(S().StartupDone, 1);
}

TEST_F(RecoveryLoad, AfterARunThatEndedDuringItYesLoadsItAgain) {
    writeFile("recovery_loading.txt", "");
    ui().msgBoxAnswers.push_back(platform::vbYes);
    activate();
    ASSERT_EQ(ui().msgBoxes.size(), 1u);
    EXPECT_EQ(ui().msgBoxes[0].prompt, question("_output_not_loaded.mht"));
    EXPECT_TRUE(markedWhileLoading);
    EXPECT_FALSE(exists("recovery_loading.txt"));
    EXPECT_EQ(S().TextCount, 1);
    EXPECT_EQ(form().RTBReal(1).Text(), "kept");
    EXPECT_FALSE(exists("_output_not_loaded.mht"));
}

// A run that ends while the question is shown (a crash, a kill) keeps the guard: the mark
// stands until the answer.
TEST_F(RecoveryLoad, TheMarkStaysWhileTheQuestionIsShown) {
    struct Watcher : platform::ScriptedInteraction {
        std::string mark;
        bool markedAtTheQuestion = false;
        int MsgBox(const std::string& prompt, int buttons, const std::string& title) override {
            markedAtTheQuestion = std::filesystem::exists(mark);
            return ScriptedInteraction::MsgBox(prompt, buttons, title);
        }
    };
    auto watcher = std::make_unique<Watcher>();
    Watcher& seen = *watcher;
    seen.mark = path("recovery_loading.txt");
    seen.msgBoxAnswers.push_back(platform::vbNo);
    writeFile("recovery_loading.txt", "");
    auto previous = platform::setInteraction(std::move(watcher));
    activate();
    const bool asked = seen.msgBoxes.size() == 1, marked = seen.markedAtTheQuestion;
    platform::setInteraction(std::move(previous));
    EXPECT_TRUE(asked);
    EXPECT_TRUE(marked);
    EXPECT_FALSE(exists("recovery_loading.txt"));
    EXPECT_TRUE(exists("_output_not_loaded.mht"));
}

// Something at the mark's name that is no file this run can write (a folder, a link to a folder)
// is a mark all the same: the question comes first, at every start while it stands.
TEST_F(RecoveryLoad, AMarkThatCannotBeWrittenCountsAsLeftBehind) {
    namespace fs = std::filesystem;
    const struct {
        const char* name;
        void (*make)(const fs::path& mark);
    } cases[] = {
        {"a folder holding a file",
         [](const fs::path& mark) {
             fs::create_directories(mark);
             std::ofstream(mark / "inside") << "x";
         }},
        {"a link to a folder",
         [](const fs::path& mark) {
             fs::create_directories(mark.parent_path() / "elsewhere");
             fs::create_directory_symlink(mark.parent_path() / "elsewhere", mark);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.make(path("recovery_loading.txt"));
        const std::string archive = readFile("_output.mht");
        ui().msgBoxAnswers.push_back(platform::vbNo);
        activate();
        ASSERT_EQ(ui().msgBoxes.size(), 1u);
        EXPECT_EQ(ui().msgBoxes[0].prompt, question("_output_not_loaded.mht"));
        EXPECT_EQ(readFile("_output_not_loaded.mht"), archive);
        EXPECT_EQ(S().TextCount, 0);
    }
}

// A working area on a disk without room for the page the load brings in.
class LoadOnAFullDisk : public RecoveryLoad {
protected:
    bool beforeForm1Loads() override {
        namespace fs = std::filesystem;
        // The area moves onto the small disk with the two small pictures the editor needs.
        std::vector<std::pair<std::string, std::string>> kept;
        for (const char* name : {"transparent.gif", "crosshatch16.gif"})
            kept.emplace_back(name, readFile(name));
        for (const auto& e : fs::directory_iterator(workDir())) fs::remove_all(e.path());
        disk = std::make_unique<test::SmallDisk>(workDir());
        for (const auto& [name, bytes] : kept) writeFile(name, bytes);
        return true;
    }
    void SetUp() override {
        RecoveryLoad::SetUp();
        // The disk fills once the texts are being drawn: the rest of the load has no room.
        editing::Renderer() = [this](const std::string&, const std::string&, int, int, int w, int h) {
            disk->Fill(0);
            return std::optional(platform::Picture::Filled(w, h, 0xFFFFFF));
        };
    }
    void TearDown() override {
        output::Finish_MHT_Archive();
        disk.reset();
        RecoveryLoad::TearDown();
    }
    // What the user is told; `left` is how the kept page is named.
    std::string notLoaded(const std::string& first, const std::string& left) const {
        return first + ": the working folder " + workDir() + " could not take it (" +
               std::generic_category().message(disk->mounted() ? ENOSPC : EFBIG) + ").\r\n\r\n" + left +
               " is kept as " + path("_output_not_loaded.mht") +
               ": load it with Load Webpage once there is room.\r\n\r\nThe editor goes on with an empty "
               "page.";
    }
    // Nothing of the page that was not loaded: no element, no step, no caption of its own.
    void ExpectTheEmptyPage() {
        EXPECT_EQ(S().TextCount, 0);
        EXPECT_EQ(form().RTB.Indices(), std::vector<int>{0});
        EXPECT_EQ(S().UndoMax, 0);
        EXPECT_EQ(S().PageModified, 0);
        EXPECT_NE(form().Caption(), S().LoadPagePath + " ");
        EXPECT_FALSE(exists("snapshots/1"));
    }
    std::unique_ptr<test::SmallDisk> disk;
};

// The page left in the editor comes back on a full disk: it is not loaded, and the archive is
// kept whole beside, where no later step replaces it; the user can load it once there is room.
TEST_F(LoadOnAFullDisk, TheRecoveryArchiveIsKeptAsideAndCanBeLoadedOnceThereIsRoom) {
    const std::string archive = readFile("_output.mht");
    activate();
    ASSERT_EQ(ui().msgBoxes.size(), 1u) << disk->how();
    EXPECT_EQ(ui().msgBoxes[0].prompt,
              notLoaded("Kelvo could not bring back the page it had left", "That page"));
    EXPECT_EQ(readFile("_output_not_loaded.mht"), archive);
    EXPECT_FALSE(exists("_output.mht"));
    EXPECT_FALSE(exists("recovery_loading.txt"));
    ExpectTheEmptyPage();

    // Room again: a box drawn is the first step and its archive; the page kept aside loads whole.
    disk->Release();
    editing::Renderer() = [](const std::string&, const std::string&, int, int, int w, int h) {
        return std::optional(platform::Picture::Filled(w, h, 0xFFFFFF));
    };
    addPicture(1, 0, 0, 600, 600);
    snapshots::Take_Snapshot();
    output::Finish_MHT_Archive();
    EXPECT_TRUE(exists("_output.mht"));
    EXPECT_EQ(readFile("_output_not_loaded.mht"), archive);
    loadPage(path("_output_not_loaded.mht"), workDir());
    EXPECT_EQ(S().TextCount, 1);
    EXPECT_EQ(form().RTBReal(1).Text(), "kept");
    EXPECT_EQ(S().UndoMax, 2);
}

// A disk full before the load: the archive's working page finds no room, and nothing is rebuilt
// from what an earlier run left in its place.
TEST_F(LoadOnAFullDisk, AnArchiveWhoseWorkingPageFindsNoRoomIsNotLoaded) {
    writeFile("_output.htm",
              test::Page(test::BodyLine(""), test::TextBlock(1, {"{\\rtf1 \\pard stale\\par}"})));
    const std::string archive = readFile("_output.mht");
    disk->Fill(0);
    activate();
    ASSERT_EQ(ui().msgBoxes.size(), 1u) << disk->how();
    EXPECT_EQ(ui().msgBoxes[0].prompt,
              notLoaded("Kelvo could not bring back the page it had left", "That page"));
    EXPECT_EQ(readFile("_output_not_loaded.mht"), archive);
    ExpectTheEmptyPage();
}

// Load Webpage on a full disk: the chosen page is not loaded, and the page the editor left,
// in the recovery archive the restart kept, is not lost to the next step.
TEST_F(LoadOnAFullDisk, LoadWebpageKeepsThePageLeftAside) {
    const std::string archive = readFile("_output.mht");
    writeFile("chosen.htm", test::Page(test::BodyLine(""),
                                       test::TextBlock(1, {"{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}",
                                                           "\\pard chosen\\par", "}"})));
    writeFile("do_load.txt", path("chosen.htm"));
    form().TextPageTitle.setText("before");
    activate();
    ASSERT_EQ(ui().msgBoxes.size(), 1u) << disk->how();
    EXPECT_EQ(ui().msgBoxes[0].prompt,
              notLoaded("Kelvo could not load " + path("chosen.htm"), "The page you left"));
    EXPECT_EQ(readFile("_output_not_loaded.mht"), archive);
    EXPECT_FALSE(exists("_output.mht"));
    EXPECT_EQ(form().TextPageTitle.Text(), "before");
    ExpectTheEmptyPage();
}

// The working page chosen with Load Webpage on a full disk: it went aside before the load wrote its
// own working page, and the message says where it is kept, with the page the editor had.
TEST_F(LoadOnAFullDisk, TheWorkingPageChosenIsKeptAsideAndSaid) {
    const std::string page = test::Page(
        test::BodyLine(""),
        test::TextBlock(1, {"{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}", "\\pard chosen\\par", "}"}));
    writeFile("_output.htm", page);
    writeFile("do_load.txt", path("_output.htm"));
    activate();
    ASSERT_EQ(ui().msgBoxes.size(), 1u) << disk->how();
    const std::string kept = "That page is kept as " + path("_output_not_loaded.htm") +
                             ": load it with Load Webpage once there is room.\r\n\r\n";
    std::string expected = notLoaded("Kelvo could not load " + path("_output.htm"), "The page you left");
    expected.insert(expected.find("The page you left"), kept);
    EXPECT_EQ(ui().msgBoxes[0].prompt, expected);
    EXPECT_EQ(readFile("_output_not_loaded.htm"), page);
    ExpectTheEmptyPage();
}

// Should the archive not move aside either (held where it is), the page stays in _output.mht, as
// the message says: no way out of the editor removes or replaces it.
struct WayOut {
    const char* name;
    void (Form1::*leave)();
};

class KeptInPlace : public LoadOnAFullDisk, public ::testing::WithParamInterface<WayOut> {
protected:
    // The page the editor had cannot come back and stays in place: an empty page on show.
    void keepThePageInPlace() {
        test::HeldInPlace held(path("_output.mht"));
        if (!held.held()) GTEST_SKIP() << "holding a file in place needs root";
        activate();
        ASSERT_EQ(ui().msgBoxes.size(), 1u) << disk->how();
        EXPECT_NE(ui().msgBoxes[0].prompt.find("That page is still in " + path("_output.mht") +
                                               ": copy it elsewhere, since the next change replaces it."),
                  std::string::npos);
        disk->Release();
    }
};

TEST_P(KeptInPlace, ThePageOutlivesTheWayOut) {
    const std::string archive = readFile("_output.mht");
    keepThePageInPlace();
    if (IsSkipped()) return;
    writeFile("chosen.htm", "");
    ui().dialogAnswers.push_back({.confirm = true, .fileName = path("chosen.htm")});  // Load's choice

    (form().*GetParam().leave)();

    EXPECT_TRUE(ui().ended.has_value());
    EXPECT_EQ(readFile("_output.mht"), archive);
}

const WayOut WaysOut[] = {
    {"Exit", &Form1::Quit_Click}, {"New", &Form1::New_Click}, {"LoadWebpage", &Form1::LoadWebpage_Click}};

INSTANTIATE_TEST_SUITE_P(EachWay, KeptInPlace, ::testing::ValuesIn(WaysOut),
                         [](const ::testing::TestParamInfo<WayOut>& info) { return info.param.name; });

// The next change replaces the archive, as the user was told: Exit then removes it as always.
TEST_F(KeptInPlace, OnceAStepReplacesItExitRemovesIt) {
    keepThePageInPlace();
    if (IsSkipped()) return;
    addPicture(1, 0, 0, 600, 600);
    snapshots::Take_Snapshot();
    output::Finish_MHT_Archive();
    ASSERT_EQ(S().UndoMax, 1);
    ui().msgBoxAnswers.push_back(platform::vbNo);  // "Save webpage before exit?"

    form().Quit_Click();

    EXPECT_TRUE(ui().ended.has_value());
    EXPECT_FALSE(exists("_output.mht"));
}

// No to the recovery question keeps the page; should the move aside fail, it stays in place,
// and Exit leaves it there for the next start.
TEST_F(RecoveryLoad, NoKeepsThePageInPlaceWhenItCannotMoveAndExitLeavesIt) {
    const std::string archive = readFile("_output.mht");
    writeFile("recovery_loading.txt", "");
    test::HeldInPlace held(path("_output.mht"));
    if (!held.held()) GTEST_SKIP() << "holding a file in place needs root";
    ui().msgBoxAnswers.push_back(platform::vbNo);
    activate();
    // The question said where the page would be kept: the user is told where it is instead.
    ASSERT_EQ(ui().msgBoxes.size(), 2u);
    EXPECT_EQ(ui().msgBoxes[1].prompt,
              "Kelvo could not keep the page it had left as " + path("_output_not_loaded.mht") + " (" +
                  std::generic_category().message(EBUSY) + ").\r\n\r\n" + "That page is still in " +
                  path("_output.mht") + ": copy it elsewhere, since the next change replaces it.");
    EXPECT_EQ(S().TextCount, 0);
    held.Release();

    form().Quit_Click();

    EXPECT_TRUE(ui().ended.has_value());
    EXPECT_EQ(readFile("_output.mht"), archive);
}

TEST_F(Activation, TemplatePicturesNamedAfterTheProgramUpToMaxControlIndex) {
    Form1& f = form();
    ASSERT_TRUE(f.Pic.Load(2));
    const std::string gif = readFile("transparent.gif");
    writeFile("_zentrow_corvantis_0.gif", gif);
    writeFile("_zentrow_corvantis_2.gif", gif);
    writeFile("_zentrow_corvantis_2.jpg", "not a picture");

    S().MaxControlIndexValue = -1;
    activate();
    EXPECT_TRUE(f.Pic(0).picture().empty());

    S().MaxControlIndexValue = 0;
    activate();
    EXPECT_FALSE(f.Pic(0).picture().empty());
    EXPECT_TRUE(f.Pic(2).picture().empty());

    S().MaxControlIndexValue = 3;  // index 1 and 3 have no element and are passed over
    activate();
    EXPECT_FALSE(f.Pic(2).picture().empty());
    EXPECT_TRUE(ui().msgBoxes.empty());
}

}  // namespace
}  // namespace kelvo
