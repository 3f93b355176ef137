/*
 * Tests for Write_Output_Page, which builds the working page _output.htm from the snapshot folder
 * that S().UndoIndex selects. The WorkingArea fixture starts from an empty page, while SamplePage
 * holds a laid-out snapshot; results are compared with golden files. The tests also check the
 * working wallpaper folder: it ends up holding only the shown snapshot's wallpaper. Damaged or
 * missing list files must still give a complete page, and a failed write must leave the older page
 * and no scratch file. The last three tests check the pure value helpers the writer uses directly.
 */
#include <gtest/gtest.h>

#include "output/page_writer.h"
#include "output_fixture.h"
#include "support/small_disk.h"

namespace kelvo::output::testing {
namespace {

using PageWriter = WorkingArea;
using SamplePageWriter = SamplePage;

TEST_F(PageWriter, EmptyPageIsTheHeadBodyLineAndTheEnd) {
    // A file left in the working wallpaper folder by an earlier page must be removed, even when
    // the new page has no wallpaper at all.
    Put("wallpaper/stale.jpg", "left from an earlier page");
    ASSERT_TRUE(Write_Output_Page());
    EXPECT_EQ(Get("_output.htm"), Golden("empty_page.htm"));
    EXPECT_FALSE(fs::exists(App("wallpaper/stale.jpg")));
}

TEST_F(SamplePageWriter, EveryBlockAsThePageLaysItOut) {
    ASSERT_TRUE(Write_Output_Page());
    EXPECT_EQ(Get("_output.htm"), Golden("sample_page.htm", AppUrl()));
    // The working wallpaper folder now holds the snapshot's wallpaper under its own name.
    EXPECT_EQ(Get("wallpaper/my wall.gif"), WallBytes);
    EXPECT_FALSE(fs::exists(App("wallpaper/notes.txt")));
}

// Writing twice checks that the second run, for snapshot 0, takes away what the first run put in:
// the blocks, the background and the wallpaper file.
TEST_F(SamplePageWriter, PageFollowsTheSnapshotOnShow) {
    ASSERT_TRUE(Write_Output_Page());
    S().UndoIndex = 0;  // the empty page: its folder holds no lists and no wallpaper
    ASSERT_TRUE(Write_Output_Page());
    const std::string page = Get("_output.htm");
    EXPECT_EQ(page.find("<div"), std::string::npos);
    EXPECT_NE(page.find("background=''"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(App("wallpaper")));
}

TEST_F(PageWriter, DamagedListsAndMissingFilesStillGiveAValidPage) {
    S().UndoIndex = 5;
    const std::string k = "snapshots/5/";
    // The first record has a non-numeric index and the second stops after its first fields;
    // neither may yield a picture, so the file planted for 9 stays unreferenced.
    Put(k + "pictures.txt", "\"junk\",1,2,3,4\r\n9,15,\r\n");         // a bad index, a cut record
    Put(k + "texts.txt", "4,60,60,");                                 // cut short
    Put(k + "hotspots.txt", "2,30,30,300,300\r\n99999,1,1,1,1\r\n");  // record file missing
    Put(k + "pictures/9_a_lost.gif", "never referenced");
    ASSERT_TRUE(Write_Output_Page());
    const std::string page = Get("_output.htm");
    EXPECT_EQ(page.find("picture"), std::string::npos);
    EXPECT_EQ(page.find("<div id='text"), std::string::npos);
    // Whatever was skipped, the page must still end with the closing markup in this exact CRLF
    // layout.
    const std::string tail = Crlf({"", "", "</div>", "</a>", "", "", "</body>", "</html>"});
    ASSERT_GE(page.size(), tail.size());
    EXPECT_EQ(page.substr(page.size() - tail.size()), tail);
}

// Only an .htm file exists for text 1, not an .rtf, so the text counts as having no RTF and its
// comment block holds a single empty line.
TEST_F(PageWriter, TextWithoutItsRtfHasOneEmptyLineAfterTheComment) {
    S().UndoIndex = 2;
    Put("snapshots/2/texts.txt", "1,0,0,15,15\r\n");
    Put("snapshots/2/RTFs/1.htm", "");
    ASSERT_TRUE(Write_Output_Page());
    EXPECT_NE(Get("_output.htm").find(Crlf({"'>", "</div>", "", "<!--", "// -->", "", "</body>"})),
              std::string::npos);
}

// Each '>' of a "-->" or "--!>" inside the RTF is written as the RTF escape \'3e, so the only real
// comment close is the writer's own "// -->" line.
TEST_F(PageWriter, AnRtfLineCannotCloseTheComment) {
    S().UndoIndex = 2;
    Put("snapshots/2/texts.txt", "1,0,0,15,15\r\n");
    Put("snapshots/2/RTFs/1.rtf", "a-->b --!> c\r\n// -->\r\n");
    ASSERT_TRUE(Write_Output_Page());
    const std::string page = Get("_output.htm");
    const auto open = page.find("<!--\r\na");
    ASSERT_NE(open, std::string::npos);
    const auto close = page.find("-->", open);
    EXPECT_EQ(page.substr(open, close - open + 3), "<!--\r\na--\\'3eb --!\\'3e c\r\n// --\\'3e\r\n// -->");
}

// The header files hold UTF-8 (a Windows-1252 byte that is no part of it counts as its
// character); the page gets them in ASCII.
TEST_F(PageWriter, HeaderTextsBeyondAsciiAreNumericReferences) {
    Put("header/title.txt", "Caf\xc3\xa9 M\xc3\xbcller \xe6\xbc\xa2\xe5\xad\x97 \xf0\x9f\x8e\x89 & <b>\r\n");
    Put("header/description.txt", "\xe2\x82\xac 5\r\nold caf\xe9\r\n");
    Put("header/keywords.txt", "it's\r\n");
    ASSERT_TRUE(Write_Output_Page());
    EXPECT_NE(
        Get("_output.htm")
            .find(Crlf({"<title>Caf&#233; M&#252;ller &#28450;&#23383; &#127881; &amp; &lt;b&gt;</title>",
                        "<meta http-equiv='Content-Type' content='text/html; charset=iso-8859-1'>",
                        "<meta name='description' content='", "&#8364; 5", "old caf&#233;", "'>",
                        "<meta name='keywords' content='", "it&#39;s", "'>"})),
        std::string::npos);
}

// The popup call sits in an unquoted onClick value, so the space in the page name comes out as
// \x20 and the one in "return false" as &#32;. No raw space, tab or '>' may end the value early.
TEST_F(PageWriter, PopupValuesCannotEndTheUnquotedAttribute) {
    S().UndoIndex = 2;
    Put("snapshots/2/hotspots.txt", "1,0,0,150,150\r\n");
    Put("snapshots/2/hotspots/1.txt",
        "\"popup\",\"my page.htm\",0,0,0,0,0,0,1,\"1\t0\",\" -20 \",\"3 00\",\"x>y\"\r\n");
    ASSERT_TRUE(Write_Output_Page());
    EXPECT_NE(Get("_output.htm")
                  .find("\r\n<a href='#' onClick=javascript:popup('my\\x20page.htm','1','no','no','no',"
                        "'no','no','no','yes',0,-20,0,0);return&#32;false;><img "),
              std::string::npos);
}

// The working area is moved onto a small disk holding an empty snapshot 0, so a first page fits
// and becomes the page to keep.
TEST_F(PageWriter, AFullDiskKeepsTheOlderPage) {
    const fs::path area = Root() / "small";
    fs::create_directories(area);
    test::SmallDisk disk(area);
    SetAppPath(area.string());
    WriteBytes(area / "snapshots/0/.keep", "");
    ASSERT_TRUE(Write_Output_Page());
    const std::string before = ReadBytes(area / "_output.htm");
    S().UndoIndex = 4;
    WriteBytes(area / "snapshots/4/texts.txt", "1,0,0,15,15\r\n");
    // A 64 KiB RTF against 16 KiB of free room makes the second write fail partway through.
    WriteBytes(area / "snapshots/4/RTFs/1.rtf", std::string(64 * 1024, 'r') + "\r\n");
    disk.Fill(16 * 1024);
    const bool written = Write_Output_Page();
    disk.Release();
    // After the failure, the old page must be byte for byte intact and no partial or temporary
    // file may remain beside it.
    EXPECT_FALSE(written) << disk.how();
    EXPECT_EQ(ReadBytes(area / "_output.htm"), before);
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(area))
        if (e.is_regular_file()) files.push_back(e.path().filename());
    EXPECT_EQ(files, std::vector<std::string>{"_output.htm"});
}

// The stored value is BGR with red in the low byte. For example, 0x0080FF has red FF, green 80 and
// blue 00, so it reads "FF8000".
TEST(PageWriterValues, ColourIsRrggbbOfTheStoredBgr) {
    const std::pair<int, const char*> cases[] = {
        {0xFFFFFF, "FFFFFF"}, {255, "FF0000"}, {5, "050000"}, {0x0080FF, "FF8000"}, {0, "000000"}};
    for (auto [bgr, text] : cases) EXPECT_EQ(ColourText(bgr), text) << bgr;
}

// Twips are first rounded half to even, then divided by 15 with the fraction cut toward zero. So
// 29.5 becomes 30, which gives 2; 44.5 becomes 44, which gives 2; 45.5 becomes 46, which gives 3;
// and -20 gives -1.
TEST(PageWriterValues, PixelsAreWholeTwipsDividedBy15) {
    const std::pair<double, const char*> cases[] = {{1200, "80"}, {487, "32"}, {7, "0"},   {-20, "-1"},
                                                    {29.5, "2"},  {44.5, "2"}, {45.5, "3"}};
    for (auto [twips, text] : cases) EXPECT_EQ(PixelText(twips), text) << twips;
}

TEST(PageWriterValues, HotspotLinkFixUps) {
    struct Case {
        const char *kind, *link, *written;
    } cases[] = {
        {"same browser", "www.", "http://www.example.com"},
        {"same browser", "", "http://www.example.com"},
        {"different browser", "   ", "http://www.example.com"},
        {"popup", "http://", "http://www.example.com"},
        {"same browser", "HTTP://x", "HTTP://x"},
        {"same browser", "www.site.org", "http://www.site.org"},
        {"same browser", "page2.htm", "page2.htm"},
        {"same browser", " page2.htm ", " page2.htm "},
        {"popup", "mailto:a@b.c", "mailto:a@b.c"},
        {"email", "", "www.example.com"},
        {"email", "www.x.org", "www.x.org"},
    };
    for (const auto& c : cases) EXPECT_EQ(FixHotspotLink(c.kind, c.link), c.written) << c.link;
}

}  // namespace
}  // namespace kelvo::output::testing
