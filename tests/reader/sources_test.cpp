// Where the pictures of a page come from, and the copies into download.

#include "reader/fixtures.h"
#include "reader/reader_env.h"
#include "reader/reader_p.h"

namespace kelvo::test {
namespace {

using reader::SourceOutcome;

// Is_Internet_Absolute says whether a reference counts as web and fills prefix with its folder
// part. The table expects more than schemes to count as web: a path two folders deep, a drive path
// and an upper-case WWW host all do. A lower-case www host does not, and a doubled slash
// collapses.
TEST(PictureSource, Classification) {
    struct Case {
        const char* reference;
        bool web;
        const char* prefix;
    } cases[] = {
        {"pictures/a.jpg", false, "pictures/"},
        {"a.jpg", false, ""},
        {"a//b.jpg", false, "a/"},
        {"a/b/c.jpg", true, "a/b/"},
        {"http://host/a.jpg", true, "http://host/"},
        {"HTTP://host/a.jpg", true, "HTTP://host/"},
        {"https://host/a.jpg", true, "https://host/"},
        {"C:\\pics\\a.jpg", true, ""},
        {"WWW.site.COM/a.jpg", true, "WWW.site.COM/"},
        {"www.site.org/a.jpg", false, "www.site.org/"},
    };
    for (const auto& c : cases) {
        std::string prefix;
        EXPECT_EQ(reader::Is_Internet_Absolute(c.reference, prefix), c.web) << c.reference;
        // Prefix is compared only on rows not counted as web, so the prefixes written in web rows
        // go unchecked.
        if (!c.web) {
            EXPECT_EQ(prefix, c.prefix) << c.reference;
        }
    }
}

// Adds nothing to ReaderFiles; it only gives these tests their own suite name.
class PictureSourceFiles : public ReaderFiles {};

// The page escapes every reference, and each file is expected in download under its decoded name.
// On disk é is the single byte 0xE9, as %E9 decodes, while the copy is expected under its UTF-8
// bytes C3 A9.
TEST_F(PictureSourceFiles, RelativeRoadCopiesFromTheNamedFolderUnderDecodedNames) {
    PageFile("My pictures/a b.jpg", "A");
    PageFile("My pictures/wall paper.gif", "W");
    PageFile("My pictures/transparent.gif", "T");
    PageFile("My pictures/caf\xe9.png", "C");
    // The body wallpaper, both picture blocks and the image inside the hotspot's link are all
    // expected among the copies.
    LoadFrom(PageFile(
        "page.htm",
        Page(BodyLine("My%20pictures/wall%20paper.gif"),
             {PictureLine(1, "My%20pictures/a%20b.jpg"), PictureLine(2, "My%20pictures/caf%E9.png"),
              HotspotDiv(1), "<a href='x.htm'>" + Img("My%20pictures/transparent.gif"), "</div>", "</a>"})));
    EXPECT_EQ(reader::Fetch_Pictures_From_Source(), SourceOutcome::Copied);
    EXPECT_EQ(S().PictureSourceKind, "relative");
    EXPECT_EQ(Downloaded(),
              (std::set<std::string>{"a b.jpg", "wall paper.gif", "transparent.gif", "caf\xc3\xa9.png"}));
    EXPECT_EQ(Read(work + "/download/a b.jpg"), "A");
}

// The same folder is found when the reference keeps a raw blank instead of %20.
TEST_F(PictureSourceFiles, AnOlderPageWithRawBlanksIsFoundToo) {
    PageFile("pictures/a b.jpg", "A");
    LoadFrom(PageFile("page.htm", Page(BodyLine(""), {PictureLine(1, "pictures/a b.jpg")})));
    EXPECT_EQ(reader::Fetch_Pictures_From_Source(), SourceOutcome::Copied);
    EXPECT_EQ(Downloaded(), std::set<std::string>{"a b.jpg"});
}

// Pictures split over p and q can't be fetched, but a wallpaper in p settles the folder and the
// call copies. A picture block without its parenthesized style is not understood and leaves the
// kind empty. An http reference with no matching file fails its probe.
TEST_F(PictureSourceFiles, DecisionTable) {
    struct Case {
        const char* name;
        std::string page;
        SourceOutcome outcome;
        const char* kind;
    } cases[] = {
        {"nothing to fetch", Page(BodyLine(""), {}), SourceOutcome::NoReference, ""},
        {"pictures in two folders",
         Page(BodyLine(""), {PictureLine(1, "p/a.jpg"), PictureLine(2, "q/b.jpg")}),
         SourceOutcome::NotCompatible, "relative"},
        {"two folders after a wallpaper decided",
         Page(BodyLine("p/w.gif"), {PictureLine(1, "p/a.jpg"), PictureLine(2, "q/b.jpg")}),
         SourceOutcome::Copied, "relative"},
        {"a picture line without its parenthesis", Page(BodyLine(""), {"<div id='picture1a' style='x'>"}),
         SourceOutcome::NotCompatible, ""},
        {"web page whose pictures are nowhere",
         Page(BodyLine(""), {PictureLine(1, "http://host/pics/a.jpg")}), SourceOutcome::ProbeFailed,
         "internet absolute"},
    };
    for (const auto& c : cases) {
        // Clears the kind left by the previous row; the first row expects it empty.
        S().reset();
        LoadFrom(PageFile("page.htm", c.page));
        EXPECT_EQ(reader::Fetch_Pictures_From_Source(), c.outcome) << c.name;
        EXPECT_EQ(S().PictureSourceKind, c.kind) << c.name;
    }
    // A page without references creates no download folder.
    S().reset();
    // Removing download first lets the check below see only what this call creates; the outcome
    // itself is not checked.
    std::filesystem::remove_all(work + "/download");
    LoadFrom(PageFile("page.htm", Page(BodyLine(""), {})));
    reader::Fetch_Pictures_From_Source();
    EXPECT_FALSE(std::filesystem::exists(work + "/download"));
}

TEST_F(PictureSourceFiles, UploadFolderProbes) {
    PageFile("for upload/w.gif", "W");
    PageFile("for upload/a.jpg", "A");
    PageFile("for upload/transparent.gif", "T");
    const std::string web = "http://www.host.com/site/pics";
    // Everything beside the page: no question.
    LoadFrom(PageFile("page.htm",
                      Page(BodyLine(web + "/w.gif"),
                           {PictureLine(1, web + "/a.jpg"), PictureLine(2, web + "/gone.jpg"), HotspotDiv(1),
                            "<a href='x.htm'>" + Img(web + "/transparent.gif"), "</div>", "</a>"})));
    // gone.jpg is missing, yet with a hotspot on the page the outcome stays Copied and only the
    // three present files arrive.
    EXPECT_EQ(reader::Fetch_Pictures_From_Source(), SourceOutcome::Copied);
    EXPECT_EQ(Downloaded(), (std::set<std::string>{"w.gif", "a.jpg", "transparent.gif"}));
    // The same missing picture without a hotspot: the question, naming the picture folder.
    LoadFrom(PageFile("page.htm", Page(BodyLine(web + "/w.gif"),
                                       {PictureLine(1, web + "/a.jpg"), PictureLine(2, web + "/gone.jpg")})));
    EXPECT_EQ(reader::Fetch_Pictures_From_Source(), SourceOutcome::ProbeFailed);
    // The folder to ask about is the http folder, without a trailing slash.
    EXPECT_EQ(S().InternetImageSource, web);
    // The background found, the first picture not: the picture block's folder is named.
    LoadFrom(PageFile("page.htm",
                      Page(BodyLine(web + "/w.gif"), {PictureLine(1, "http://other.com/x/gone.jpg")})));
    EXPECT_EQ(reader::Fetch_Pictures_From_Source(), SourceOutcome::ProbeFailed);
    EXPECT_EQ(S().InternetImageSource, "http://other.com/x");
}

// A picture another program named with a tab or a line break is copied under the name an import
// would give it, control characters made '_'.
TEST_F(PictureSourceFiles, NamesWithControlCharactersAreCopiedUnderPlainNames) {
    // The names hold real tab, line-feed and 0x01 bytes, which the page escapes as %09, %0A and
    // %01.
    PageFile("pic\ttures/tab\there.jpg", "T");
    PageFile("pic\ttures/line\nbreak\x01.gif", "L");
    LoadFrom(PageFile("page.htm", Page(BodyLine("pic%09tures/line%0Abreak%01.gif"),
                                       {PictureLine(1, "pic%09tures/tab%09here.jpg")})));
    EXPECT_EQ(reader::Fetch_Pictures_From_Source(), SourceOutcome::Copied);
    // Each control byte becomes one underscore, so line, LF, break, 0x01 gives line_break_.gif.
    // Only the file name is kept, so the folder's tab leaves no trace.
    EXPECT_EQ(Downloaded(), (std::set<std::string>{"tab_here.jpg", "line_break_.gif"}));
    EXPECT_EQ(Read(work + "/download/tab_here.jpg"), "T");
    // DownloadedFile takes the name as the page escapes it and yields the plain path, so later
    // lookups find these copies.
    EXPECT_EQ(reader::DownloadedFile("tab%09here.jpg"), work + "/download/tab_here.jpg");
    EXPECT_EQ(reader::DownloadedFile("line%0Abreak%01.gif"), work + "/download/line_break_.gif");
}

// Each picture whose decoded name leaves pictures is expected skipped while ok.jpg is still
// copied: an escaped slash, a bare .., backslash climbs and an embedded NUL.
TEST_F(PictureSourceFiles, NamesThatLeaveTheFolderAreSkipped) {
    // Files a traversal would reach: beside the working area and beside the page.
    WriteWholeFile(root.path() + "/victim.jpg", "V");
    PageFile("secret.jpg", "S");
    PageFile("pictures/ok.jpg", "O");
    // Listing every file first lets the loop below catch any file written outside download.
    const auto before = AllFiles();
    LoadFrom(PageFile(
        "page.htm",
        Page(BodyLine(""), {PictureLine(1, "pictures/ok.jpg"), PictureLine(2, "pictures/..%2Fsecret.jpg"),
                            PictureLine(3, "pictures/%2E%2E"), PictureLine(4, "pictures/..\\..\\victim.jpg"),
                            PictureLine(5, "pictures/a%00b.jpg")})));
    EXPECT_EQ(reader::Fetch_Pictures_From_Source(), SourceOutcome::Copied);
    EXPECT_EQ(Downloaded(), std::set<std::string>{"ok.jpg"});
    // A head folder that climbs out is refused whole.
    LoadFrom(PageFile("page2.htm", Page(BodyLine(""), {PictureLine(1, "%2E%2E/victim.jpg")})));
    EXPECT_EQ(reader::Fetch_Pictures_From_Source(), SourceOutcome::Copied);
    EXPECT_TRUE(Downloaded().empty());
    auto after = AllFiles();
    for (const auto& f : after)
        if (!before.count(f)) {
            EXPECT_TRUE(f.starts_with("work/download/") || f == "work/download_written.txt" ||
                        f.starts_with("pages/page"))
                << f;
        }
    // The file outside the area keeps its content, so nothing overwrote it.
    EXPECT_EQ(Read(root.path() + "/victim.jpg"), "V");
}

}  // namespace
}  // namespace kelvo::test

namespace kelvo::test {
namespace {

// DownloadedFile prefers the decoded spelling in download and falls back to the name exactly as
// written.
TEST_F(PictureSourceFiles, AWallpaperIsFoundUnderEitherSpelling) {
    std::filesystem::create_directories(work + "/download");
    // Only the spelling as written lies there (a page from before blanks were escaped).
    WriteWholeFile(work + "/download/my%20tile.gif", "raw");
    EXPECT_EQ(reader::DownloadedFile("my%20tile.gif"), work + "/download/my%20tile.gif");
    // Once the decoded name is there, it is the one.
    WriteWholeFile(work + "/download/my tile.gif", "decoded");
    EXPECT_EQ(reader::DownloadedFile("my%20tile.gif"), work + "/download/my tile.gif");
    // Names that decode to a climb out of download, or to .. alone, yield no file.
    EXPECT_EQ(reader::DownloadedFile("..%2Fx.gif"), std::nullopt);
    EXPECT_EQ(reader::DownloadedFile("%2E%2E"), std::nullopt);
}

}  // namespace
}  // namespace kelvo::test
