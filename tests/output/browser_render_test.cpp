// A saved page as a browser shows it: every block where the page writer put it, and every
// picture, the wallpaper and the hotspot image loaded from the picture folder.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <unistd.h>

#include "output/saved_page.h"
#include "output_fixture.h"

namespace kelvo::output::testing {
namespace {

constexpr const char* Chromium = "/usr/bin/chromium";

// A 24-bit BMP of one colour.
std::string Bmp(int w, int h) {
    const int row = (w * 3 + 3) / 4 * 4;
    const int size = 54 + row * h;
    std::string b(size, '\0');
    auto put32 = [&b](int at, int v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, w);
    put32(22, h);
    b[26] = 1;
    b[28] = 24;
    put32(34, row * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b[54 + y * row + x * 3 + 1] = static_cast<char>(0xC0);
    return b;
}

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

class BrowserRender : public WorkingArea {};

TEST_F(BrowserRender, SavedPageShowsBlocksInPlaceWithTheirPictures) {
    if (access(Chromium, X_OK) != 0) GTEST_SKIP() << "chromium is not installed";

    S().UndoIndex = 1;
    Put("transparent.gif", TransparentGif);
    const std::string k = "snapshots/1/";
    Put(k + "wallpaper/my wall.bmp", Bmp(8, 8));
    Put(k + "pictures.txt", "1,1200,480,2400,1500\r\n2,0,3000,240,120\r\n4,300,3000,150,150\r\n"
                            "5,450,3000,150,150\r\n");
    Put(k + "pictures/4_a_caf\xc3\xa9.bmp", Bmp(12, 12));
    Put(k + "pictures/1_a_sun set.bmp", Bmp(32, 20));
    Put(k + "pictures/2_n_it's (1).bmp", Bmp(16, 8));
    Put(k + "pictures/5_a_no#1?\".bmp", Bmp(14, 14));
    Put(k + "texts.txt", "1,4500,150,1500,750\r\n");
    Put(k + "RTFs/1.htm", "<HTML>\r\n\r\n\r\n\r\n\r\n\r\n<BODY>\r\n<P>Hello</P>\r\n</BODY>\r\n");
    Put(k + "RTFs/1.rtf", "{\\rtf1 Hello -->}\r\n");
    Put(k + "hotspots.txt", "3,6000,1500,900,450\r\n");
    Put(k + "hotspots/3.txt", "\"popup\",\"page2.htm\",1,0,0,0,0,0,0,\"0\",\"0\",\"300\",\"300\"\r\n");

    const fs::path site = Root() / "my site";
    fs::create_directories(site / "pictures");
    S().PageFolder = site.string();
    S().SavePageName = "index.htm";
    S().SavePagePath = (site / "index.htm").string();
    S().PicturesFolderName = "pictures";
    ASSERT_TRUE(Write_Upload_Page());

    std::string page = ReadBytes(site / "index.htm");
    const auto end = page.rfind("</body>");
    ASSERT_NE(end, std::string::npos);
    page.insert(end, Probe);
    WriteBytes(site / "probe.htm", page);

    const std::string cmd = std::string(Chromium) +
        " --headless --no-sandbox --disable-gpu --disable-background-networking"
        " --disable-component-update --disable-sync --no-first-run --user-data-dir='" +
        (Root() / "profile").string() + "' --virtual-time-budget=10000 --dump-dom 'file://" +
        (site / "probe.htm").string() + "' 2>/dev/null";
    std::string dom;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) dom.append(buf, n);
        pclose(p);
    }
    const auto from = dom.find("<pre id=\"probe\">");
    ASSERT_NE(from, std::string::npos) << dom;
    const auto to = dom.find("</pre>", from);
    std::istringstream lines(dom.substr(from + 16, to - from - 16));
    std::map<std::string, std::string> seen;
    for (std::string line; std::getline(lines, line);)
        seen[line.substr(0, line.find(' '))] = line;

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
    EXPECT_EQ(seen, expected);
}

}  // namespace
}  // namespace kelvo::output::testing
