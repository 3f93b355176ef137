// A committed text as the editor's own browser engine draws it, no stand-in: the face looks as
// the system's browser shows the text's page, and the text's script and addresses reach no
// further than the page (the page itself keeps them, as typed).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/pictures/picture.h"
#include "snapshots/snapshot_fixture.h"
#include "support/chromium.h"
#include "support/temp_dir.h"

namespace kelvo {
namespace {

namespace fs = std::filesystem;

// Each text box is 400 x 200 pixels: a size headless Chromium takes as its window.
constexpr float BoxW = 6000, BoxH = 3000;
constexpr int ViewW = 400, ViewH = 200;

std::string Rtf(const std::string& face, const std::string& text) {
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 " + face +
           ";}}\r\n\\viewkind4\\uc1\\pard\\f0\\fs24 " + text + "\\par\r\n}\r\n";
}

class FaceRender : public test::SnapshotFixture {
protected:
    // Commits text element i (one box-width apart from the others) holding `rtf`, as a
    // double-click on its editor does, and returns its face as drawn (RTFs/<i>.bmp).
    platform::Picture commit(int i, const std::string& rtf) {
        addText(i, 150 + (i - 1) % 2 * (BoxW + 300), 150 + (i - 1) / 2 * (BoxH + 300), BoxW, BoxH);
        form().RTB_DblClick(i);
        form().RTBReal(i).setTextRTF(rtf);
        form().RTBReal_DblClick(i);
        return platform::LoadPicture(path("RTFs/" + std::to_string(i) + ".bmp"))
            .value_or(platform::Picture());
    }
};

struct Rgb {
    int r, g, b;
};
Rgb Split(unsigned rgb) { return {int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF)}; }
Rgb FromBGR(std::int64_t bgr) { return {int(bgr & 0xFF), int(bgr >> 8 & 0xFF), int(bgr >> 16 & 0xFF)}; }

// Share of the viewport's pixels whose colours lie further apart than 10% of the largest
// distance between two colours (ImageMagick's "-fuzz 10%").
double DifferingShare(const platform::Picture& face, const test::Shot& shot) {
    int differ = 0;
    for (int y = 0; y < ViewH; ++y)
        for (int x = 0; x < ViewW; ++x) {
            const Rgb a = FromBGR(face.pixelBGR(x, y)), b = Split(shot.At(x, y));
            const double d = std::sqrt(
                double((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b)));
            if (d > 0.1 * std::sqrt(3.0) * 255) ++differ;
        }
    return double(differ) / (ViewW * ViewH);
}

TEST_F(FaceRender, LooksAsTheSystemsBrowserShowsTheTextsPage) {
    if (!test::HaveChromium()) GTEST_SKIP() << "chromium is not installed";
    const std::string text =
        "The quick brown fox jumps over the lazy dog.\\par\r\nHamburgefonstiv 0123456789 WWW mmm iii\\par\r\n"
        "\\b Sphinx of black quartz, judge my vow.\\b0\\par\r\n\\i Pack my box with five dozen jugs.\\i0";
    // Letters beyond ASCII, which the page holds as single bytes of the Western code page.
    const std::string accented =
        "\\fs48 Caf\\'e9 cr\\'e8me br\\'fbl\\'e9e, \\'e0 la fa\\'e7on na\\'efve\\par\r\n"
        "\\'c9t\\'e9 \\'d1and\\'fa \\'f6\\'e4\\'fc\\'df \\'a3\\'a7\\'b0 \\'e9\\'e9\\'e9\\'e9\\'e9\\'e9";
    const struct {
        const char* face;
        const std::string& text;
    } cases[] = {{"MS Sans Serif", text}, {"Arial", text},   {"Times New Roman", text},
                 {"Courier New", text},   {"Verdana", text}, {"Zorblax Grotesk", text},
                 {"Arial", accented}};

    std::vector<platform::Picture> faces;
    std::vector<fs::path> pages;
    for (const auto& c : cases) {
        const int i = int(faces.size()) + 1;
        faces.push_back(commit(i, Rtf(c.face, c.text)));
        pages.push_back(path("RTFs/" + std::to_string(i) + ".htm"));
    }
    test::TempDir scratch;
    const std::vector<test::Shot> shots = test::ChromiumScreenshots(scratch.path(), pages, ViewW, ViewH);
    ASSERT_EQ(shots.size(), faces.size());
    for (std::size_t k = 0; k < faces.size(); ++k) {
        SCOPED_TRACE(cases[k].face);
        ASSERT_EQ(faces[k].widthPx(), ViewW + 2);
        ASSERT_EQ(shots[k].width, ViewW);
        ASSERT_EQ(shots[k].height, ViewH);
        EXPECT_LE(DifferingShare(faces[k], shots[k]), 0.03);
    }
}

// Where a picture's colour shows in a face.
bool Shows(const platform::Picture& face, Rgb colour) {
    for (int y = 0; y < face.heightPx(); ++y)
        for (int x = 0; x < face.widthPx(); ++x) {
            const Rgb p = FromBGR(face.pixelBGR(x, y));
            if (std::abs(p.r - colour.r) < 40 && std::abs(p.g - colour.g) < 40 &&
                std::abs(p.b - colour.b) < 40)
                return true;
        }
    return false;
}

TEST_F(FaceRender, RunsNoScriptOfTheTextAndLoadsNothingFromOutsideTheWorkingArea) {
    const Rgb red{255, 0, 0}, blue{0, 0, 255};
    test::TempDir outside;
    ASSERT_TRUE(platform::SavePicture(platform::Picture::Filled(40, 40, 0x0000FF), outside / "red.bmp"));
    std::ofstream(outside / "red.htm") << "<body style='background:#ff0000'>outside</body>";
    ASSERT_TRUE(platform::SavePicture(platform::Picture::Filled(40, 40, 0xFF0000), path("blue.bmp")));
    fs::create_symlink(outside / "red.bmp", path("leads-out.bmp"));
    const std::string up = fs::relative(outside / "red.bmp", workDir()).string();
    const std::string out = "file://" + outside.path();

    // Each text shows a picture of the working area, then tries its trick.
    const struct {
        const char* name;
        std::string html;
    } cases[] = {
        {"script that alters the page and opens a dialog",
         "a<script>document.body.style.background='#ff0000';alert(location.href)</script>b"},
        {"handler that alters the page",
         "<img src=missing.bmp onerror=\"document.body.style.background='red'\">"},
        {"picture outside", "<img src=\"" + out + "/red.bmp\" width=40 height=40>"},
        {"page outside in a frame", "<iframe src=\"" + out + "/red.htm\" width=120 height=80></iframe>"},
        {"picture above the working area", "<img src=\"" + up + "\" width=40 height=40>"},
        {"link that leads out", "<img src=\"leads-out.bmp\" width=40 height=40>"},
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++i;
        const platform::Picture face =
            commit(i, Rtf("Arial", "<img src=blue.bmp width=40 height=40>" + c.html));
        ASSERT_FALSE(face.empty());
        EXPECT_NE(readFile("RTFs/" + std::to_string(i) + ".htm").find(c.html), std::string::npos);
        EXPECT_TRUE(Shows(face, blue));
        EXPECT_FALSE(Shows(face, red));
    }
}

}  // namespace
}  // namespace kelvo
