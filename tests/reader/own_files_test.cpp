// What a load writes: every picture a file of its own, whatever its name (names that read alike,
// a name ending like a scratch file, a name too long for the working files), from the page's
// folder, an archive and the web, so that every element shows its own picture and the saved page
// and the recovery archive hold each once; and the page the load reads stays the user's.

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "output/base64.h"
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

// A picture of the page: its name as the page writes it, and as its file is named.
struct Source {
    std::string written, file;
};

const std::string LongName = std::string(249, 'n') + ".bmp";  // 253 bytes

const std::vector<Source> Sources = {
    {"caf%E9.bmp", "caf\xE9.bmp"},         // read as Windows-1252
    {"caf%C3%A9.bmp", "caf\xC3\xA9.bmp"},  // read as UTF-8: the same name to the eye
    {"x%01.bmp", "x\x01.bmp"},             // control characters, both made '_'
    {"x%02.bmp", "x\x02.bmp"},
    {"a.bmp", "a.bmp"},
    {"a.bmp.part", "a.bmp.part"},  // what a scratch copy of a.bmp was once called
    {LongName, LongName},
};

// The names the saved page gives them, in that order: a picture's own name where no other took it
// first; the name cut to fit the working files; a name of no picture type followed by the type the
// picture is of.
const std::vector<std::string> SavedNames = {
    "caf\xC3\xA9.bmp", "caf\xC3\xA9_2.bmp",           "x_.bmp", "x__2.bmp", "a.bmp",
    "a.bmp.part.bmp",  std::string(244, 'n') + ".bmp"};

platform::Color Colour(std::size_t i) {
    return platform::RGB(int(20 + 30 * i), int(200 - 20 * i), int(3 + 7 * i));
}

// A 4 x 4 BMP of colour i.
std::string Picture(std::size_t i) {
    const int bgr[3] = {int(3 + 7 * i), int(200 - 20 * i), int(20 + 30 * i)};
    return Bmp24Bytes(4, 4, [&](std::size_t k) { return char(bgr[k % 3]); });
}

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The references of a page's picture lines, in order.
std::vector<std::string> PictureReferences(const std::string& page) {
    std::vector<std::string> references;
    std::size_t at = 0;
    while ((at = page.find("<div id='picture", at)) != std::string::npos) {
        const auto open = page.find('(', at), close = page.find(')', open);
        references.push_back(page.substr(open + 1, close - open - 1));
        at = close;
    }
    return references;
}

class OwnFiles : public EditorFixture {
protected:
    // The page saved as "saved.htm" in `folder`, its pictures in the folder "pics" beside it.
    static bool SaveWithPictureFolder(const std::string& folder) {
        S().PageFolder = folder;
        S().SavePageName = "saved.htm";
        S().SavePagePath = folder + "/saved.htm";
        S().PicturesFolderName = "pics";
        S().UseUploadFolder = 0;
        return output::Write_Upload_Page();
    }
    void TearDown() override {
        output::Finish_MHT_Archive();
        EditorFixture::TearDown();
    }
    // Each element shows its own picture; the recovery archive holds each picture once; the page
    // saved with the folder "pics" names each by a name of its own, its file holding its picture.
    void ExpectEachPictureItsOwn() {
        ASSERT_EQ(S().PicCount, static_cast<int>(Sources.size()));
        for (std::size_t i = 0; i < Sources.size(); ++i) {
            const platform::Picture& shown = form().Pic(int(i + 1)).picture();
            ASSERT_FALSE(shown.empty()) << Sources[i].written;
            EXPECT_EQ(shown.pixelBGR(1, 1), Colour(i)) << Sources[i].written;
        }
        ASSERT_TRUE(output::Finish_MHT_Archive());
        const std::string archive = readFile("_output.mht");
        for (std::size_t i = 0; i < Sources.size(); ++i)
            EXPECT_EQ(Count(archive, output::Base64Lines(Picture(i))), 1u) << Sources[i].written;

        TempDir saved;
        ASSERT_TRUE(SaveWithPictureFolder(saved.path()));
        const auto references = PictureReferences(*ReadWholeFile(saved / "saved.htm"));
        ASSERT_EQ(references.size(), Sources.size());
        for (std::size_t i = 0; i < Sources.size(); ++i) {
            ASSERT_TRUE(references[i].starts_with("pics/")) << references[i];
            const std::string name = UrlDecodePath(references[i].substr(5));
            EXPECT_EQ(name, SavedNames[i]);
            EXPECT_EQ(ReadWholeFile(saved / ("pics/" + name)), Picture(i)) << Sources[i].written;
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(saved / "pics"), fs::directory_iterator()),
                  static_cast<long>(Sources.size()));
    }
};

TEST_F(OwnFiles, EachElementShowsItsOwnPictureFromEveryRoad) {
    enum class Road { Folder, Archive, Web };
    for (const Road road : {Road::Folder, Road::Archive, Road::Web}) {
        SCOPED_TRACE(road == Road::Folder    ? "the page's folder"
                     : road == Road::Archive ? "an archive"
                                             : "the web");
        SetUp();
        TempDir pages;
        LoopbackServer server;
        std::vector<std::string> blocks;
        std::vector<Part> parts;
        for (std::size_t i = 0; i < Sources.size(); ++i) {
            const Source& s = Sources[i];
            const int n = int(i + 1);
            switch (road) {
                case Road::Folder:
                    ASSERT_TRUE(MkDirAll(pages / "pics"));
                    ASSERT_TRUE(WriteWholeFile(pages / ("pics/" + s.file), Picture(i)));
                    blocks.push_back(PictureLine(n, "pics/" + s.written, 10 * n, 10, 4, 4));
                    break;
                case Road::Archive:
                    parts.push_back({s.written, output::Base64Lines(Picture(i))});
                    blocks.push_back(PictureLine(n, "file://" + s.written, 10 * n, 10, 4, 4));
                    break;
                case Road::Web:
                    server.Set("/pics/" + s.written, {.body = Picture(i)});
                    blocks.push_back(PictureLine(n, server.Base() + "/pics/" + s.written, 10 * n, 10, 4, 4));
                    break;
            }
        }
        const std::string page = Page(BodyLine(""), blocks);
        const std::string file = pages / (road == Road::Archive ? "page.mht" : "page.htm");
        ASSERT_TRUE(WriteWholeFile(file, road == Road::Archive ? Archive(page, parts) : page));
        if (road == Road::Web) ui().msgBoxAnswers = {platform::vbOK};  // the download question
        loadPage(file, pages.path());
        for (const auto& m : ui().msgBoxes)
            if (!m.prompt.starts_with("The images required")) ADD_FAILURE() << m.prompt;
        if (road == Road::Web) {
            for (const Source& s : Sources) EXPECT_EQ(server.Hits("/pics/" + s.written), 1) << s.written;
        }
        ExpectEachPictureItsOwn();
    }
}

// A wallpaper named with no picture type is kept with the type its bytes show, as a picture is
// (a.bmp.part above): the step and the saved page see it.
TEST_F(OwnFiles, AWallpaperNamedWithNoPictureTypeIsSavedWithThePage) {
    const std::string gif = readFile("transparent.gif");
    TempDir pages, saved;
    const std::string file = pages / "tile.mht";
    ASSERT_TRUE(WriteWholeFile(
        file, Archive(Page(BodyLine("file://tile.part"), {}), {{"tile.part", output::Base64Lines(gif)}})));
    loadPage(file, pages.path());
    EXPECT_TRUE(ui().msgBoxes.empty()) << ui().msgBoxes[0].prompt;
    EXPECT_EQ(readFile("wallpaper/tile.part.gif"), gif);
    ASSERT_TRUE(SaveWithPictureFolder(saved.path()));
    EXPECT_NE(ReadWholeFile(saved / "saved.htm")->find("background='pics/tile.part.gif'"), std::string::npos);
    EXPECT_EQ(ReadWholeFile(saved / "pics/tile.part.gif"), gif);
}

// A page kept in the working area's download folder, or whose pictures are kept there, is loaded
// from where it lies and left there as it was, with every file beside it; the load's one message
// says so, truly.
TEST_F(OwnFiles, APageKeptInDownloadIsLeftAsItIs) {
    const struct {
        const char* where;
        std::string page, pictures;  // in the working area
    } cases[] = {
        {"the page and its pictures in download", "download/mine.htm", ""},
        {"its pictures in download", "mine.htm", "download/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        SetUp();
        const std::string bytes = Page(BodyLine(""), {PictureLine(1, c.pictures + "pic.bmp", 10, 10, 4, 4),
                                                      PictureLine(2, c.pictures + "gone.bmp", 20, 10, 4, 4)});
        writeFile(c.page, bytes);
        writeFile("download/pic.bmp", Picture(1));
        writeFile("download/notes.txt", "the user's notes");
        loadPage(path(c.page), FolderOf(path(c.page)));
        ASSERT_EQ(ui().msgBoxes.size(), 1u);
        EXPECT_EQ(ui().msgBoxes[0].prompt,
                  "These pictures of the webpage could not be read and were left out:\r\ngone.bmp\r\n\r\n"
                  "All of it is still in " +
                      path(c.page) +
                      ", which the load leaves as it is: save under another name to keep that file whole.");
        EXPECT_EQ(form().Pic(1).picture().pixelBGR(1, 1), Colour(1));
        EXPECT_EQ(readFile(c.page), bytes);
        EXPECT_EQ(readFile("download/pic.bmp"), Picture(1));
        EXPECT_EQ(readFile("download/notes.txt"), "the user's notes");
    }
}

// The working page chosen as the page to load: loaded whole, the working page holds it again as
// it was; a load that leaves something out keeps it whole aside, where its message says; a load
// that loads nothing puts it back.
TEST_F(OwnFiles, TheWorkingPageChosenAsThePageIsKept) {
    const std::vector<std::string> refused = HotspotBlock(1, "<a href='nodot' target='_blank'>" + Img());
    const std::vector<std::string> taken = HotspotBlock(1, "<a href='www.example.com/a.htm'>" + Img());
    // A page the editor wrote as its working page.
    SetUp();
    writeFile("source.htm", Page(BodyLine(""), taken));
    loadPage(path("source.htm"), workDir());
    ASSERT_TRUE(ui().msgBoxes.empty()) << ui().msgBoxes[0].prompt;
    ASSERT_TRUE(output::Finish_MHT_Archive());
    const std::string written = readFile("_output.htm");
    ASSERT_NE(written.find("<div id='hotspot1'"), std::string::npos);

    const struct {
        const char* what;
        std::string page;
        std::vector<int> answers;
        std::string message, keptAside;
    } cases[] = {
        {"loaded whole", written, {}, "", ""},
        {"a link refused",
         Page(BodyLine(""), refused),
         {},
         "The editor does not take these links of the webpage; their hotspots were kept and their links "
         "left empty:\r\nnodot\r\n\r\nAll of it, as the page was, is kept as ",
         "_output_not_loaded.htm"},
        {"nothing loaded: the download question declined",
         Page(BodyLine(""), {PictureLine(1, "http://127.0.0.1:1/p/a.bmp")}),
         {platform::vbCancel},
         "",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        writeFile("_output.htm", c.page);
        ui().msgBoxAnswers.assign(c.answers.begin(), c.answers.end());
        loadPage(path("_output.htm"), workDir());
        std::string said;
        for (const auto& m : ui().msgBoxes)
            if (!m.prompt.starts_with("The images required")) said += m.prompt;
        EXPECT_EQ(said, c.message.empty() ? "" : c.message + path(c.keptAside) + ".");
        ASSERT_TRUE(output::Finish_MHT_Archive());
        if (c.keptAside.empty()) {
            EXPECT_EQ(readFile("_output.htm"), c.page);
        } else {
            EXPECT_EQ(readFile(c.keptAside), c.page);
        }
        std::vector<std::string> kept;
        for (const auto& e : fs::directory_iterator(workDir()))
            if (e.path().filename().string().starts_with("_output_not_loaded"))
                kept.push_back(e.path().filename());
        EXPECT_EQ(kept, c.keptAside.empty() ? std::vector<std::string>{} : std::vector{c.keptAside});
    }
}

}  // namespace
}  // namespace kelvo::test
