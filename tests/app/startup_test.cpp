// Start-up: the working area claimed for one editor, the working area reset, the version name,
// the hatch and tint pictures and the picture save options read back from their file.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "app/shell.h"
#include "editing/editing.h"
#include "platform/core/events.h"
#include "platform/core/interaction.h"
#include "shared/file_lock.h"
#include "shared/file_ops.h"
#include "shared/process_stamp.h"
#include "shared/state.h"
#include "support/editor_fixture.h"

namespace kelvo {
namespace {

// Lays out files of an earlier run before Form1 loads.
class StartUp : public test::EditorFixture {
protected:
    bool beforeForm1Loads() override {
        writeFile("RTFs/1.rtf", "{\\rtf1}");
        writeFile("pictures/1_a_x.jpg", "x");
        writeFile("hotspots/1.txt", "\"same browser\",\"\"\r\n");
        writeFile("header/title.txt", "Old title\r\n");
        writeFile("wallpaper/tile.gif", "x");
        writeFile("snapshots/3/texts.txt", "1\r\n");
        writeFile("snapshots/3/pictures/1_a_x.jpg", "x");
        writeFile("snapshots/4/header/title.txt", "t");
        writeFile("snapshots/4/extra/keep.txt", "k");
        writeFile("help/kelvo_help.html", "help");
        return true;
    }
};

TEST_F(StartUp, EmptiesTheWorkingAreaAndResetsTheSnapshots) {
    for (const char* gone : {"RTFs/1.rtf", "pictures/1_a_x.jpg", "hotspots/1.txt", "wallpaper/tile.gif",
                             "snapshots/3", "snapshots/4/header"})
        EXPECT_FALSE(exists(gone)) << gone;
    // A folder holding something unexpected keeps it and stays itself.
    EXPECT_TRUE(exists("snapshots/4/extra/keep.txt"));
    EXPECT_TRUE(exists("snapshots/0"));
    EXPECT_TRUE(exists("help/kelvo_help.html"));
    for (const char* h :
         {"header/title.txt", "header/description.txt", "header/keywords.txt", "header/scrollbar.txt"}) {
        EXPECT_TRUE(exists(h)) << h;
        EXPECT_EQ(readFile(h), "") << h;
    }
    EXPECT_EQ(S().UndoMax, 0);
    EXPECT_EQ(S().PictureAutosizeMarker, "_a_");
    EXPECT_EQ(S().PageBackgroundColour, 0xFFFFFF);
    // The hatch picture of the hotspot faces, at least the canvas's size.
    EXPECT_GE(app::Crosshatch_Picture(form()).widthPx(), 1024);
    EXPECT_GE(app::Crosshatch_Picture(form()).heightPx(), 2500);
}

// The pictures read ahead for the first hotspot and the first commit are decoded on threads of
// their own and come in place by themselves once events run.
TEST_F(StartUp, PicturesReadAheadComeInPlaceOnceEventsRun) {
    Form1& f = form();
    app::Read_Crosshatch_Picture_Ahead();
    editing::Prepare_Rendering();
    EXPECT_TRUE(f.PictureCrosshatch.picture().empty()) << "decoded elsewhere";
    const auto inPlace = [&f] {
        return !f.PictureCrosshatch.picture().empty() && !f.MergePicture2.picture().empty();
    };
    for (int i = 0; i < 1000 && !inPlace(); ++i) platform::DoEvents();
    EXPECT_EQ(f.PictureCrosshatch.picture().widthPx(), 1024);
    EXPECT_EQ(f.PictureCrosshatch.picture().heightPx(), 2500);
    EXPECT_EQ(f.MergePicture2.picture().widthPx(), 1024);
    EXPECT_EQ(f.MergePicture2.picture().heightPx(), 2500);
}

// A working folder, the help folder, a snapshot folder or a snapshot's subfolder that is a link
// to a folder outside the working area (pictures kept on another disk): start-up removes the
// link and leaves the folder it names as it was.
class StartUpWithLinks : public test::EditorFixture {
protected:
    bool beforeForm1Loads() override {
        namespace fs = std::filesystem;
        for (const char* d : {"pics", "docs", "old step", "step pictures"}) {
            fs::create_directories(outside / d);
            WriteWholeFile(outside / d + "/mine.jpg", "mine");
        }
        fs::remove_all(path("pictures"));
        fs::create_directory_symlink(outside / "pics", path("pictures"));
        fs::remove_all(path("help"));
        fs::create_directory_symlink(outside / "docs", path("help"));
        fs::create_directories(path("snapshots/4"));
        fs::create_directory_symlink(outside / "old step", path("snapshots/3"));
        fs::create_directory_symlink(outside / "step pictures", path("snapshots/4/pictures"));
        return true;
    }
    test::TempDir outside;
};

TEST_F(StartUpWithLinks, RemovesTheLinksAndLeavesWhatTheyNameAlone) {
    namespace fs = std::filesystem;
    for (const char* d : {"pics", "docs", "old step", "step pictures"})
        EXPECT_EQ(ReadWholeFile(outside / d + "/mine.jpg"), "mine") << d;
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(path("pictures"))));
    EXPECT_TRUE(fs::is_empty(path("pictures")));
    // The guide goes into a help folder of the program's own, nothing into the folder linked.
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(path("help"))));
    EXPECT_TRUE(exists("help/kelvo_help.html"));
    EXPECT_FALSE(fs::exists(outside / "docs/kelvo_help.html"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(path("snapshots/3"))));
    EXPECT_FALSE(fs::exists(fs::symlink_status(path("snapshots/4"))));
    EXPECT_TRUE(exists("snapshots/0"));
}

TEST_F(StartUp, ReleasesTheChooserAndDownloadWindows) {
    Forms().Form2();
    Forms().Form3();
    form().Form_Load();
    EXPECT_FALSE(Forms().Form2.Loaded());
    EXPECT_FALSE(Forms().Form3.Loaded());
}

// The window's first focus can come before it first waits for the user: it leaves a chooser not
// loaded to the main loop, which loads it hidden.
TEST_F(StartUp, TheFirstFocusLeavesTheChooserToTheMainLoop) {
    form().Form_GotFocus();
    EXPECT_FALSE(Forms().Form3.Loaded());
    app::Main_Loop_Pass();
    ASSERT_TRUE(Forms().Form3.Loaded());
    EXPECT_FALSE(Forms().Form3().Visible());
}

struct SaveOptionsCase {
    const char* name;
    const char* file;  // nullptr: no file
    bool jpg, gif, png, bmp;
    int quality, progressive;
};

class PictureSaveOptionsAtStart : public test::EditorFixture,
                                  public ::testing::WithParamInterface<SaveOptionsCase> {
protected:
    bool beforeForm1Loads() override {
        if (GetParam().file) writeFile("bmp_save_options.txt", GetParam().file);
        return true;
    }
};

TEST_P(PictureSaveOptionsAtStart, MenusAndBoxFollowTheFileOrTheDefaults) {
    const SaveOptionsCase& c = GetParam();
    Form1& f = form();
    EXPECT_EQ(f.JPG.Checked(), c.jpg);
    EXPECT_EQ(f.GIF.Checked(), c.gif);
    EXPECT_EQ(f.PNG.Checked(), c.png);
    EXPECT_EQ(f.BMP.Checked(), c.bmp);
    EXPECT_EQ(f.sliJPGQuality.Value(), c.quality);
    EXPECT_EQ(f.labJPGQuality.Caption(), std::to_string(c.quality));
    EXPECT_EQ(f.chkProgressive.Value(), c.progressive);
    EXPECT_EQ(S().JpegQuality, c.quality);
    EXPECT_EQ(S().JpegProgressive, c.progressive);
    EXPECT_TRUE(ui().msgBoxes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PictureSaveOptionsAtStart,
    ::testing::Values(SaveOptionsCase{"Missing", nullptr, true, false, false, false, 50, 0},
                      SaveOptionsCase{"Written", "#FALSE#\r\n#TRUE#\r\n#FALSE#\r\n#FALSE#\r\n75\r\n1\r\n",
                                      false, true, false, false, 75, 1},
                      SaveOptionsCase{"OneLine", "#FALSE#,#FALSE#,#TRUE#,#FALSE#,20,0\r\n", false, false,
                                      true, false, 20, 0},
                      SaveOptionsCase{"FiveItems", "#FALSE#\r\n#TRUE#\r\n#FALSE#\r\n#FALSE#\r\n75\r\n", true,
                                      false, false, false, 50, 0},
                      SaveOptionsCase{"AllFalse", "#FALSE#\r\n#FALSE#\r\n#FALSE#\r\n#FALSE#\r\n60\r\n0\r\n",
                                      false, false, false, false, 60, 0},
                      SaveOptionsCase{"WrongKind",
                                      "#FALSE#\r\n#TRUE#\r\n#FALSE#\r\n#FALSE#\r\n\"high\"\r\n0\r\n", true,
                                      false, false, false, 50, 0},
                      SaveOptionsCase{"Empty", "", true, false, false, false, 50, 0}),
    [](const auto& info) { return std::string(info.param.name); });

class OutOfRangeQualityAtStart : public test::EditorFixture {
protected:
    bool beforeForm1Loads() override {
        writeFile("bmp_save_options.txt", "#TRUE#\r\n#FALSE#\r\n#FALSE#\r\n#FALSE#\r\n150\r\n5\r\n");
        return true;
    }
};

TEST_F(OutOfRangeQualityAtStart, SliderAndCheckRefuseItAndKeepTheirDesignValues) {
    Form1& f = form();
    EXPECT_EQ(S().JpegQuality, 150);
    EXPECT_EQ(f.sliJPGQuality.Value(), 50);
    EXPECT_EQ(f.labJPGQuality.Caption(), "50");
    EXPECT_EQ(f.chkProgressive.Value(), 0);
}

struct VersionCase {
    const char* name;
    int platformId, major, minor;
    const char* expected;
};

class VersionName : public test::EditorFixture, public ::testing::WithParamInterface<VersionCase> {
protected:
    bool beforeForm1Loads() override {
        version_ = {GetParam().platformId, GetParam().major, GetParam().minor, 2600, "Service Pack 2"};
        app::Set_Os_Version_For_Tests(&version_);
        return true;
    }
    void TearDown() override {
        app::Set_Os_Version_For_Tests(nullptr);
        EditorFixture::TearDown();
    }
    app::OsVersion version_;
};

TEST_P(VersionName, FromThePlatformAndVersion) { EXPECT_EQ(S().WindowsVersionName, GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(Cases, VersionName,
                         ::testing::Values(VersionCase{"Nt50", 2, 5, 0, "Windows 2000 or NT"},
                                           VersionCase{"Nt51", 2, 5, 1, "Windows XP"},
                                           VersionCase{"Nt100", 2, 10, 0, "Windows XP"},
                                           VersionCase{"Win95", 1, 4, 0, "Windows 95"},
                                           VersionCase{"Win98", 1, 4, 10, "Windows 98 or ME"},
                                           VersionCase{"Other", 0, 6, 1, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VersionText, BuildsTheTextAndItsTwoParts) {
    app::OsVersion v{2, 5, 1, 2600, "Service Pack 2"};
    app::Set_Os_Version_For_Tests(&v);
    EXPECT_EQ(app::Windows_Version_Text(), "Windows NT version: 5.1 (Build 2600: Service Pack 2)");
    EXPECT_EQ(S().WindowsPlatformText, "Windows NT");
    EXPECT_EQ(S().WindowsVersionNumber, "5.1");
    app::Set_Os_Version_For_Tests(nullptr);
    S().reset();
}

// The working area is one editor's: another start finds it in use.
class AreaClaim : public test::EditorFixture {
protected:
    // Every file and folder of the area with its size and time.
    std::map<std::string, std::string> Listing() const {
        namespace fs = std::filesystem;
        std::map<std::string, std::string> files;
        for (const auto& e : fs::recursive_directory_iterator(workDir())) {
            std::string what = std::to_string(e.last_write_time().time_since_epoch().count());
            if (e.is_regular_file()) what += " " + std::to_string(e.file_size());
            files[e.path().string()] = what;
        }
        return files;
    }
};

TEST_F(AreaClaim, ASecondEditorIsToldTheAreaIsInUseAndTouchesNothing) {
    {
        const FileLock first = FileLock::Take(path(app::AreaLockName), 0);  // the editor working there
        ASSERT_TRUE(first.held());
        const auto before = Listing();
        EXPECT_FALSE(app::Claim_Working_Area());
        ASSERT_EQ(ui().msgBoxes.size(), 1u);
        EXPECT_EQ(ui().msgBoxes[0].prompt, "Kelvo is already open with the working folder " + workDir() +
                                               ".\r\n\r\nTwo editors cannot share it: this one closes. Go on "
                                               "in the editor that is open.");
        EXPECT_EQ(ui().msgBoxes[0].buttons, platform::vbOKOnly | platform::vbExclamation);
        EXPECT_EQ(Listing(), before);
    }
    // Once the first has ended, the area is this one's, until it ends.
    EXPECT_TRUE(app::Claim_Working_Area());
    EXPECT_EQ(ui().msgBoxes.size(), 1u);
    EXPECT_EQ(FileLock::Take(path(app::AreaLockName), 0).state(), FileLock::State::InUse);
}

// A lock file that cannot be used: the area is not shared unlocked; the start says why and
// touches nothing.
TEST_F(AreaClaim, AnAreaThatCannotBeLockedIsToldWithTheReasonAndNotUsed) {
    namespace fs = std::filesystem;
    const struct {
        const char* name;
        void (*make)(const fs::path& lock);
        int error;
    } cases[] = {
        {"a folder", [](const fs::path& lock) { fs::create_directory(lock); }, EISDIR},
        {"a link to a file",
         [](const fs::path& lock) {
             std::ofstream(lock.parent_path() / "x") << "x";
             fs::create_symlink(lock.parent_path() / "x", lock);
         },
         ELOOP},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.make(path(app::AreaLockName));
        const auto before = Listing();
        EXPECT_FALSE(app::Claim_Working_Area());
        ASSERT_EQ(ui().msgBoxes.size(), 1u);
        EXPECT_EQ(
            ui().msgBoxes[0].prompt,
            "Kelvo cannot lock the working folder " + workDir() + ": its lock file " +
                path(app::AreaLockName) + " cannot be used (" + std::generic_category().message(c.error) +
                ").\r\n\r\nTwo editors must not share the folder: this one closes without touching it.");
        EXPECT_EQ(ui().msgBoxes[0].buttons, platform::vbOKOnly | platform::vbExclamation);
        EXPECT_EQ(Listing(), before);
    }
}

// The old editor of a restart is waited for as long as it runs.
TEST_F(AreaClaim, TheProcessARestartStartedWaitsForTheOldOneToLetGo) {
    std::optional<FileLock> old = FileLock::Take(path(app::AreaLockName), 0);
    ASSERT_TRUE(old->held());
    std::thread ending([&old] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        old.reset();
    });
    // The old editor is this process: it runs all along.
    setenv(app::RestartMark, FormatStamp(*StampOfThisProcess()).c_str(), 1);
    EXPECT_TRUE(app::Claim_Working_Area());
    ending.join();
    EXPECT_TRUE(ui().msgBoxes.empty());
    // Not passed on to what this process starts: a later start is no restart's.
    EXPECT_EQ(std::getenv(app::RestartMark), nullptr);
}

// The old editor has gone and another process has its id: the editor holding the area now is
// another one, and the start says so at once rather than wait for an unrelated process.
TEST_F(AreaClaim, AProcessThatOnlySharesTheOldEditorsIdIsNotWaitedFor) {
    const FileLock other = FileLock::Take(path(app::AreaLockName), 0);
    ASSERT_TRUE(other.held());
    ProcessStamp gone = *StampOfThisProcess();
    ++gone.started;
    setenv(app::RestartMark, FormatStamp(gone).c_str(), 1);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(app::Claim_Working_Area());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    ASSERT_EQ(ui().msgBoxes.size(), 1u);
    EXPECT_EQ(ui().msgBoxes[0].prompt.rfind("Kelvo is already open", 0), 0u);
}

}  // namespace
}  // namespace kelvo
