// A picture element larger than its picture shows the picture repeated from its top-left corner,
// as the saved page draws it (a block with a background picture), on every road that draws the
// element: the drop of a right-button resize, undo and redo through it, and the page loaded back.
// Each is held against the system's browser showing the saved page.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <string>
#include <vector>

#include "canvas/procedures.h"
#include "chooser_fixture.h"
#include "forms/forms.h"
#include "shared/state.h"
#include "snapshots/snapshots.h"
#include "support/chromium.h"

namespace kelvo {
namespace {

namespace fs = std::filesystem;

// Every pixel of its own colour, so that a tile one pixel out of place shows.
QImage Pattern(int w, int h, int seed) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb(x * 6 + seed, y * 8, (x + y) * 3 + seed));
    return img;
}

// The two roads a picture takes: a PNG through the program's own decoder, any other format
// through the platform's reader.
struct Kind {
    const char* file;
    float left;  // twips; both at the same Top
};
const Kind kKinds[] = {{"stone.png", 600}, {"brick.gif", 3600}};
constexpr float Top = 600;
constexpr int ViewW = 400, ViewH = 300;

struct Box {
    int x, y, w, h;  // pixels on the canvas and on the page
};

class TiledPicture : public test::SavedPageFixture {
protected:
    // The window shown at a size that holds both elements, the floating panel out of the way.
    void ShowCanvas() {
        Form1& f = form();
        f.setWidth(9000);
        f.setHeight(7500);
        canvas::Layout_Scroll_Bars();
        f.Show();
        f.ControlPanel.setVisible(false);
        pump();
    }

    void PickUp(int i) { form().Pic_MouseDown(i, 2, 0, 0, 0); }
    // An edge drag on the overlay: the hit test on the edge, the press, the move, the release.
    void DragEdge(float fromX, float fromY, float toX, float toY) {
        Form1& f = form();
        f.PictureFake_MouseMove(0, 0, fromX, fromY);
        f.PictureFake_MouseDown(2, 0, fromX, fromY);
        f.PictureFake_MouseMove(2, 0, toX, toY);
        f.PictureFake_MouseUp(2, 0, toX, toY);
    }
    // A press away from the outline: the arrow drops the element.
    void Drop() {
        Form1& f = form();
        f.PictureFake_MouseMove(0, 0, 8000, 6000);
        f.PictureFake_MouseDown(2, 0, 8000, 6000);
    }

    Box Place(int i) {
        const platform::PictureBox& p = form().Pic(i);
        return {int(p.Left()) / 15, int(p.Top()) / 15, int(p.Width()) / 15, int(p.Height()) / 15};
    }

    // What the window shows of the canvas in the box, as 0xRRGGBB pixels.
    std::vector<unsigned> CanvasCrop(const Box& b) {
        Form1& f = form();
        f.ControlPanel.setVisible(false);
        pump();
        const platform::Picture shot = f.CaptureWindow();
        const int left = int(f.PictureGrid.Left()) / 15, top = int(f.ChromeTop() + f.PictureGrid.Top()) / 15;
        std::vector<unsigned> px;
        for (int y = b.y; y < b.y + b.h; ++y)
            for (int x = b.x; x < b.x + b.w; ++x) {
                const auto bgr = std::uint64_t(shot.pixelBGR(left + x, top + y));
                px.push_back(unsigned((bgr & 0xFF) << 16 | (bgr & 0xFF00) | (bgr >> 16 & 0xFF)));
            }
        return px;
    }

    static std::vector<unsigned> PageCrop(const test::Shot& shot, const Box& b) {
        std::vector<unsigned> px;
        for (int y = b.y; y < b.y + b.h; ++y)
            for (int x = b.x; x < b.x + b.w; ++x) px.push_back(shot.At(x, y));
        return px;
    }

    // Where a pixel first differs, for the message.
    static std::string FirstDifference(const std::vector<unsigned>& got, const std::vector<unsigned>& want,
                                       const Box& b) {
        for (size_t k = 0; k < got.size() && k < want.size(); ++k)
            if (got[k] != want[k]) {
                char text[96];
                std::snprintf(text, sizeof text, "at %d,%d: canvas %06X, page %06X", int(k) % b.w,
                              int(k) / b.w, got[k], want[k]);
                return text;
            }
        return "sizes differ";
    }
};

TEST_F(TiledPicture, TheCanvasShowsAResizedPictureAsTheSavedPageOnEveryRoad) {
    if (!test::HaveChromium()) GTEST_SKIP() << "chromium is not installed";
    Form1& f = form();
    ASSERT_TRUE(f.SnapToGridResize.Checked());
    f.BMP.setChecked(true);
    ShowCanvas();
    int i = 0;
    for (const Kind& k : kKinds) {
        ++i;
        picture(k.file, 40, 30, Pattern(40, 30, i * 20));
        addPicture(i, 1500, 1500);
        f.Pic(i).Move(k.left, Top, 1500, 1500);
        openForPicture(i);
        choose(k.file);
        ASSERT_EQ(f.Pic(i).Width(), 600) << k.file;
        ASSERT_EQ(f.Pic(i).Height(), 450) << k.file;
    }
    const int32_t natural = S().UndoMax;

    // The bottom edge down, then the right edge out, as the user drags them.
    for (i = 1; i <= 2; ++i) {
        PickUp(i);
        const float left = f.FakeShape.Left(), top = f.FakeShape.Top();
        DragEdge(left + 300, top + 450, left + 300, top + 800);
        // The resize snap puts each far edge 15 twips past its grid line: the bottom-edge drag
        // also widens the 600-twip picture by a pixel.
        EXPECT_EQ(f.FakeShape.Width(), 615);
        EXPECT_EQ(f.FakeShape.Height(), 855);
        DragEdge(left + 615, top + 400, left + 2000, top + 400);
        Drop();
        ASSERT_EQ(f.Pic(i).Width(), 2055) << i;
        ASSERT_EQ(f.Pic(i).Height(), 855) << i;
    }
    const int32_t resized = S().UndoMax;
    ASSERT_EQ(resized, natural + 2);
    savePage();
    const std::vector<test::Shot> shots =
        test::ChromiumScreenshots(workDir() + "_shots", {outDir + "/page.htm"}, ViewW, ViewH);
    fs::remove_all(workDir() + "_shots");
    ASSERT_EQ(shots.size(), 1u);
    const test::Shot& page = shots.front();
    ASSERT_EQ(page.width, ViewW);
    ASSERT_EQ(page.height, ViewH);

    std::vector<Box> boxes;
    for (i = 1; i <= 2; ++i) boxes.push_back(Place(i));
    // The form is made anew by the load, so each road looks it up again.
    const auto expectAsThePage = [&](const char* road) {
        Form1& editor = form();
        for (i = 1; i <= 2; ++i) {
            SCOPED_TRACE(std::string(road) + ", " + kKinds[i - 1].file);
            ASSERT_NE(editor.Pic.at(i), nullptr);
            const Box b = Place(i);
            EXPECT_EQ(std::vector<int>({b.x, b.y, b.w, b.h}),
                      std::vector<int>({boxes[i - 1].x, boxes[i - 1].y, boxes[i - 1].w, boxes[i - 1].h}))
                << "the element where the page has it";
            EXPECT_EQ(editor.Pic(i).picture().widthPx(), 40);
            const std::vector<unsigned> shown = CanvasCrop(boxes[i - 1]);
            const std::vector<unsigned> want = PageCrop(page, boxes[i - 1]);
            EXPECT_TRUE(shown == want) << FirstDifference(shown, want, boxes[i - 1]);
        }
    };
    expectAsThePage("dropped");

    f.Undo_Click();
    f.Undo_Click();
    ASSERT_EQ(S().UndoIndex, natural);
    EXPECT_EQ(f.Pic(1).Width(), 600);
    f.Redo_Click();
    f.Redo_Click();
    ASSERT_EQ(S().UndoIndex, resized);
    expectAsThePage("undone and redone");

    loadSaved("page.htm");
    ShowCanvas();
    expectAsThePage("loaded");
    for (const auto& m : ui().msgBoxes) ADD_FAILURE() << m.prompt;
}

}  // namespace
}  // namespace kelvo
