/*
 * Tests for Write_Upload_Page, which saves the page as the user's file in PageFolder and copies
 * its pictures next to it. SavedPage builds on the sample snapshot and points the save target at
 * site/index.htm. The tests cover references rewritten to the pictures folder or kept as an upload
 * address, renaming of clashing picture names, URL escaping, and the hourglass pointer, beep and
 * message box the save drives. They also cover failures: a missing folder, a file size limit
 * reached midway, a read-only target and a symlinked target. In each failure the older page must
 * survive untouched.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include "output/page_writer.h"
#include "output/saved_page.h"
#include "output_fixture.h"

namespace kelvo::output::testing {
namespace {

class SavedPage : public SamplePage {
protected:
    // The three save fields must agree: SavePagePath is the folder joined with SavePageName.
    void SetUp() override {
        SamplePage::SetUp();
        site_ = Root() / "site";
        fs::create_directories(site_);
        S().PageFolder = site_.string();
        S().SavePageName = "index.htm";
        S().SavePagePath = (site_ / "index.htm").string();
    }
    fs::path site_;
};

// A relative pictures folder gets the wallpaper, both pictures and the hotspot image, and nothing
// else: exactly four files.
TEST_F(SavedPage, RelativeFolderRewritesEveryReferenceAndCopiesThePictures) {
    S().PicturesFolderName = "pictures";
    fs::create_directories(site_ / "pictures");
    ASSERT_TRUE(Write_Upload_Page());
    EXPECT_EQ(ReadBytes(site_ / "index.htm"), Golden("saved_relative.htm"));
    EXPECT_TRUE(Ui().msgBoxes.empty());
    // The pointer must go back to default after the hourglass, and a successful save beeps once.
    EXPECT_EQ(Ui().screenPointers, (std::vector<int>{platform::vbHourglass, platform::vbDefault}));
    EXPECT_EQ(Ui().beeps, 1);
    EXPECT_EQ(ReadBytes(site_ / "pictures/my wall.gif"), WallBytes);
    EXPECT_EQ(ReadBytes(site_ / "pictures/x.jpg"), XBytes);
    EXPECT_EQ(ReadBytes(site_ / "pictures/sun set.jpg"), SunBytes);
    EXPECT_EQ(ReadBytes(site_ / "pictures/transparent.gif"), TransparentGif);
    EXPECT_EQ(std::distance(fs::directory_iterator(site_ / "pictures"), fs::directory_iterator()), 4);
    // The working page stays the page writer's.
    EXPECT_EQ(Get("_output.htm"), Golden("sample_page.htm", AppUrl()));
}

// With UseUploadFolder set, the page keeps the absolute pictures address, and the files go into
// "for upload" beside the page.
TEST_F(SavedPage, UploadModeKeepsTheAddressAndCopiesIntoForUpload) {
    S().PicturesFolderName = "http://www.example.org/pics";
    S().UseUploadFolder = 1;
    fs::create_directories(site_ / "for upload");
    ASSERT_TRUE(Write_Upload_Page());
    EXPECT_EQ(ReadBytes(site_ / "index.htm"), Golden("saved_upload.htm"));
    EXPECT_EQ(ReadBytes(site_ / "for upload/sun set.jpg"), SunBytes);
    EXPECT_EQ(ReadBytes(site_ / "for upload/my wall.gif"), WallBytes);
    EXPECT_EQ(ReadBytes(site_ / "for upload/transparent.gif"), TransparentGif);
}

// The picture files carry an index and a letter before their own name. After that prefix, names
// are compared without case. The own names count as taken from the start, so picture 2's second
// "logo.gif" skips logo_2 (claimed by LOGO_2.gif) and becomes logo_3. "transparent" is reserved
// for the hotspot image and "Wall" for the wallpaper, so those pictures get _2. A suffix keeps the
// original case of the extension.
TEST_F(SavedPage, PicturesWithTheSameOwnNameGetDistinctCopies) {
    S().PicturesFolderName = "pictures";
    fs::create_directories(site_ / "pictures");
    S().UndoIndex = 6;
    const std::string k = "snapshots/6/";
    Put(k + "wallpaper/Wall.gif", "the wallpaper");
    Put(k + "pictures.txt",
        "1,0,0,15,15\r\n2,0,0,15,15\r\n3,0,0,15,15\r\n4,0,0,15,15\r\n"
        "5,0,0,15,15\r\n");
    Put(k + "pictures/5_a_wall.GIF", "a picture named like the wallpaper");
    Put(k + "pictures/1_a_logo.gif", "first logo");
    Put(k + "pictures/2_n_logo.gif", "second logo");
    Put(k + "pictures/3_a_LOGO_2.gif", "third, named like a renamed copy");
    Put(k + "pictures/4_a_transparent.gif", "a picture named like the hotspot image");
    Put(k + "hotspots.txt", "1,0,0,15,15\r\n");
    Put(k + "hotspots/1.txt", "\"same browser\",\"a.htm\"\r\n");
    ASSERT_TRUE(Write_Upload_Page());
    const std::string page = ReadBytes(site_ / "index.htm");
    for (const char* ref : {"url(pictures/logo.gif)", "url(pictures/logo_3.gif)", "url(pictures/LOGO_2.gif)",
                            "url(pictures/transparent_2.gif)", "url(pictures/wall_2.GIF)",
                            "SRC='pictures/transparent.gif'", "background='pictures/Wall.gif'"})
        EXPECT_NE(page.find(ref), std::string::npos) << ref;
    EXPECT_EQ(ReadBytes(site_ / "pictures/logo.gif"), "first logo");
    EXPECT_EQ(ReadBytes(site_ / "pictures/logo_3.gif"), "second logo");
    EXPECT_EQ(ReadBytes(site_ / "pictures/LOGO_2.gif"), "third, named like a renamed copy");
    EXPECT_EQ(ReadBytes(site_ / "pictures/transparent_2.gif"), "a picture named like the hotspot image");
    EXPECT_EQ(ReadBytes(site_ / "pictures/transparent.gif"), TransparentGif);
    EXPECT_EQ(ReadBytes(site_ / "pictures/wall_2.GIF"), "a picture named like the wallpaper");
    EXPECT_EQ(ReadBytes(site_ / "pictures/Wall.gif"), "the wallpaper");
}

// The hotspot image keeps transparent.gif, so the wallpaper whose name clashes with it is the one
// renamed, with its own case kept.
TEST_F(SavedPage, AWallpaperNamedLikeTheHotspotPictureGetsACopyOfItsOwn) {
    S().PicturesFolderName = "pictures";
    fs::create_directories(site_ / "pictures");
    S().UndoIndex = 6;
    Put("snapshots/6/wallpaper/Transparent.GIF", "the wallpaper");
    Put("snapshots/6/hotspots.txt", "1,0,0,15,15\r\n");
    Put("snapshots/6/hotspots/1.txt", "\"same browser\",\"a.htm\"\r\n");
    ASSERT_TRUE(Write_Upload_Page());
    const std::string page = ReadBytes(site_ / "index.htm");
    EXPECT_NE(page.find("background='pictures/Transparent_2.GIF'"), std::string::npos);
    EXPECT_NE(page.find("SRC='pictures/transparent.gif'"), std::string::npos);
    EXPECT_EQ(ReadBytes(site_ / "pictures/Transparent_2.GIF"), "the wallpaper");
    EXPECT_EQ(ReadBytes(site_ / "pictures/transparent.gif"), TransparentGif);
}

// In the page, the apostrophe, space, parentheses, percent sign and each UTF-8 byte are
// percent-encoded; the copied files keep their raw names.
TEST_F(SavedPage, NamesThatWouldBreakTheUrlAreEscapedAndStillCopied) {
    S().PicturesFolderName = "pictures";
    fs::create_directories(site_ / "pictures");
    S().UndoIndex = 7;
    Put("snapshots/7/pictures.txt", "1,0,0,15,15\r\n2,0,0,15,15\r\n");
    Put("snapshots/7/pictures/1_a_it's (100%).png", "odd name");
    Put("snapshots/7/pictures/2_a_caf\xc3\xa9.png", "non-ASCII name");
    ASSERT_TRUE(Write_Upload_Page());
    const std::string page = ReadBytes(site_ / "index.htm");
    EXPECT_NE(page.find("url(pictures/it%27s%20%28100%25%29.png);"), std::string::npos);
    EXPECT_NE(page.find("url(pictures/caf%C3%A9.png);"), std::string::npos);
    EXPECT_EQ(ReadBytes(site_ / "pictures/it's (100%).png"), "odd name");
    EXPECT_EQ(ReadBytes(site_ / "pictures/caf\xc3\xa9.png"), "non-ASCII name");
}

// Snapshot 0 has no pictures, so the saved page must equal the working page, and nothing is
// copied.
TEST_F(SavedPage, APageWithoutPicturesIsSavedAsTheWorkingPage) {
    S().UndoIndex = 0;
    S().PicturesFolderName = "pictures";
    fs::create_directories(site_ / "pictures");
    ASSERT_TRUE(Write_Upload_Page());
    EXPECT_EQ(ReadBytes(site_ / "index.htm"), Get("_output.htm"));
    EXPECT_TRUE(fs::is_empty(site_ / "pictures"));
}

// The target's folder does not exist. The one message must name the path, and the pointer must
// still be reset.
TEST_F(SavedPage, AFailedWriteIsReported) {
    S().PicturesFolderName = "pictures";
    S().SavePagePath = (site_ / "missing folder" / "index.htm").string();
    EXPECT_FALSE(Write_Upload_Page());
    ASSERT_EQ(Ui().msgBoxes.size(), 1u);
    EXPECT_NE(Ui().msgBoxes[0].prompt.find(S().SavePagePath), std::string::npos);
    EXPECT_EQ(Ui().screenPointers.back(), platform::vbDefault);
}

TEST_F(SavedPage, AWriteThatFailsHalfwayKeepsTheOlderPage) {
    // A folder name long enough that the saved page outgrows a file size limit the working
    // page stays under: the save runs out of room after its file was opened.
    S().UndoIndex = 0;
    // A 3000-character folder name repeated in each reference pushes the saved page past 4096
    // bytes, while the working page stays under that size (checked below).
    S().PicturesFolderName = std::string(3000, 'p');
    Put("snapshots/0/wallpaper/w.gif", "wall");
    WriteBytes(site_ / "index.htm", "the older page");
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit small = before;
    small.rlim_cur = 4096;
    // SIGXFSZ is ignored so that exceeding the limit makes the write fail with an error instead of
    // ending the test process. The limit and the handler are both restored before any assertion.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = Write_Upload_Page();
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    ASSERT_LT(Get("_output.htm").size(), 4096u);
    EXPECT_FALSE(saved);
    EXPECT_EQ(Ui().msgBoxes.size(), 1u);
    EXPECT_EQ(ReadBytes(site_ / "index.htm"), "the older page");
    // Only index.htm may remain in the site folder: no half-written or scratch file is left.
    EXPECT_EQ(std::distance(fs::directory_iterator(site_), fs::directory_iterator()), 1);
}

TEST_F(SavedPage, AReadOnlyPageIsNotReplaced) {
    // Root can write to a file whatever its mode bits, so the check would not hold.
    if (geteuid() == 0) GTEST_SKIP() << "every file is writable for root";
    S().PicturesFolderName = "pictures";
    WriteBytes(site_ / "index.htm", "the older page");
    fs::permissions(site_ / "index.htm", fs::perms::owner_read);
    EXPECT_FALSE(Write_Upload_Page());
    EXPECT_EQ(ReadBytes(site_ / "index.htm"), "the older page");
    EXPECT_EQ(Ui().msgBoxes.size(), 1u);
}

TEST_F(SavedPage, ALinkedPageStaysLinkedAndAFileBesideItIsLeftAlone) {
    S().PicturesFolderName = "pictures";
    fs::create_directories(Root() / "elsewhere");
    WriteBytes(Root() / "elsewhere/page.htm", "the older page");
    // The target is a symlink: the save must write through it to the linked file and leave the
    // link itself in place.
    fs::create_symlink(Root() / "elsewhere/page.htm", site_ / "index.htm");
    ASSERT_TRUE(Write_Upload_Page());
    EXPECT_TRUE(fs::is_symlink(site_ / "index.htm"));
    EXPECT_EQ(ReadBytes(Root() / "elsewhere/page.htm"), Golden("saved_relative.htm"));

    // A file of the user's under a name a scratch file might have had stays as it is.
    fs::remove(site_ / "index.htm");
    // The ".new" file belongs to the user and must survive a save that succeeds.
    WriteBytes(site_ / "index.htm.new", "the user's");
    ASSERT_TRUE(Write_Upload_Page());
    EXPECT_EQ(ReadBytes(site_ / "index.htm"), Golden("saved_relative.htm"));
    EXPECT_EQ(ReadBytes(site_ / "index.htm.new"), "the user's");
}

}  // namespace
}  // namespace kelvo::output::testing
