// A saved page as a browser shows it: every block where the page writer put it, and every
// picture, the wallpaper and the hotspot image loaded from the picture folder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>

#include "content/rtf_to_html.h"
#include "output/mht_export.h"
#include "output/page_writer.h"
#include "shared/vbstring.h"
#include "output/saved_page.h"
#include "output_fixture.h"
#include "support/chromium.h"

namespace kelvo::output::testing {
namespace {

using test::ChromiumScreenshots;
using test::HaveChromium;
using test::RunChromium;
using test::Shot;

// A 24-bit BMP of one colour (0xRRGGBB; green unless told).
std::string Bmp(int w, int h, unsigned rgb = 0x00C000) {
    // Each row is padded to a multiple of four bytes: 8 pixels take 24 bytes as they are, while 14
    // pixels need 42 and are padded to 44.
    const int row = (w * 3 + 3) / 4 * 4;
    // The 54 bytes are a 14-byte file header followed by a 40-byte information header, with the
    // pixel rows after them.
    const int size = 54 + row * h;
    std::string b(size, '\0');
    // Writes v little-endian, low byte first, at byte offset at.
    auto put32 = [&b](int at, int v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    b[0] = 'B';
    b[1] = 'M';
    // Header fields in order: the whole file size, the offset of the pixels (54), the information
    // header size (40), then width and height.
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, w);
    put32(22, h);
    // One plane and 24 bits per pixel. The positive height means rows are stored bottom-up, which
    // a picture of one colour does not show.
    b[26] = 1;
    b[28] = 24;
    // The size of the pixel data, padding included.
    put32(34, row * h);
    // Each pixel's bytes go blue first, since c = 0 takes the low byte of 0xRRGGBB.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                b[54 + y * row + x * 3 + c] = static_cast<char>((rgb >> (8 * c)) & 0xFF);
    return b;
}

// An opaque one-pixel GIF of one colour: the hotspot picture made visible.
std::string Gif(unsigned rgb) {
    // The explicit length 13 keeps the zero bytes that a plain C string would end at. The colour's
    // bytes follow, red first, then the fixed trailing 19 bytes.
    std::string g("GIF89a\x01\x00\x01\x00\x80\x00\x00", 13);
    g += static_cast<char>(rgb >> 16);
    g += static_cast<char>((rgb >> 8) & 0xFF);
    g += static_cast<char>(rgb & 0xFF);
    g += std::string("\xff\xff\xff\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3b", 19);
    return g;
}

// What a browser window of 400 by 300 pixels shows of a file.
Shot Screenshot(const fs::path& profile, const fs::path& file) {
    // The shots go into a "shots" folder beside the profile, one file per call.
    const std::vector<Shot> shots = ChromiumScreenshots(profile.parent_path() / "shots", {file}, 400, 300);
    // When no shot was taken, an empty Shot comes back, so the size assertions fail instead of
    // reading past the end.
    return shots.empty() ? Shot{} : shots.front();
}

// Each of the blue, green and red bytes may differ by at most 6. For example, 0x102030 and
// 0x16241E pass (6, 4 and 2), while 0x102030 and 0x172030 fail.
bool Near(unsigned a, unsigned b) {
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 6)
            return false;
    return true;
}

// The length 43 is given because the bytes hold zeros; a one-pixel picture, written to the working
// area as transparent.gif.
const std::string TransparentGif(
    "GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff\x21\xf9\x04\x01\x00\x00\x00\x00"
    "\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3b",
    43);

// Records what the browser made of the page, one line per block: id, left, top, width,
// height and the natural width of its picture (0 when it did not load, - when none).
const char* Probe = R"JS(<pre id='probe'></pre>
<script>
function size(url) {
  return new Promise(done => {
    if (!url) { done('-'); return; }
    const img = new Image();
    img.onload = () => done(img.naturalWidth);
    img.onerror = () => done(0);
    img.src = url;
  });
}
function bg(el) {
  const m = getComputedStyle(el).backgroundImage.match(/url\("?(.*?)"?\)$/);
  return m ? m[1] : '';
}
window.addEventListener('load', async () => {
  const out = ['body 0 0 0 0 ' + await size(bg(document.body))];
  for (const el of document.querySelectorAll('div[id]')) {
    const r = el.getBoundingClientRect();
    const img = el.id.startsWith('hotspot') ? el.querySelector('img') : null;
    const pic = el.id.startsWith('picture') ? await size(bg(el))
              : img ? await size(img.src) : '-';
    out.push([el.id, r.left, r.top, r.width, r.height, pic].join(' '));
  }
  // Text of the page outside the probe: the text block's words and nothing of its RTF.
  const words = document.body.innerText.split('\n').filter(t => t.trim()).join('|');
  out.push('visible ' + words);
  document.getElementById('probe').textContent = out.join('\n');
});
</script>
)JS";

// Uses the working area's fixture as it is, with the saved-page settings set in each test.
class BrowserRender : public WorkingArea {};

TEST_F(BrowserRender, SavedPageShowsBlocksInPlaceWithTheirPictures) {
    if (!HaveChromium()) GTEST_SKIP() << "chromium is not installed";

    // Undo index 1 makes the writer read snapshot folder snapshots/1/.
    S().UndoIndex = 1;
    Put("transparent.gif", TransparentGif);
    const std::string k = "snapshots/1/";
    Put(k + "wallpaper/my wall.bmp", Bmp(8, 8));
    // Each record is id, left, top, width and height, divided by 15 for pixels: 1200,480,2400,1500
    // becomes 80,32,160,100, as expected below.
    Put(k + "pictures.txt",
        "1,1200,480,2400,1500\r\n2,0,3000,240,120\r\n4,300,3000,150,150\r\n"
        "5,450,3000,150,150\r\n");
    // Names with a UTF-8 é, a space, a quote, '#', '?' and parentheses. Each picture loads only if
    // its reference encodes the name, seen as the natural width 12, 32, 16 or 14 below.
    Put(k + "pictures/4_a_caf\xc3\xa9.bmp", Bmp(12, 12));
    Put(k + "pictures/1_a_sun set.bmp", Bmp(32, 20));
    Put(k + "pictures/2_n_it's (1).bmp", Bmp(16, 8));
    Put(k + "pictures/5_a_no#1?\".bmp", Bmp(14, 14));
    // 4500,150,1500,750 becomes the text block at 300,10, 100 by 50 pixels.
    Put(k + "texts.txt", "1,4500,150,1500,750\r\n");
    Put(k + "RTFs/1.htm", "<HTML>\r\n\r\n\r\n\r\n\r\n\r\n<BODY>\r\n<P>Hello</P>\r\n</BODY>\r\n");
    // The RTF holds "-->". The probe's visible text must still be only "Hello", so this RTF must
    // not end the page's comment early.
    Put(k + "RTFs/1.rtf", "{\\rtf1 Hello -->}\r\n");
    // 6000,1500,900,450 becomes the hotspot at 400,100, 60 by 30. Its one-pixel transparent.gif
    // gives the natural width 1.
    Put(k + "hotspots.txt", "3,6000,1500,900,450\r\n");
    Put(k + "hotspots/3.txt", "\"popup\",\"page2.htm\",1,0,0,0,0,0,0,\"0\",\"0\",\"300\",\"300\"\r\n");

    const fs::path site = Root() / "my site";
    fs::create_directories(site / "pictures");
    S().PageFolder = site.string();
    S().SavePageName = "index.htm";
    S().SavePagePath = (site / "index.htm").string();
    S().PicturesFolderName = "pictures";
    // Writes the saved page to SavePagePath, with its pictures under PicturesFolderName in the
    // folder "my site", whose name holds a space.
    ASSERT_TRUE(Write_Upload_Page());

    std::string page = ReadBytes(site / "index.htm");
    const auto end = page.rfind("</body>");
    ASSERT_NE(end, std::string::npos);
    // The probe goes in before the last </body>, so it runs after every block is in the document.
    page.insert(end, Probe);
    WriteBytes(site / "probe.htm", page);

    const std::string dom =
        RunChromium(Root() / "profile", "--dump-dom '" + test::FileUrl((site / "probe.htm").string()) + "'");
    const auto from = dom.find("<pre id=\"probe\">");
    ASSERT_NE(from, std::string::npos) << dom;
    const auto to = dom.find("</pre>", from);
    // The offset 16 is the length of <pre id="probe">, so only the probe's lines are read.
    std::istringstream lines(dom.substr(from + 16, to - from - 16));
    std::map<std::string, std::string> seen;
    // Lines are keyed by their first word, the block id; a later line with the same id replaces
    // the earlier one.
    for (std::string line; std::getline(lines, line);) seen[line.substr(0, line.find(' '))] = line;

    // The body line carries zeros for its place and the wallpaper's natural width 8. Picture 4 is
    // placed 10 wide although its file is 12, and text has no picture (-).
    const std::map<std::string, std::string> expected = {
        {"body", "body 0 0 0 0 8"},
        {"picture1a", "picture1a 80 32 160 100 32"},
        {"picture2a", "picture2a 0 200 16 8 16"},
        {"picture4a", "picture4a 20 200 10 10 12"},
        {"picture5a", "picture5a 30 200 10 10 14"},
        {"text1a", "text1a 300 10 100 50 -"},
        {"hotspot3", "hotspot3 400 100 60 30 1"},
        {"visible", "visible Hello"},
    };
    // Comparing whole maps also fails on any extra block or any missing one.
    EXPECT_EQ(seen, expected);
}

// A page whose pictures carry every kind of name a Linux folder may hold, with its wallpaper and
// two hotspots, each picture a colour of its own.
class EveryView : public WorkingArea {
protected:
    void SetUp() override {
        WorkingArea::SetUp();
        // Undo index 2 selects snapshots/2/. The hotspot picture here is opaque, in the colour
        // Hotspot, so that a screenshot can find it.
        S().UndoIndex = 2;
        Put("transparent.gif", Gif(Hotspot));
        Put("snapshots/2/wallpaper/my wall & co's.bmp", Bmp(8, 8, Wall));
        std::string list;
        for (std::size_t i = 0; i < std::size(Names); ++i) {
            // Picture i is placed at left 10 + 38i and top 10 pixels, 30 by 30. For example, i = 1
            // spans x 48 to 78, with its centre at x 63, y 25, which is where it is sampled below.
            list += std::to_string(i + 1) + "," + std::to_string((10 + 38 * i) * 15) + ",150,450,450\r\n";
            Put("snapshots/2/pictures/" + std::string(Names[i]), Bmp(30, 30, Colour(i)));
        }
        Put("snapshots/2/pictures.txt", list);
        // Both hotspots are 30 by 30 at top 60, at left 10 and left 50; their centres are (25,75)
        // and (65,75).
        Put("snapshots/2/hotspots.txt", "1,150,900,450,450\r\n2,750,900,450,450\r\n");
        Put("snapshots/2/hotspots/1.txt", "\"same browser\",\"a.htm\"\r\n");
        Put("snapshots/2/hotspots/2.txt",
            "\"popup\",\"it's.htm\",0,0,0,0,0,0,0,\"0\",\"0\",\"300\",\"300\"\r\n");
        site_ = Root() / "my site";
        fs::create_directories(site_);
        S().PageFolder = site_.string();
    }

    // Every picture, both hotspot pictures and the wallpaper where the page puts them.
    void ExpectEveryPicture(const fs::path& file) {
        const Shot shot = Screenshot(Root() / "profile", file);
        // A shot of any other size means the browser did not render the file.
        ASSERT_EQ(shot.width, 400) << file;
        ASSERT_EQ(shot.height, 300) << file;
        for (std::size_t i = 0; i < std::size(Names); ++i)
            EXPECT_TRUE(Near(shot.At(static_cast<int>(25 + 38 * i), 25), Colour(i)))
                << file << ": " << Names[i] << std::hex << " shows "
                << shot.At(static_cast<int>(25 + 38 * i), 25);
        EXPECT_TRUE(Near(shot.At(25, 75), Hotspot)) << file << std::hex << " " << shot.At(25, 75);
        EXPECT_TRUE(Near(shot.At(65, 75), Hotspot)) << file << std::hex << " " << shot.At(65, 75);
        // The point (300,200) lies outside every block, so only the wallpaper shows there.
        EXPECT_TRUE(Near(shot.At(300, 200), Wall)) << file << std::hex << " " << shot.At(300, 200);
    }

    // For i from 0 to 9, red runs 40 to 220, green 200 to 65 and blue 100 to 190, all within a
    // byte. Neighbours differ by more than Near's 6, so one picture cannot pass for another.
    static unsigned Colour(std::size_t i) {
        return static_cast<unsigned>(((40 + 20 * i) << 16) | ((200 - 15 * i) << 8) | (100 + 10 * i));
    }
    static constexpr unsigned Wall = 0x102030, Hotspot = 0xF0E010;
    // The names hold backslashes, "..", '*', quotes, entity-like text, a tab, byte 1, CR LF,
    // UTF-8, '#', '?' and "%20". The number before "_a_" matches each picture's id in
    // pictures.txt.
    static constexpr const char* Names[] = {"1_a_plain.bmp",          "2_a_back\\slash.bmp",
                                            "3_n_d\\..\\..\\x.bmp",   "4_a_*.bmp",
                                            "5_a_it's \"q\" (1).bmp", "6_a_a&copy.bmp",
                                            "7_a_R&amp;D.bmp",        "8_a_tab\there\x01.bmp",
                                            "9_a_line\r\nbreak.bmp",  "10_a_caf\xc3\xa9 #1?%20.bmp"};
    fs::path site_;
};

TEST_F(EveryView, WorkingPageSavedPagesAndArchiveShowEveryPicture) {
    if (!HaveChromium()) GTEST_SKIP() << "chromium is not installed";

    // The working page is written to _output.htm in the app folder.
    ASSERT_TRUE(Write_Output_Page());
    ExpectEveryPicture(App("_output.htm"));

    S().SavePageName = "index.htm";
    S().SavePagePath = (site_ / "index.htm").string();
    // A relative picture folder whose name holds a quote, an ampersand and spaces.
    S().PicturesFolderName = "Bob's pictures & co";
    ASSERT_TRUE(Write_Upload_Page());
    ExpectEveryPicture(site_ / "index.htm");

    S().SavePageName = "upload.htm";
    S().SavePagePath = (site_ / "upload.htm").string();
    // With UseUploadFolder set, the picture folder is given as a file URL.
    S().PicturesFolderName = test::FileUrl((site_ / "for upload").string());
    S().UseUploadFolder = 1;
    ASSERT_TRUE(Write_Upload_Page());
    ExpectEveryPicture(site_ / "upload.htm");

    // The archive has to show the same pictures as the pages.
    ASSERT_TRUE(Write_MHT_Archive((site_ / "page.mht").string()));
    ExpectEveryPicture(site_ / "page.mht");
}

// Reports whether any of the page's fields ran a script: at load, on focus, on every click.
const char* ScriptProbe = R"JS(<pre id='probe'></pre>
<script>
const opened = [];
let followed = 0;
window.open = (url) => { opened.push(JSON.stringify(url)); };
window.addEventListener('load', () => {
  for (const a of document.querySelectorAll('div[id^=hotspot] > a')) {
    a.focus();
    a.dispatchEvent(new MouseEvent('mouseover', {bubbles: true}));
    // A popup's click must call the popup and cancel the link to '#'.
    if (a.getAttribute('href') === '#' &&
        a.dispatchEvent(new MouseEvent('click', {bubbles: true, cancelable: true}))) ++followed;
  }
  setTimeout(() => {
    document.getElementById('probe').textContent = ['ran ' + (document.documentElement.dataset.x || '-'),
      'followed ' + followed, 'opened ' + opened.join(' '),
      'title ' + document.title, 'fonts ' + document.querySelectorAll('img').length].join('\n');
  }, 500);
});
</script>
)JS";

TEST_F(WorkingArea, FieldsThatAreNotHtmlRunNoScript) {
    if (!HaveChromium()) GTEST_SKIP() << "chromium is not installed";
    // The payload leaves a mark on the root element that the probe reports as "ran"; "ran -" means
    // it never ran.
    const std::string payload = "document.documentElement.dataset.x='ran'";
    S().UndoIndex = 1;
    Put("transparent.gif", Gif(0x000000));
    // A title that tries to close the title element and open a script.
    Put("header/title.txt", "</title><script>" + payload + "</script>\r\n");
    // The font name tries to close its attribute and add an img that runs the payload. "fonts 5"
    // below counts only the five hotspot pictures, so no such img may appear.
    const std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial\"><img src=x onerror=\"" + payload +
                            "\">;}}\r\n\\pard\\f0\\fs20 Hello\\par\r\n}\r\n";
    Put("snapshots/1/texts.txt", "1,0,1500,1500,750\r\n");
    Put("snapshots/1/RTFs/1.rtf", rtf);
    Put("snapshots/1/RTFs/1.htm", "<HTML>\r\n\r\n\r\n\r\n\r\n\r\n<BODY>\r\n" +
                                      content::RTF_To_HTML(rtf, content::kTextElementOptions) +
                                      "\r\n</BODY>\r\n");
    // Link and place fields that try to run the payload: as a place value, through a newline or
    // form feed followed by attributes, by ending a quoted href, and by closing the popup's string
    // argument.
    const std::string records[] = {
        "\"popup\",\"it's.htm\",0,0,0,0,0,0,0,\"(" + payload + ")\",\"0\",\"300\",\"300\"",
        "\"popup\",\"x\nautofocus onfocus=" + payload + " \",0,0,0,0,0,0,0,\"0\",\"0\",\"300\",\"300\"",
        "\"popup\",\"y\fautofocus onfocus=" + payload +
            "\",0,0,0,0,0,0,0,\"0\",\"0\",\"1\fonfocus=" + payload + "\",\"300\"",
        "\"same browser\",\"a.htm' onmouseover='" + payload + "\"",
        "\"popup\",\"z.htm');" + payload + ";('\",0,0,0,0,0,0,0,\"0\",\"0\",\"300\",\"300\"",
    };
    std::string list;
    for (int i = 0; i < 5; ++i) {
        // Hotspot i sits at left 40i pixels, 30 by 30, so no two overlap.
        list += std::to_string(i + 1) + "," + std::to_string(i * 600) + ",0,450,450\r\n";
        Put("snapshots/1/hotspots/" + std::to_string(i + 1) + ".txt", records[i] + "\r\n");
    }
    Put("snapshots/1/hotspots.txt", list);
    ASSERT_TRUE(Write_Output_Page());

    std::string page = Get("_output.htm");
    page.insert(page.rfind("</body>"), ScriptProbe);
    WriteBytes(Root() / "probe.htm", page);
    const std::string dom = RunChromium(
        Root() / "profile", "--dump-dom '" + test::FileUrl((Root() / "probe.htm").string()) + "'");
    const auto from = dom.find("<pre id=\"probe\">");
    ASSERT_NE(from, std::string::npos) << dom;
    const std::string probe = dom.substr(from + 16, dom.find("</pre>", from) - from - 16);
    // Only the four popups open, each with its link text unchanged. followed 0 means every popup
    // click cancelled its '#' link. The title is the typed text, which the dumped pre shows with <
    // and > escaped.
    EXPECT_EQ(probe,
              "ran -\nfollowed 0\n"
              "opened \"it's.htm\" \"x\\nautofocus onfocus=" +
                  payload + " \" \"y\\fautofocus onfocus=" + payload + "\" \"z.htm');" + payload +
                  ";('\"\n"
                  "title &lt;/title&gt;&lt;script&gt;" +
                  payload +
                  "&lt;/script&gt;\n"
                  "fonts 5");
}

// Header texts with characters of Windows-1252 and beyond it, as the browser reads them from
// the page and from the archive.
TEST_F(WorkingArea, HeaderTextsShowAsTypedInThePageAndTheArchive) {
    if (!HaveChromium()) GTEST_SKIP() << "chromium is not installed";
    // UTF-8 text with Latin letters, CJK characters and an emoji beyond the Basic Multilingual
    // Plane.
    const std::string title = "Caf\xc3\xa9 M\xc3\xbcller \xe6\xbc\xa2\xe5\xad\x97 \xf0\x9f\x8e\x89";
    Put("header/title.txt", title + "\r\n");
    Put("header/description.txt", "\xe2\x82\xac 5 & more\r\n\xf0\x9f\x8e\x89\r\n");
    Put("header/keywords.txt", "M\xc3\xbcller, \xe6\xbc\xa2\xe5\xad\x97\r\n");
    ASSERT_TRUE(Write_Output_Page());
    ASSERT_TRUE(Write_MHT_Archive(App("page.mht").string()));
    for (const char* file : {"_output.htm", "page.mht"}) {
        // Line breaks left out: how the lines of a meta text are joined is the browser's affair
        // (Chromium keeps them in a page and drops them in an archive).
        const std::string dom =
            Replace(RunChromium(Root() / "profile", "--dump-dom '" + test::FileUrl(App(file).string()) + "'"),
                    "\n", "");
        // The description and keywords meta elements must stand next to each other, with nothing
        // between them once line breaks are removed.
        for (const std::string& text : std::vector<std::string>{
                 "<title>" + title + "</title>",
                 "<meta name=\"description\" content=\"\xe2\x82\xac 5 &amp; more\xf0\x9f\x8e\x89\">"
                 "<meta name=\"keywords\" content=\"M\xc3\xbcller, \xe6\xbc\xa2\xe5\xad\x97\">"})
            EXPECT_NE(dom.find(text), std::string::npos) << file << ": " << text << "\n" << dom;
    }
}

// A text with characters beyond ASCII as the browser shows it from the saved page, which keeps
// its Windows-1252 bytes, and from the archive: the same words.
TEST_F(WorkingArea, TextBeyondAsciiShowsTheSameInTheSavedPageAndTheArchive) {
    if (!HaveChromium()) GTEST_SKIP() << "chromium is not installed";
    // The \' escapes give é, è and û, and 80, which Windows-1252 maps to the euro sign.
    const std::string rtf =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\r\n"
        "\\pard\\f0\\fs20 Caf\\'e9 cr\\'e8me br\\'fbl\\'e9e \\'80\\par\r\n}\r\n";
    S().UndoIndex = 1;
    // A text block at 0,0, 300 by 50 pixels.
    Put("snapshots/1/texts.txt", "1,0,0,4500,750\r\n");
    Put("snapshots/1/RTFs/1.rtf", rtf);
    Put("snapshots/1/RTFs/1.htm", "<HTML>\r\n\r\n\r\n\r\n\r\n\r\n<BODY>\r\n" +
                                      content::RTF_To_HTML(rtf, content::kTextElementOptions) +
                                      "\r\n</BODY>\r\n");
    const fs::path site = Root() / "site";
    fs::create_directories(site / "pictures");
    S().PageFolder = site.string();
    S().SavePageName = "index.htm";
    S().SavePagePath = (site / "index.htm").string();
    S().PicturesFolderName = "pictures";
    ASSERT_TRUE(Write_Upload_Page());
    ASSERT_TRUE(Write_MHT_Archive((site / "index.mht").string()));
    // The saved page holds é and è as the single bytes E9 and E8.
    EXPECT_NE(ReadBytes(site / "index.htm").find("Caf\xe9 cr\xe8me"), std::string::npos);

    // The literal is split so that the escape \xa9 does not take in the following 'e' as another
    // hex digit.
    const std::string shown = "Caf\xc3\xa9 cr\xc3\xa8me br\xc3\xbbl\xc3\xa9" "e \xe2\x82\xac";
    for (const char* file : {"index.htm", "index.mht"}) {
        const std::string dom =
            RunChromium(Root() / "profile", "--dump-dom '" + test::FileUrl((site / file).string()) + "'");
        const auto block = dom.find("<div id=\"text1a\"");
        ASSERT_NE(block, std::string::npos) << file << "\n" << dom;
        // Only the text block's own content, up to its first closing div, is searched.
        const std::string text = dom.substr(block, dom.find("</div>", block) - block);
        EXPECT_NE(text.find(shown), std::string::npos) << file << ": " << text;
    }
}

}  // namespace
}  // namespace kelvo::output::testing
