// A load removes only what loads wrote: every file of download that no load wrote is the user's,
// whatever its name, on every road; a page kept there is read where it lies, however it is
// reached, and never copied; the working page chosen as the page shows its step's pictures, which
// the start of the load's editor leaves for it to read.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "forms/forms.h"
#include "output/base64.h"
#include "output/escape.h"
#include "output/mht_export.h"
#include "output/saved_page.h"
#include "reader/fixtures.h"
#include "reader/loopback_server.h"
#include "reader/reader.h"
#include "reader/reader_p.h"
#include "shared/file_ops.h"
#include "shared/paths.h"
#include "shared/picture_url.h"
#include "support/bmp_bytes.h"
#include "support/editor_fixture.h"
#include "support/temp_dir.h"

namespace kelvo::test {
namespace {

namespace fs = std::filesystem;

const platform::Color Red = platform::RGB(200, 10, 20);

// A 4 x 4 BMP, red.
std::string RedPicture() {
    const char bgr[3] = {20, 10, char(200)};
    return Bmp24Bytes(4, 4, [&](std::size_t k) { return bgr[k % 3]; });
}

// Files of the user's in download, among them names the program's own files once had.
const std::map<std::string, std::string> UsersFiles = {
    {"notes.txt", "the user's notes"},
    {".kelvo-999999-1.tmp", "named like a scratch file of a process gone"},
    {"pic.bmp.part", "named like a part of a download"},
};

using Files = std::map<std::string, std::string>;

class KeptFiles : public EditorFixture {
protected:
    void TearDown() override {
        output::Finish_MHT_Archive();
        EditorFixture::TearDown();
    }
    // Every file of download (links too, as the bytes they lead to), by name.
    Files InDownload() {
        Files files;
        for (const auto& e : fs::directory_iterator(path("download")))
            if (!e.is_directory())
                files[e.path().filename().string()] = readFile("download/" + e.path().filename().string());
        return files;
    }
    void PutUsersFiles() {
        for (const auto& [name, bytes] : UsersFiles) writeFile("download/" + name, bytes);
    }
    // The editor started again on the same working area, as Load Webpage's restart does.
    void Restart() {
        output::Finish_MHT_Archive();
        ReleaseAllForms();
        pump();
        S().reset();
        form();
    }
    // No message, the picture shown, and the page saved with the folder "pics" names it by its
    // own name.
    void ExpectThePicture() {
        for (const auto& m : ui().msgBoxes) ADD_FAILURE() << m.prompt;
        ASSERT_EQ(S().PicCount, 1);
        ASSERT_FALSE(form().Pic(1).picture().empty());
        EXPECT_EQ(form().Pic(1).picture().pixelBGR(1, 1), Red);
        TempDir saved;
        S().PageFolder = saved.path();
        S().SavePageName = "saved.htm";
        S().SavePagePath = saved / "saved.htm";
        S().PicturesFolderName = "pics";
        S().UseUploadFolder = 0;
        ASSERT_TRUE(output::Write_Upload_Page());
        EXPECT_NE(ReadWholeFile(saved / "saved.htm")->find("url(pics/pic.bmp)"), std::string::npos);
        EXPECT_EQ(ReadWholeFile(saved / "pics/pic.bmp"), RedPicture());
    }
};

// A page kept in download, with its picture and the user's other files beside it, loaded however
// it is reached: every file there stays as it was, nothing is added, and the page shows its
// picture.
TEST_F(KeptFiles, APageInDownloadIsReadWhereItLiesWhateverTheRoad) {
    const struct {
        const char* road;
        std::string chosen;  // in the working area
        int loads;
    } cases[] = {
        {"directly", "download/mine.htm", 1},
        {"three times", "download/mine.htm", 3},
        {"through a link to the page", "elsewhere/link.htm", 1},
        {"through a link to the folder", "elsewhere/dl/mine.htm", 1},
        {"through a spelling with ..", "elsewhere/../download/./mine.htm", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.road);
        SetUp();
        writeFile("download/mine.htm", Page(BodyLine(""), {PictureLine(1, "pic.bmp", 10, 10, 4, 4)}));
        writeFile("download/pic.bmp", RedPicture());
        PutUsersFiles();
        ASSERT_TRUE(MkDirAll(path("elsewhere")));
        fs::create_symlink(path("download/mine.htm"), path("elsewhere/link.htm"));
        fs::create_directory_symlink(path("download"), path("elsewhere/dl"));
        const Files before = InDownload();
        for (int i = 0; i < c.loads; ++i) {
            if (i > 0) Restart();
            ui().msgBoxes.clear();
            loadPage(path(c.chosen), FolderOf(path(c.chosen)));
            EXPECT_EQ(InDownload(), before) << "load " << i + 1;
        }
        ExpectThePicture();
    }
}

// A page loaded from elsewhere, by every road that writes into download, twice: the user's files
// there stay as they were, whatever their names, and the second load leaves only its own picture
// beside them; a load the user gives up leaves them too.
TEST_F(KeptFiles, TheUsersFilesInDownloadOutliveEveryLoad) {
    enum class Road { Folder, Archive, Web, GivenUp };
    const struct {
        const char* road;
        Road kind;
    } cases[] = {
        {"the page's picture folder", Road::Folder},
        {"an archive", Road::Archive},
        {"the web", Road::Web},
        {"the download question declined", Road::GivenUp},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.road);
        SetUp();
        PutUsersFiles();
        TempDir pages;
        LoopbackServer server;
        server.Set("/pics/pic.bmp", {.body = RedPicture()});
        std::string file = pages / "page.htm";
        switch (c.kind) {
            case Road::Folder:
                ASSERT_TRUE(MkDirAll(pages / "pics"));
                ASSERT_TRUE(WriteWholeFile(pages / "pics/pic.bmp", RedPicture()));
                ASSERT_TRUE(
                    WriteWholeFile(file, Page(BodyLine(""), {PictureLine(1, "pics/pic.bmp", 10, 10, 4, 4)})));
                break;
            case Road::Archive:
                file = pages / "page.mht";
                ASSERT_TRUE(WriteWholeFile(
                    file, Archive(Page(BodyLine(""), {PictureLine(1, "file://pic.bmp", 10, 10, 4, 4)}),
                                  {{"pic.bmp", output::Base64Lines(RedPicture())}})));
                break;
            case Road::Web:
            case Road::GivenUp:
                ASSERT_TRUE(WriteWholeFile(
                    file,
                    Page(BodyLine(""), {PictureLine(1, server.Base() + "/pics/pic.bmp", 10, 10, 4, 4)})));
                break;
        }
        Files expected = UsersFiles;
        if (c.kind != Road::GivenUp) expected["pic.bmp"] = RedPicture();
        for (int i = 0; i < 2; ++i) {
            if (i > 0) Restart();
            ui().msgBoxes.clear();
            ui().msgBoxAnswers = {c.kind == Road::GivenUp ? platform::vbCancel : platform::vbOK};
            loadPage(file, pages.path());
            EXPECT_EQ(InDownload(), expected) << "load " << i + 1;
        }
        if (c.kind == Road::GivenUp) continue;
        std::erase_if(ui().msgBoxes,
                      [](const auto& m) { return m.prompt.starts_with("The images required"); });
        ExpectThePicture();
    }
}

// A page naming its picture by its whole path (file:///...), as the working page does: the
// picture is read from there, where it lies when that is download; a file that is no picture is
// not copied into the working area, and is said.
TEST_F(KeptFiles, PicturesNamedByTheirWholePathAreReadFromThere) {
    const struct {
        const char* where;
        std::string file, bytes;  // in the working area
        bool shown;
        Files added;  // to download
    } cases[] = {
        {"a picture elsewhere", "elsewhere/pic.bmp", RedPicture(), true, {{"pic.bmp", RedPicture()}}},
        {"a picture kept in download", "download/pic.bmp", RedPicture(), true, {}},
        {"a file that is no picture", "elsewhere/secret.bmp", "not a picture", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        SetUp();
        PutUsersFiles();
        writeFile(c.file, c.bytes);
        TempDir pages;
        const std::string page = pages / "page.htm";
        ASSERT_TRUE(WriteWholeFile(
            page, Page(BodyLine(""), {PictureLine(1, output::PageFileUrl(path(c.file)), 10, 10, 4, 4)})));
        const Files before = InDownload();
        loadPage(page, pages.path());
        Files expected = before;
        expected.insert(c.added.begin(), c.added.end());
        EXPECT_EQ(InDownload(), expected);
        if (c.shown) {
            ExpectThePicture();
        } else {
            ASSERT_EQ(ui().msgBoxes.size(), 1u);
            EXPECT_EQ(ui().msgBoxes[0].prompt.substr(0, ui().msgBoxes[0].prompt.find("\r\n\r\n")),
                      "These pictures of the webpage could not be read and were left out:\r\nsecret.bmp");
        }
    }
}

// A page that can no longer be read when the load comes to copy it (gone while its pictures
// came): nothing is loaded, and that is said, not told as a page loaded.
TEST_F(KeptFiles, APageGoneHalfwayIsSaidAsNotLoaded) {
    TempDir pages;
    LoopbackServer server;
    server.Set("/pics/pic.bmp", {.body = RedPicture()});
    const std::string file = pages / "page.htm";
    ASSERT_TRUE(WriteWholeFile(file, Page(BodyLine(""), {PictureLine(1, server.Base() + "/pics/pic.bmp")})));
    reader::WaitingForServer() = [&] { fs::remove(file); };
    ui().msgBoxAnswers = {platform::vbOK};
    S().LoadPagePath = file;
    S().LoadPageFolder = pages.path();
    S().PageLoadPending = 1;
    const reader::LoadOutcome outcome = reader::Load_Webpage();
    reader::WaitingForServer() = nullptr;
    S().PageLoadPending = 0;
    EXPECT_EQ(outcome.end, reader::LoadEnd::Left);
    ASSERT_EQ(ui().msgBoxes.size(), 2u);
    EXPECT_EQ(ui().msgBoxes[1].prompt,
              "The webpage " + file + " could not be read, and nothing of it was loaded.");
    EXPECT_EQ(form().Pic.at(1), nullptr);
}

// The working page chosen in Load Webpage names its step's pictures in snapshots/ and its wallpaper
// in wallpaper/, which a start empties: the start of the editor that loads it leaves them until
// the load has read them. It loads with its picture and wallpaper, nothing asked, and the last
// run's steps are gone afterwards.
TEST_F(KeptFiles, TheWorkingPageChosenLoadsWithItsPictures) {
    const std::string gif = readFile("transparent.gif");
    writeFile("snapshots/7/pictures/1_pic.bmp", RedPicture());
    writeFile("snapshots/7/pictures.txt", "");
    writeFile("wallpaper/tile.gif", gif);
    writeFile(
        "_output.htm",
        Page(BodyLine("wallpaper/tile.gif"),
             {PictureLine(1, output::PageFileUrl(path("snapshots/7/pictures/1_pic.bmp")), 10, 10, 4, 4)}));
    writeFile("do_load.txt", path("_output.htm"));
    Restart();
    activate();
    for (const auto& m : ui().msgBoxes) ADD_FAILURE() << m.prompt;
    ASSERT_EQ(S().PicCount, 1);
    ASSERT_FALSE(form().Pic(1).picture().empty());
    EXPECT_EQ(form().Pic(1).picture().pixelBGR(1, 1), Red);
    EXPECT_EQ(S().WallpaperFileName, path("download/tile.gif"));
    EXPECT_EQ(readFile("download/tile.gif"), gif);
    EXPECT_FALSE(fs::exists(path("snapshots/7")));
    EXPECT_FALSE(fs::is_empty(path("pictures")));
    EXPECT_TRUE(fs::exists(path("snapshots/" + std::to_string(S().UndoMax) + "/pictures.txt")))
        << S().UndoMax;
}

}  // namespace
}  // namespace kelvo::test
