// The redirection of the working page, the element lists written from it, and the header read
// back into the editor.

#include <QBuffer>
#include <QCursor>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "output/base64.h"
#include "output/mht_export.h"
#include "output/page_writer.h"
#include "platform/core/interaction.h"
#include "reader/fixtures.h"
#include "reader/reader.h"
#include "reader/reader_env.h"
#include "reader/reader_p.h"
#include "support/editor_fixture.h"
#include "support/user_input.h"

namespace kelvo::test {
namespace {

TEST(Redirection, Lines) {
    struct Case {
        std::string line, redirected;
    } cases[] = {
        {"<body bgcolor='FFFFFF' background='wallpaper/my%20tile.gif' scroll='no'>",
         "<body bgcolor='FFFFFF' background='download\\my%20tile.gif' scroll='no'>"},
        {"<body bgcolor='FFFFFF' background='' scroll='no'>",
         "<body bgcolor='FFFFFF' background='' scroll='no'>"},
        {"<body bgcolor='FFFFFF' background='pictures/' x>", "<body bgcolor='FFFFFF' background='' x>"},
        {"<BODY BGCOLOR='FFFFFF' BACKGROUND='cid:w.gif'>",
         "<BODY BGCOLOR='FFFFFF' BACKGROUND='download\\w.gif'>"},
        {PictureLine(1, "pictures/photo.jpg"), PictureLine(1, "download\\photo.jpg")},
        {PictureLine(1, "file://photo.jpg"), PictureLine(1, "download\\photo.jpg")},
        {PictureLine(1, "cid:photo.jpg"), PictureLine(1, "download\\photo.jpg")},
        {PictureLine(1, "file:///home/u/snapshots/3/pictures/1_a_x%20y.jpg"),
         PictureLine(1, "download\\1_a_x%20y.jpg")},
        {PictureLine(1, "C:\\pics/sub\\a.jpg"), PictureLine(1, "download\\a.jpg")},
        {"<div id='picture1a' style='background-image:url(pictures/photo (1).jpg);left:1px'>",
         "<div id='picture1a' style='background-image:url(download\\photo (1).jpg);left:1px'>"},
        {"<a href='x.htm'>" + Img("pictures/transparent.gif"),
         "<a href='x.htm'>" + Img("download\\transparent.gif")},
        {"<A HREF='x.htm'>" + Img("cid:transparent.gif"),
         "<A HREF='x.htm'>" + Img("download\\transparent.gif")},
        {"<p>url(pictures/a.jpg)</p>", "<p>url(pictures/a.jpg)</p>"},
    };
    for (const auto& c : cases) EXPECT_EQ(reader::RedirectLine(c.line), c.redirected) << c.line;
}

class ListFiles : public ReaderFiles {
protected:
    void WriteWorkingPage(const std::vector<std::string>& blocks) {
        WriteWholeFile(work + "/_output.htm", Page(BodyLine(""), blocks));
    }
};

TEST_F(ListFiles, PicturesAndTexts) {
    std::vector<std::string> blocks = {
        PictureLine(1, "download\\Photo (1).jpg", 1, 2, 3, 4),
        "<DIV ID='PICTURE2a' style='url(download\\b.gif); LEFT:5px;TOP:6px;WIDTH:7px;HEIGHT:8px;'>"};
    for (auto& b : TextBlock(1, {"{\\rtf1\\ansi", "\\par x}"}, 9, 10, 11, 12)) blocks.push_back(b);
    for (auto& b : TextBlock(2, {}, 1, 1, 1, 1)) blocks.push_back(b);
    WriteWorkingPage(blocks);
    reader::List_Pictures_From_HTM();
    reader::List_Texts_From_HTM();
    EXPECT_EQ(Read(work + "/display_picture_list.txt"),
              Lines({"Photo (1", "1", "2", "3", "4", "b.gif", "5", "6", "7", "8"}));
    EXPECT_EQ(Read(work + "/display_text_list.txt"),
              Lines({"1", "9", "10", "11", "12", "", "{\\rtf1\\ansi", "\\par x}", "", "2", "1", "1", "1", "1",
                     "", ""}));
}

TEST_F(ListFiles, HotspotRecordsStayInStepPastABadBlock) {
    std::vector<std::string> blocks;
    auto add = [&](const std::vector<std::string>& b) { blocks.insert(blocks.end(), b.begin(), b.end()); };
    add(HotspotBlock(
        12,
        "<a href='#' onClick=javascript:popup('page2.htm','12','yes','no','no','no','no','yes','yes',"
        "10,20,300,200);return&#32;false;>" +
            Img()));
    add(HotspotBlock(3, "<a href=\"broken\">" + Img()));  // matches no kind
    add(HotspotBlock(4, "<a href='mailto:a@b.com' target='_blank'>" + Img(), 1, 2, 3, 4));
    add(HotspotBlock(5, "<a href='R&amp;D.htm' target='_blank'>" + Img(), 5, 6, 7, 8));
    add(HotspotBlock(
        6,
        "<a href='#' onClick=javascript:popup('it\\x27s.htm','6','no','no','no','no','no','no','no',"
        "0,0,300,300);return false;>" +
            Img(),
        9, 9, 9, 9));
    WriteWorkingPage(blocks);
    reader::List_Hotspots_From_HTM();
    const std::string expected = Lines({"1",
                                        "\"80\"",
                                        "\"32\"",
                                        "\"160\"",
                                        "\"100\"",
                                        "\"4\"",
                                        "\"page2.htm\"",
                                        "1",
                                        "0",
                                        "0",
                                        "0",
                                        "0",
                                        "1",
                                        "1",
                                        "\"10\"",
                                        "\"20\"",
                                        "\"300\"",
                                        "\"200\"",
                                        "",
                                        "",
                                        "3",
                                        "\"1\"",
                                        "\"2\"",
                                        "\"3\"",
                                        "\"4\"",
                                        "\"3\"",
                                        "\"a@b.com\"",
                                        "0",
                                        "0",
                                        "0",
                                        "0",
                                        "0",
                                        "0",
                                        "0",
                                        "\"\"",
                                        "\"\"",
                                        "\"\"",
                                        "\"\"",
                                        "",
                                        "",
                                        "4",
                                        "\"5\"",
                                        "\"6\"",
                                        "\"7\"",
                                        "\"8\"",
                                        "\"2\"",
                                        "\"R&amp;D.htm\"",
                                        "0",
                                        "0",
                                        "0",
                                        "0",
                                        "0",
                                        "0",
                                        "0",
                                        "\"\"",
                                        "\"\"",
                                        "\"\"",
                                        "\"\"",
                                        "",
                                        "",
                                        "5",
                                        "\"9\"",
                                        "\"9\"",
                                        "\"9\"",
                                        "\"9\"",
                                        "\"4\"",
                                        "\"it\\x27s.htm\"",
                                        "0",
                                        "0",
                                        "0",
                                        "0",
                                        "0",
                                        "0",
                                        "0",
                                        "\"0\"",
                                        "\"0\"",
                                        "\"300\"",
                                        "\"300\"",
                                        "",
                                        ""});
    EXPECT_EQ(Read(work + "/display_hotspot_list.txt"), expected);
}

TEST_F(ListFiles, APageWithoutBlocksGivesEmptyLists) {
    WriteWorkingPage({});
    reader::List_Pictures_From_HTM();
    reader::List_Texts_From_HTM();
    reader::List_Hotspots_From_HTM();
    for (const char* name : {"display_picture_list.txt", "display_text_list.txt", "display_hotspot_list.txt"})
        EXPECT_EQ(Read(work + "/" + name), "") << name;
}

TEST(EscapedTexts, ReadBack) {
    EXPECT_EQ(reader::HtmlUnescape("R&amp;D &lt;b&gt; &quot;q&quot; it&#39;s &#9;&#x41; &bogus; & &#0;"),
              "R&D <b> \"q\" it's \tA &bogus; & &#0;");
    EXPECT_EQ(reader::ScriptUnescape("it\\x27s\\x20a\\x5cb \\xZZ"), "it's a\\b \\xZZ");
    // Into UTF-8: the page's own bytes are Windows-1252, a reference may name any character.
    EXPECT_EQ(
        reader::HtmlUnescapeToUtf8("Caf&#233; \xe9\x80 &#x1F389;&#128169; &#128; &amp;lt; &#55357; &#0;"),
        "Caf\xc3\xa9 \xc3\xa9\xe2\x82\xac \xf0\x9f\x8e\x89\xf0\x9f\x92\xa9 \xe2\x82\xac &lt; &#55357; &#0;");
}

class HeaderReader : public EditorFixture {};

TEST_F(HeaderReader, FieldsColourScrollAndTheDescriptionRoundTrip) {
    writeFile("_output.htm", Lines({"<html>", "<head>", "<title>R&amp;D &lt;Caf\xe9&gt;</title>",
                                    "<meta name='description' content='", "line one", "it&#39;s two", "",
                                    "four", "'>", "<meta name='keywords' content='", "a, b", "'>", "</head>",
                                    BodyLine("", "ff8000", "yes"), "</body>", "</html>"}));
    reader::Read_Page_Header();
    EXPECT_EQ(S().PageLoadPending, 1);
    EXPECT_EQ(form().TextPageTitle.Text(), "R&D <Caf\xe9>");
    EXPECT_EQ(form().TextKeywords.Text(), "a, b");
    EXPECT_EQ(form().CheckPageScrollbar.Value(), 1);
    EXPECT_EQ(S().PageBackgroundColour, 0x0080FF);
    EXPECT_EQ(readFile("header/description.txt"), Lines({"line one", "it's two", "", "four"}));
    EXPECT_EQ(readFile("header/title.txt"), Lines({"R&D <Caf\xc3\xa9>"}));
    // Written again and read again: the description keeps its four lines.
    output::Write_Output_Page();
    reader::Read_Page_Header();
    EXPECT_EQ(readFile("header/description.txt"), Lines({"line one", "it's two", "", "four"}));
}

TEST_F(HeaderReader, ColoursThatAreNotSixDigitsLeaveTheColour) {
    for (const char* colour : {"#FF8000", "F80", "GG0000"}) {
        S().PageBackgroundColour = 0x123456;
        writeFile("_output.htm", Lines({BodyLine("", colour, "maybe")}));
        form().CheckPageScrollbar.setValue(1);
        reader::Read_Page_Header();
        EXPECT_EQ(S().PageBackgroundColour, 0x123456) << colour;
        EXPECT_EQ(form().CheckPageScrollbar.Value(), 1) << colour;
    }
}

class LoadMessages : public EditorFixture {
protected:
    void Load(const std::string& file, const std::string& bytes) {
        writeFile(file, bytes);
        S().LoadPagePath = path(file);
        S().LoadPageFolder = workDir();
        S().PageLoadPending = 1;
        EXPECT_EQ(reader::Load_Webpage().end, reader::LoadEnd::Loaded);
    }
    // What the message of a load that did not take all of the user's file says last.
    std::string keptWhole(const std::string& file) const {
        return "\r\n\r\nAll of it is still in " + path(file) +
               ", which the load leaves as it is: save under another name to keep that file whole.";
    }
};

// An archive whose parts are missing or damaged, among them many, and a name that is no plain
// file name: one message names each once, and the picture that could be read is on the page at
// its own index, among the elements kept without a picture.
TEST_F(LoadMessages, PicturesThatCannotBeReadAreNamedOnceAndTheRestLoads) {
    const std::string gif = readFile("transparent.gif");
    std::vector<std::string> blocks = {PictureLine(1, "file://lost.gif"), PictureLine(2, "file://fine.gif"),
                                       PictureLine(3, "file://damaged.gif"),
                                       PictureLine(4, "file://..%2Fout.gif"),
                                       PictureLine(5, "file://empty.gif")};
    for (int i = 1; i <= 25; ++i)
        blocks.push_back(PictureLine(5 + i, "file://gone" + std::to_string(i) + ".gif"));
    blocks.push_back(PictureLine(31, "file://lost.gif"));
    Load("a.mht",
         Archive(Page(BodyLine("file://my%20wall.gif"), blocks), {{"fine.gif", output::Base64Lines(gif)},
                                                                  {"damaged.gif", "R0lGOD*hAQ\r\n"},
                                                                  {"..%2Fout.gif", output::Base64Lines(gif)},
                                                                  {"empty.gif", ""}}));
    std::string unreadable = "my wall.gif\r\nlost.gif\r\ndamaged.gif\r\nempty.gif";
    for (int i = 1; i <= 16; ++i) unreadable += "\r\ngone" + std::to_string(i) + ".gif";
    ASSERT_EQ(ui().msgBoxes.size(), 1u);
    EXPECT_EQ(ui().msgBoxes[0].prompt,
              "These picture names of the webpage are not plain file names and were skipped:\r\n"
              "..%2Fout.gif\r\n\r\n"
              "These pictures of the webpage could not be read and were left out:\r\n" +
                  unreadable + "\r\n... and 9 more." + keptWhole("a.mht"));
    EXPECT_EQ(S().PicCount, 31);
    ASSERT_NE(form().Pic.at(2), nullptr);
    EXPECT_FALSE(form().Pic.at(2)->picture().empty());
    EXPECT_EQ(readFile("pictures/2_a_fine.gif"), gif);
    for (const int kept : {1, 3, 4, 5, 31}) {
        ASSERT_NE(form().Pic.at(kept), nullptr) << kept;
        EXPECT_TRUE(form().Pic.at(kept)->picture().empty()) << kept;
    }
}

// A JPEG of `size` bytes: a small picture, comment segments making up the rest.
std::string PaddedJpeg(std::size_t size) {
    QImage image(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x * 4, y * 5, 128));
    QByteArray small;
    QBuffer buffer(&small);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    const std::string picture(small.constData(), static_cast<std::size_t>(small.size()));
    std::string out = picture.substr(0, 2);  // the start of image
    while (out.size() + picture.size() - 2 + 4 < size) {
        const std::size_t payload = std::min<std::size_t>(65533, size - out.size() - picture.size() + 2 - 4);
        out += "\xff\xfe";
        out += static_cast<char>((payload + 2) >> 8);
        out += static_cast<char>((payload + 2) & 0xff);
        out.append(payload, 'k');
    }
    return out + picture.substr(2);
}

// A picture whose base64 text is one line longer than the longest line the reader keeps: it
// loads whole, and the step's recovery archive keeps it whole; the same line damaged past that
// length leaves the picture out of its element, said in the load's one message.
TEST_F(LoadMessages, APictureOnOneLineLongerThanALineKeptLoadsWholeOrIsSaid) {
    const std::string jpeg = PaddedJpeg(12644201);
    std::string text = output::Base64Lines(jpeg);
    std::erase(text, '\r');
    std::erase(text, '\n');
    ASSERT_GT(text.size(), reader::MaxLineBytes);
    std::string damaged = text;
    damaged[reader::MaxLineBytes + 1000] = '*';
    for (const bool whole : {true, false}) {
        SCOPED_TRACE(whole ? "whole" : "damaged");
        SetUp();
        Load("big.mht", Archive(Page(BodyLine(""), {PictureLine(1, "file://big.jpg", 10, 10, 64, 48)}),
                                {{"big.jpg", (whole ? text : damaged) + "\r\n"}}));
        if (!whole) {
            ASSERT_EQ(ui().msgBoxes.size(), 1u);
            EXPECT_EQ(ui().msgBoxes[0].prompt,
                      "These pictures of the webpage could not be read and were left out:\r\nbig.jpg" +
                          keptWhole("big.mht"));
            ASSERT_EQ(S().PicCount, 1);
            EXPECT_TRUE(form().Pic(1).picture().empty());
            continue;
        }
        EXPECT_TRUE(ui().msgBoxes.empty()) << ui().msgBoxes[0].prompt;
        ASSERT_EQ(S().PicCount, 1);
        EXPECT_FALSE(form().Pic(1).picture().empty());
        EXPECT_TRUE(readFile("pictures/1_a_big.jpg") == jpeg) << readFile("pictures/1_a_big.jpg").size();
        output::Finish_MHT_Archive();
        EXPECT_NE(readFile("_output.mht").find(output::Base64Lines(jpeg)), std::string::npos);
    }
}

// An archive from another program whose picture and wallpaper names hold control characters:
// each is on the page, its copy named plainly, and a save names it as it stands.
TEST_F(LoadMessages, PictureNamesWithControlCharactersLoadUnderPlainNames) {
    const std::string gif = readFile("transparent.gif");
    Load("a.mht",
         Archive(
             Page(BodyLine("file://wall%0Apaper.gif"), {PictureLine(1, "file://tab%09here.gif")}),
             {{"tab%09here.gif", output::Base64Lines(gif)}, {"wall%0Apaper.gif", output::Base64Lines(gif)}}));
    EXPECT_TRUE(ui().msgBoxes.empty()) << ui().msgBoxes[0].prompt;
    EXPECT_EQ(S().PicCount, 1);
    ASSERT_NE(form().Pic.at(1), nullptr);
    EXPECT_FALSE(form().Pic.at(1)->picture().empty());
    EXPECT_EQ(readFile("pictures/1_a_tab_here.gif"), gif);
    EXPECT_EQ(S().WallpaperFileName, path("download/wall_paper.gif"));
    EXPECT_EQ(readFile("wallpaper/wall_paper.gif"), gif);
}

// A text's RTF runs to its comment's end marker, blank lines included: RTF as another program
// writes it (blank lines between its groups, a paragraph per group) and a blank line in the
// editor's own RTF. Every text shows its text, and the elements after them are all there.
TEST_F(LoadMessages, ATextsRtfRunsPastItsBlankLines) {
    const std::vector<std::string> fromAnotherProgram = {
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 \\fswiss Helvetica;}{\\f1 \\fmodern Courier;}}",
        "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}",
        "\\widowctrl\\hyphauto",
        "",
        "{\\pard \\ql \\f0 \\sa180 \\li0 \\fi0 Hello from \\b another\\b0  program.\\par}",
        "{\\pard \\ql \\f0 \\sa180 \\li0 \\fi0 Second  \\par}",
        "",
        "}"};
    std::vector<std::string> blocks = TextBlock(1, fromAnotherProgram);
    for (const auto& l : TextBlock(
             2, {"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}", "", "\\f0 Ours", "   ", "after blanks\\par", "}"}))
        blocks.push_back(l);
    for (const auto& l : HotspotBlock(1, "<a href='next.htm' target='_blank'>" + Img())) blocks.push_back(l);
    Load("texts.htm", Page(BodyLine(""), blocks));
    EXPECT_TRUE(ui().msgBoxes.empty());
    EXPECT_EQ(S().TextCount, 2);
    ASSERT_NE(form().RTBReal.at(1), nullptr);
    ASSERT_NE(form().RTBReal.at(2), nullptr);
    EXPECT_EQ(form().RTBReal.at(1)->Text(), "Hello from another program.\r\nSecond  ");
    EXPECT_EQ(form().RTBReal.at(2)->Text(), "Ours   after blanks");
    EXPECT_EQ(form().RTBReal.at(3), nullptr);
    EXPECT_EQ(S().HotspotCount, 1);
    EXPECT_EQ(readFile("hotspots/1.txt"), "\"different browser\",\"next.htm\"\r\n");
}

// Each text of a page goes to its editor whole though the scratch file temp.rtf cannot be
// written (here a folder stands in its place): no text shows another's, an older or a cut text.
TEST_F(LoadMessages, TextsComeBackWholeThoughTheirScratchFileCannotBeWritten) {
    std::filesystem::create_directory(path("temp.rtf"));
    std::vector<std::string> blocks =
        TextBlock(1, {"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}", "\\f0 First text\\par", "}"});
    for (const auto& l :
         TextBlock(2, {"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}", "\\f0 Second\\par", "}"}, 5, 100))
        blocks.push_back(l);
    Load("texts.htm", Page(BodyLine(""), blocks));
    EXPECT_TRUE(ui().msgBoxes.empty());
    ASSERT_EQ(S().TextCount, 2);
    EXPECT_EQ(form().RTBReal(1).Text(), "First text");
    EXPECT_EQ(form().RTBReal(2).Text(), "Second");
    const std::string step = "snapshots/" + std::to_string(S().UndoMax) + "/";
    EXPECT_NE(readFile(step + "RTFs/1.htm").find("First text"), std::string::npos);
    EXPECT_NE(readFile(step + "RTFs/2.htm").find("Second"), std::string::npos);
}

// The peak memory of this process so far (VmHWM), in bytes.
long long PeakMemory() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
    return 0;
}

// A page or an archive whose elements claim sizes and places far beyond the canvas: each element
// claiming more pixels than a picture may hold is cut to the canvas, one far off it is brought
// nearer, each said once, its face drawn no larger than the canvas, and the load takes little
// memory. A picture as wide but within the pixels a picture may hold keeps its size, its far end
// brought as near.
class HostileGeometry : public LoadMessages {
protected:
    void LoadAndExpectTheCanvasHoldsIt(const std::string& file, const std::string& pictureReference) {
        const std::string gif = readFile("transparent.gif");
        std::vector<std::string> blocks = {
            PictureLine(1, pictureReference, 5, 5, 100000, 1000),
            PictureLine(2, pictureReference, -2000000000, 10, 100000, 40),
            "<div id='text1a' style='position:absolute;z-index:2;visibility:visible; left:10px;top:20px;"
            "width:100000px;height:100000px;'>",
            "<font face=\"Arial\">Big</font>",
            "</div>",
            "",
            "<!--",
            "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Big\\par}",
            "// -->",
            "",
            "<div id='hotspot1' style='cursor:hand;position:absolute;z-index:3;left:1e300px;top:30px;"
            "width:50px;height:1e300px;'>",
            "<a href='next.htm' target='_blank'>" + Img(),
            "</div>",
            "</a>",
            "",
            ""};
        const std::string page = Page(BodyLine(""), blocks);
        const long long before = PeakMemory();
        if (file.ends_with(".mht")) {
            Load(file, Archive(page, {{"fine.gif", output::Base64Lines(gif)}}));
        } else {
            writeFile("fine.gif", gif);
            Load(file, page);
        }
        const long long grown = PeakMemory() - before;
        std::fprintf(stderr, "peak grew by %lld MiB\n", grown >> 20);
        EXPECT_LT(grown, 1ll << 30);

        ASSERT_EQ(ui().msgBoxes.size(), 1u);
        EXPECT_EQ(ui().msgBoxes[0].prompt,
                  "These elements of the webpage were larger than the canvas or far outside it, and were "
                  "brought within "
                  "its bounds:\r\n"
                  "picture 1\r\npicture 2\r\ntext 1\r\nhotspot 1" +
                      keptWhole(file));
        const float canvasW = form().PictureGrid.Width(), canvasH = form().PictureGrid.Height();
        // At most 16384 px off the canvas.
        const float farOff = 16384 * 15;
        struct Expected {
            const platform::Control* element;
            float left, top, width, height;
        } expected[] = {
            {form().Pic.at(1), 75, 75, canvasW, 15000},
            {form().Pic.at(2), -farOff - 1500000, 150, 1500000, 600},
            {form().RTB.at(1), 150, 300, canvasW, canvasH},
            {form().RTBReal.at(1), 150, 300, canvasW, canvasH},
            {form().Hotspot.at(1), farOff, 450, 750, canvasH},
        };
        for (const auto& e : expected) {
            ASSERT_NE(e.element, nullptr);
            EXPECT_EQ((std::vector<float>{e.element->Left(), e.element->Top(), e.element->Width(),
                                          e.element->Height()}),
                      (std::vector<float>{e.left, e.top, e.width, e.height}));
        }
        // The faces are drawn no larger than the canvas.
        EXPECT_LE(form().RTB(1).Picture().widthPx() * 15, canvasW + 30);
        EXPECT_LE(form().RTB(1).Picture().heightPx() * 15, canvasH);
        EXPECT_LE(form().Hotspot(1).Picture().heightPx() * 15, canvasH);
        EXPECT_FALSE(form().Pic(1).picture().empty());
        EXPECT_EQ(readFile("hotspots/1.txt"), "\"different browser\",\"next.htm\"\r\n");
    }
};

TEST_F(HostileGeometry, APage) { LoadAndExpectTheCanvasHoldsIt("big.htm", "fine.gif"); }
TEST_F(HostileGeometry, AnArchive) { LoadAndExpectTheCanvasHoldsIt("big.mht", "file://fine.gif"); }

// A page of hotspots whose links the link dialog refuses ("Bad weblink", "Link missing"): one
// message names the links, every hotspot is on the canvas where the page put it, those refused
// with the record their drawing wrote (the same browser, no link), in the working area and in
// the load's step, and the dialog is closed.
TEST_F(LoadMessages, RefusedLinksAreNamedInOneMessage) {
    std::vector<std::string> blocks;
    auto add = [&](const std::vector<std::string>& b) { blocks.insert(blocks.end(), b.begin(), b.end()); };
    for (int i = 1; i <= 300; ++i)
        add(HotspotBlock(i, "<a href='nodot" + std::to_string(i) + "' target='_blank'>" + Img(), 10, 10, 30,
                         30));
    add(HotspotBlock(301, "<a href='mailto:nobody' target='_blank'>" + Img()));
    add(HotspotBlock(302, "<a href='' target='_blank'>" + Img()));
    add(HotspotBlock(303, "<a href='www.example.com/ok.htm' target='_blank'>" + Img(), 40, 40, 60, 60));
    add(HotspotBlock(304, "<a href='mailto:me@example.com'>" + Img(), 100, 40, 60, 60));
    Load("links.htm", Page(BodyLine(""), blocks));
    std::string named;
    for (int i = 1; i <= 20; ++i) named += "\r\nnodot" + std::to_string(i);
    ASSERT_EQ(ui().msgBoxes.size(), 1u);
    EXPECT_EQ(ui().msgBoxes[0].prompt,
              "The editor does not take these links of the webpage; their hotspots were kept and their links "
              "left empty:" +
                  named + "\r\n... and 282 more." + keptWhole("links.htm"));
    EXPECT_EQ(S().HotspotCount, 304);
    const std::string noLink = "\"same browser\",\"\"\r\n";
    const std::string step = "snapshots/" + std::to_string(S().UndoMax) + "/";
    struct Kept {
        int index;
        std::string record;
        float left, top, width, height;
    } kept[] = {{1, noLink, 150, 150, 450, 450},
                {300, noLink, 150, 150, 450, 450},
                {301, noLink, 1200, 480, 2400, 1500},
                {302, noLink, 1200, 480, 2400, 1500},
                {303, "\"different browser\",\"www.example.com/ok.htm\"\r\n", 600, 600, 900, 900},
                {304, "\"email\",\"me@example.com\"\r\n", 1500, 600, 900, 900}};
    for (const Kept& k : kept) {
        SCOPED_TRACE(k.index);
        const std::string record = "hotspots/" + std::to_string(k.index) + ".txt";
        EXPECT_EQ(readFile(record), k.record);
        EXPECT_EQ(readFile(step + record), k.record);
        const SurfaceFace* h = form().Hotspot.at(k.index);
        ASSERT_NE(h, nullptr);
        EXPECT_TRUE(h->Visible());
        EXPECT_EQ((std::vector<float>{h->Left(), h->Top(), h->Width(), h->Height()}),
                  (std::vector<float>{k.left, k.top, k.width, k.height}));
    }
    EXPECT_FALSE(form().PictureHotspotCallSelectorHolder.Visible());
    EXPECT_TRUE(form().ControlPanel.Visible());
}

// Hotspot links at and past what the link dialog's box holds (32767 characters, blanks around a
// link left out as the dialog leaves them): one at it is taken whole, one past it, whether its
// first dot lies within the box or beyond it, is named in the load's one message with its length;
// no other box is shown, and the load ends with the dialog closed and the control panel shown.
TEST_F(LoadMessages, LinksAtAndPastWhatTheLinkBoxHoldsAreTakenWholeOrNamedOnce) {
    constexpr std::size_t Box = 32767;
    std::vector<std::string> blocks;
    auto add = [&](int n, const std::string& link) {
        const auto b = HotspotBlock(n, "<a href='" + link + "' target='_blank'>" + Img(), 10, 10, 30, 30);
        blocks.insert(blocks.end(), b.begin(), b.end());
    };
    const std::string atTheBox = "www.example.com/" + std::string(Box - 16, 'a');
    add(1, atTheBox);
    add(2, std::string(40000, ' ') + "x.com" + std::string(100, ' '));
    std::string named;
    for (int i = 3; i <= 32; ++i) {
        // Beyond the box, a dot early (the box would keep a cut link) or only at the end (it would
        // keep none).
        const std::string head =
            i % 2 ? "http://www.example.com/" + std::to_string(i) + "/" : "http://" + std::to_string(i) + "-";
        const std::string link =
            head + std::string(Box - head.size() + 1 - (i % 2 ? 0 : 4), 'b') + (i % 2 ? "" : ".com");
        ASSERT_EQ(link.size(), Box + 1);
        add(i, "  " + link + " ");
        if (i < 23)
            named += "\r\n" + link.substr(0, 60) + "... (" + std::to_string(link.size()) + " characters)";
    }
    Load("links.htm", Page(BodyLine(""), blocks));
    ASSERT_EQ(ui().msgBoxes.size(), 1u);
    EXPECT_EQ(ui().msgBoxes[0].prompt,
              "The editor does not take these links of the webpage; their hotspots were kept and their links "
              "left empty:" +
                  named + "\r\n... and 10 more." + keptWhole("links.htm"));
    EXPECT_EQ(S().HotspotCount, 32);
    EXPECT_EQ(readFile("hotspots/1.txt"), "\"different browser\",\"" + atTheBox + "\"\r\n");
    EXPECT_EQ(readFile("hotspots/2.txt"), "\"different browser\",\"x.com\"\r\n");
    for (int i : {3, 4, 32})
        EXPECT_EQ(readFile("hotspots/" + std::to_string(i) + ".txt"), "\"same browser\",\"\"\r\n");
    EXPECT_FALSE(form().PictureHotspotCallSelectorHolder.Visible());
    EXPECT_TRUE(form().ControlPanel.Visible());
}

// Refused links are named without the user name and password a web address may hold; an e-mail
// address is named as it stands.
TEST_F(LoadMessages, RefusedLinksAreNamedWithoutCredentials) {
    std::vector<std::string> blocks;
    for (const auto& b : HotspotBlock(1, "<a href='http://user:secret@nodot/page' target='_blank'>" + Img()))
        blocks.push_back(b);
    for (const auto& b : HotspotBlock(2, "<a href='mailto:someone@nodot'>" + Img())) blocks.push_back(b);
    Load("links.htm", Page(BodyLine(""), blocks));
    ASSERT_EQ(ui().msgBoxes.size(), 1u);
    EXPECT_EQ(ui().msgBoxes[0].prompt,
              "The editor does not take these links of the webpage; their hotspots were kept and their links "
              "left empty:\r\nhttp://nodot/page\r\nsomeone@nodot" +
                  keptWhole("links.htm"));
}

// A page of more hotspots than the editor can take (here with 9997 of its hotspots in use): it
// takes as many as it can, and the rest are said once, not dropped without a word nor drawn over
// the last one.
TEST_F(LoadMessages, MoreElementsThanTheEditorTakesAreSaidOnce) {
    constexpr int InUse = reader::MaxElementsOfAKind - 2;
    for (int i = 1; i <= InUse; ++i) {
        form().Hotspot.Load(i);
        form().Hotspot(i).setVisible(true);
    }
    std::vector<std::string> blocks;
    for (int i = 1; i <= 5; ++i)
        for (const auto& l : HotspotBlock(
                 i, "<a href='www.example.com/" + std::to_string(i) + ".htm' target='_blank'>" + Img(),
                 10 * i))
            blocks.push_back(l);
    Load("many.htm", Page(BodyLine(""), blocks));
    ASSERT_EQ(ui().msgBoxes.size(), 1u);
    EXPECT_EQ(ui().msgBoxes[0].prompt,
              "The editor takes at most 9999 elements of a kind; these of the webpage were left out:\r\n"
              "3 hotspots" +
                  keptWhole("many.htm"));
    EXPECT_EQ(readFile("hotspots/9998.txt"), "\"different browser\",\"www.example.com/1.htm\"\r\n");
    EXPECT_EQ(readFile("hotspots/9999.txt"), "\"different browser\",\"www.example.com/2.htm\"\r\n");
    EXPECT_EQ(form().Hotspot(9999).Left(), 20 * 15);
}

// A load of many elements: the caption counts them as they come with the pointer busy, the
// canvas is not drawn meanwhile; at the end the canvas draws again, the caption and pointer are
// the editor's own, and the picture chooser (kept from one picture to the next) is gone.
TEST_F(LoadMessages, ALongLoadCountsItsElementsAndGivesTheEditorBack) {
    struct Seen {
        int done, total;
        std::string caption;
        int pointer;
        bool canvasDrawn;
    };
    std::vector<Seen> seen;
    reader::RebuildProgressShown() = [&](int done, int total) {
        const QWidget* canvas = form().clientWidget();
        seen.push_back({done, total, form().Caption(), platform::Screen::MousePointer(),
                        canvas && canvas->updatesEnabled()});
    };
    std::vector<std::string> blocks;
    for (int i = 1; i <= 3; ++i) blocks.push_back(PictureLine(i, "file://fine.gif", 10 * i, 10, 40, 40));
    for (int i = 1; i <= 2; ++i)
        for (const auto& b : HotspotBlock(i, "<a href='next.htm' target='_blank'>" + Img(), 20, 20, 60, 60))
            blocks.push_back(b);
    Load("a.mht", Archive(Page(BodyLine(""), blocks),
                          {{"fine.gif", output::Base64Lines(readFile("transparent.gif"))}}));
    reader::RebuildProgressShown() = nullptr;

    ASSERT_EQ(seen.size(), 6u);
    for (int i = 0; i <= 5; ++i) {
        EXPECT_EQ(seen[size_t(i)].done, i);
        EXPECT_EQ(seen[size_t(i)].total, 5);
        EXPECT_EQ(seen[size_t(i)].caption,
                  path("a.mht") + " - loading element " + std::to_string(i) + " of 5");
        EXPECT_EQ(seen[size_t(i)].pointer, platform::vbHourglass);
        EXPECT_FALSE(seen[size_t(i)].canvasDrawn);
    }
    EXPECT_EQ(S().PicCount, 3);
    EXPECT_EQ(S().HotspotCount, 2);
    EXPECT_TRUE(ui().msgBoxes.empty());
    EXPECT_EQ(form().Caption().find("loading element"), std::string::npos);
    EXPECT_NE(platform::Screen::MousePointer(), platform::vbHourglass);
    ASSERT_NE(form().clientWidget(), nullptr);
    EXPECT_TRUE(form().clientWidget()->updatesEnabled());
    EXPECT_FALSE(Forms().Form3.Loaded());
}

// The pointer resting over the canvas where a page's hotspots land, one over the other: none is
// entered as it is shown during the load (each entry costs the window system a question for the
// pointer's place and a search of the canvas); when the load ends, the topmost is under the
// pointer, entered once, and every hotspot is shown.
TEST_F(LoadMessages, ALoadUnderThePointerEntersItsElementsOnlyOnceItEnds) {
    constexpr int Hotspots = 30;
    ShowForInput(form());
    QWidget* canvas = form().PictureGrid.widget();
    QCursor::setPos(canvas->mapToGlobal(QPoint(60, 60)));
    ASSERT_TRUE(QTest::qWaitFor([canvas] { return canvas->underMouse(); }, 2000));
    std::vector<std::string> blocks;
    for (int i = 1; i <= Hotspots; ++i)
        for (const auto& b : HotspotBlock(i, "<a href='next.htm'>" + Img(), 20, 20, 80, 80))
            blocks.push_back(b);

    const EnteredWidgets entered;
    Load("stacked.mht", Archive(Page(BodyLine(""), blocks), {}));

    std::vector<platform::Control*> hotspots{nullptr};
    for (int i = 1; i <= Hotspots; ++i) hotspots.push_back(form().Hotspot.at(i));
    EXPECT_EQ(entered.Among(hotspots), std::vector<int>{Hotspots});
    EXPECT_TRUE(form().Hotspot(Hotspots).widget()->underMouse());
    for (int i = 1; i <= Hotspots; ++i) {
        EXPECT_TRUE(form().Hotspot(i).Visible()) << i;
        EXPECT_TRUE(form().Hotspot(i).widget()->isVisible()) << i;
    }
    EXPECT_TRUE(ui().msgBoxes.empty());
}

// Drawing the faces of many texts is the longest part of their load: the caption counts the
// faces as their passes come, before the elements are made.
TEST_F(LoadMessages, ALoadOfManyTextsCountsTheirFacesAsTheyAreDrawn) {
    constexpr int Texts = 25;  // more than one pass of faces
    std::vector<std::string> blocks;
    for (int i = 1; i <= Texts; ++i)
        for (const auto& l : TextBlock(i,
                                       {"{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20 Text " +
                                        std::to_string(i) + "\\par}"},
                                       10 + i * 4, 10 + i * 4))
            blocks.push_back(l);
    std::vector<std::string> captions;
    reader::RebuildProgressShown() = [&](int, int) { captions.push_back(form().Caption()); };
    Load("many.htm", Page(BodyLine(""), blocks));
    reader::RebuildProgressShown() = nullptr;

    const std::string page = path("many.htm");
    std::vector<int> drawn;
    std::size_t firstElement = captions.size();
    for (std::size_t k = 0; k < captions.size(); ++k) {
        const std::string& c = captions[k];
        const std::string drawing = page + " - drawing text ";
        if (c.rfind(drawing, 0) == 0) {
            EXPECT_LT(k, firstElement) << "faces counted after the first text was made";
            EXPECT_EQ(c.substr(c.find(" of ")), " of " + std::to_string(Texts));
            drawn.push_back(std::stoi(c.substr(drawing.size())));
        } else if (c == page + " - loading element 1 of " + std::to_string(Texts) &&
                   firstElement == captions.size()) {
            firstElement = k;
        }
    }
    ASSERT_FALSE(drawn.empty()) << "the faces were drawn without a count";
    EXPECT_TRUE(std::is_sorted(drawn.begin(), drawn.end()));
    EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(), [](int n) { return n > 0 && n < Texts; }))
        << "no count between none and all";
    EXPECT_EQ(drawn.back(), Texts);
    EXPECT_EQ(S().TextCount, Texts);
    for (int i = 1; i <= Texts; ++i) EXPECT_TRUE(exists("RTFs/" + std::to_string(i) + ".bmp")) << i;
    EXPECT_TRUE(ui().msgBoxes.empty());
}

}  // namespace
}  // namespace kelvo::test
