// Pictures of every kind imported through the chooser keep their size and their pixels through
// the roads that rebuild them: a saved page loaded again (five times over), the exported archive,
// the recovery archive after a crash, and undo/redo.
#include <gtest/gtest.h>

#include <QImage>

#include <map>
#include <string_view>

#include "chooser_fixture.h"
#include "forms/forms.h"
#include "canvas/procedures.h"
#include "output/mht_export.h"
#include "reader/reader.h"
#include "shared/file_ops.h"
#include "shared/state.h"
#include "snapshots/snapshots.h"

namespace kelvo {
namespace {

using test::PeakMemoryKib;

QImage Gradient(int w, int h, bool alpha) {
    QImage img(w, h, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = qRgba(x * 9 % 256, y * 13 % 256, 90, alpha ? (x * 255) / std::max(1, w - 1) : 255);
    }
    return img;
}

struct Kind {
    const char* name;
    int w, h;
    bool alpha;
};
// The two PNG sizes are those that lost pixels at every load.
const Kind kKinds[] = {
    {"alpha.png", 160, 100, true}, {"plain.png", 30, 12, false}, {"photo.jpg", 50, 40, false},
    {"anim.gif", 40, 30, false},   {"logo.bmp", 36, 20, false},
};

struct Element {
    float left, top, width, height;
    int pictureWidth, pictureHeight;
    std::vector<uint32_t> pixels;
    std::vector<uint32_t> shown;  // what the box shows
    bool operator==(const Element&) const = default;
};

struct PageState {
    std::vector<Element> elements;
    std::map<std::string, std::string> files;  // pictures/ as the working area holds it
    bool operator==(const PageState&) const = default;
};

class PictureReload : public test::SavedPageFixture {
protected:
    void SetUp() override {
        SavedPageFixture::SetUp();
        snapshots::SetRecoveryWriter({});  // the recovery archive is what one road reads
    }

    void BuildPage() {
        form().BMP.setChecked(true);  // every file stays in its own format
        form().JPG.setChecked(false);
        int i = 0;
        for (const Kind& k : kKinds) {
            ++i;
            picture(k.name, k.w, k.h, Gradient(k.w, k.h, k.alpha));
            addPicture(i, 1500, 1500);
            openForPicture(i);
            choose(k.name);
            form().Pic(i).Move(float(i * 3000), float(i * 600), form().Pic(i).Width(),
                               form().Pic(i).Height());
            ASSERT_EQ(form().Pic(i).Width(), float(k.w * 15)) << k.name;
            ASSERT_EQ(form().Pic(i).picture().widthPx(), k.w) << k.name;
            EXPECT_TRUE(form().Pic(i).Image().argb() == form().Pic(i).picture().argb())
                << k.name << ": the element shows the whole picture";
        }
        snapshots::Take_Snapshot();
    }

    PageState Observe() {
        PageState p;
        for (int i = 1; i <= int(std::size(kKinds)); ++i) {
            const platform::PictureBox* b = form().Pic.at(i);
            if (!b) {
                p.elements.push_back({});
                continue;
            }
            p.elements.push_back({b->Left(), b->Top(), b->Width(), b->Height(), b->picture().widthPx(),
                                  b->picture().heightPx(), b->picture().argb(), b->Image().argb()});
        }
        for (const std::string& name : entries("pictures")) p.files[name] = readFile("pictures/" + name);
        return p;
    }
};

void ExpectSame(const PageState& got, const PageState& want) {
    ASSERT_EQ(got.elements.size(), want.elements.size());
    for (size_t i = 0; i < want.elements.size(); ++i) {
        SCOPED_TRACE(kKinds[i].name);
        const Element &g = got.elements[i], &w = want.elements[i];
        EXPECT_EQ(g.left, w.left);
        EXPECT_EQ(g.top, w.top);
        EXPECT_EQ(g.width, w.width);
        EXPECT_EQ(g.height, w.height);
        EXPECT_EQ(g.pictureWidth, w.pictureWidth);
        EXPECT_EQ(g.pictureHeight, w.pictureHeight);
        EXPECT_TRUE(g.pixels == w.pixels) << "pixels differ";
        EXPECT_TRUE(g.shown == w.shown) << "the element shows other pixels";
    }
    EXPECT_EQ(got.files, want.files);
}

TEST_F(PictureReload, FiveSaveAndLoadCyclesChangeNothing) {
    BuildPage();
    const PageState drawn = Observe();
    for (int cycle = 1; cycle <= 5; ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        savePage();
        loadSaved("page.htm");
        for (const auto& m : ui().msgBoxes) ADD_FAILURE() << m.prompt;
        ExpectSame(Observe(), drawn);
    }
}

TEST_F(PictureReload, TheArchiveAndTheRecoveryArchiveGiveThePageBack) {
    BuildPage();
    const PageState drawn = Observe();
    ASSERT_TRUE(output::Write_MHT_Archive(outDir + "/page.mht"));
    loadSaved("page.mht");
    ExpectSame(Observe(), drawn);

    // A crash once the load's recovery archive has landed (it is written in the background):
    // the next start finds the archive of the last step.
    ASSERT_TRUE(output::Finish_MHT_Archive());
    ASSERT_TRUE(exists("_output.mht"));
    freshEditor({"_output.mht"});
    activate();
    ExpectSame(Observe(), drawn);
    for (const auto& m : ui().msgBoxes) ADD_FAILURE() << m.prompt;
}

TEST_F(PictureReload, UndoAndRedoKeepSizesAndPixels) {
    BuildPage();
    const PageState drawn = Observe();
    addPicture(6, 600, 600);  // one more step to go back over
    snapshots::Take_Snapshot();
    form().Undo_Click();
    PageState back = Observe();
    ExpectSame(back, drawn);
    form().Redo_Click();
    form().Undo_Click();
    ExpectSame(Observe(), drawn);
}

// The picture template has AutoSize on and the custom pointer; a loaded page still gives a picture
// the size it stored for it, also when that is not the picture's own size.
TEST_F(PictureReload, TheTemplateAndAStoredSizeUnlikeThePicture) {
    const platform::PictureBox& tmpl = form().Pic(0);
    EXPECT_TRUE(tmpl.AutoSize());
    EXPECT_EQ(tmpl.MousePointer(), platform::vbCustom);
    form().BMP.setChecked(true);
    picture("logo.bmp", 36, 20, Gradient(36, 20, false));
    picture("tile.png", 30, 12, Gradient(30, 12, false));
    for (int i : {1, 2}) {
        addPicture(i, 1500, 1500);
        openForPicture(i);
        choose(i == 1 ? "logo.bmp" : "tile.png");
        form().Pic(i).Move(float(i * 3000), 0, 1500, 1200);
    }
    snapshots::Take_Snapshot();
    savePage();
    loadSaved("page.htm");
    for (int i : {1, 2}) {
        SCOPED_TRACE(i);
        ASSERT_NE(form().Pic.at(i), nullptr);
        EXPECT_EQ(form().Pic(i).Width(), 1500);
        EXPECT_EQ(form().Pic(i).Height(), 1200);
        EXPECT_EQ(form().Pic(i).picture().widthPx(), i == 1 ? 36 : 30);
    }
}

// What the canvas shows of a large picture: its place, size and a digest of its pixels.
struct LargeElement {
    float left, top, width, height;
    int pictureWidth, pictureHeight;
    size_t pixels, shown;
    bool operator==(const LargeElement&) const = default;
};

size_t Digest(const platform::Picture& p) {
    const QImage img = p.image().convertToFormat(QImage::Format_ARGB32);
    return std::hash<std::string_view>()(
        std::string_view(reinterpret_cast<const char*>(img.constBits()), size_t(img.sizeInBytes())));
}

// Picture elements 1 to `count`; empty when one is missing.
std::vector<LargeElement> ObserveLarge(Form1& f, int count) {
    std::vector<LargeElement> out;
    for (int i = 1; i <= count; ++i) {
        const platform::PictureBox* b = f.Pic.at(i);
        if (!b) return {};
        out.push_back({b->Left(), b->Top(), b->Width(), b->Height(), b->picture().widthPx(),
                       b->picture().heightPx(), Digest(b->picture()), Digest(b->Image())});
    }
    return out;
}

// PNGs chosen while a wide window had grown the canvas come back on every road to a canvas still at
// its design width (a window not yet laid out, or none on screen): the saved page, the archive, the
// recovery archive after a crash, and undo.
TEST_F(PictureReload, PngsChosenOnAGrownCanvasComeBackOnEveryRoad) {
    form().BMP.setChecked(true);
    form().JPG.setChecked(false);
    const float designWidth = form().PictureGrid.Width();
    const int widths[] = {1024, 1025, 1580};
    form().Move(0, 0, 1600 * 15, 900 * 15);
    canvas::Layout_Scroll_Bars();
    ASSERT_GE(form().PictureGrid.Width(), 1580 * 15) << "the wide window grows the canvas";
    for (int i = 1; i <= 3; ++i) {
        const int w = widths[i - 1];
        const std::string name = "wide" + std::to_string(w) + ".png";
        picture(name, w, 30, Gradient(w, 30, i == 2));
        addPicture(i, 1500, 1500);
        openForPicture(i);
        choose(name);
        form().Pic(i).Move(0, float(i * 900), form().Pic(i).Width(), form().Pic(i).Height());
        ASSERT_EQ(form().Pic(i).picture().widthPx(), w) << name;
    }
    snapshots::Take_Snapshot();
    auto observe = [this] { return ObserveLarge(form(), 3); };
    const std::vector<LargeElement> drawn = observe();
    for (const auto& m : ui().msgBoxes) ADD_FAILURE() << m.prompt;

    savePage();
    ASSERT_TRUE(output::Write_MHT_Archive(outDir + "/page.mht"));
    for (const char* file : {"page.htm", "page.mht"}) {
        SCOPED_TRACE(file);
        loadSaved(file);
        ASSERT_EQ(form().PictureGrid.Width(), designWidth);
        for (const auto& m : ui().msgBoxes) ADD_FAILURE() << m.prompt;
        EXPECT_TRUE(observe() == drawn);
    }
    ASSERT_TRUE(output::Finish_MHT_Archive());
    ASSERT_TRUE(exists("_output.mht"));
    freshEditor({"_output.mht"});
    activate();
    SCOPED_TRACE("recovery archive");
    ASSERT_EQ(form().PictureGrid.Width(), designWidth);
    EXPECT_TRUE(observe() == drawn);

    addPicture(4, 600, 600);  // one more step to go back over
    snapshots::Take_Snapshot();
    form().Undo_Click();
    EXPECT_TRUE(observe() == drawn);
    for (const auto& m : ui().msgBoxes) ADD_FAILURE() << m.prompt;
}

// A JPEG, GIF and BMP larger than the canvas keep their size and pixels through the saved page, the
// archive and undo/redo; the saved page gives each its whole size.
TEST_F(PictureReload, PicturesLargerThanTheCanvasKeepTheirSizeOnEveryRoad) {
    form().BMP.setChecked(true);
    form().JPG.setChecked(false);
    const char* names[] = {"photo.jpg", "photo.gif", "photo.bmp"};
    for (int i = 1; i <= 3; ++i) {
        picture(names[i - 1], 3000, 2000, Gradient(3000, 2000, false));
        addPicture(i, 1500, 1500);
        openForPicture(i);
        choose(names[i - 1]);
        form().Pic(i).Move(float(i * 600), float(i * 1200), form().Pic(i).Width(), form().Pic(i).Height());
    }
    snapshots::Take_Snapshot();
    auto observe = [this] { return ObserveLarge(form(), 3); };
    const std::vector<LargeElement> drawn = observe();
    for (const LargeElement& e : drawn) {
        EXPECT_EQ(e.width, 3000 * 15);
        EXPECT_EQ(e.height, 2000 * 15);
        EXPECT_EQ(e.pictureWidth, 3000);
        EXPECT_EQ(e.pixels, e.shown) << "the element shows the whole picture";
    }
    for (const auto& m : ui().msgBoxes) ADD_FAILURE() << m.prompt;

    savePage();
    const std::string page = *ReadWholeFile(outDir + "/page.htm");
    size_t whole = 0;
    for (size_t at = page.find("width:3000px;height:2000px"); at != std::string::npos;
         at = page.find("width:3000px;height:2000px", at + 1))
        ++whole;
    EXPECT_EQ(whole, 3u) << "the page gives each picture its whole size";
    ASSERT_TRUE(output::Write_MHT_Archive(outDir + "/page.mht"));
    for (const char* file : {"page.htm", "page.mht"}) {
        SCOPED_TRACE(file);
        loadSaved(file);
        for (const auto& m : ui().msgBoxes) ADD_FAILURE() << m.prompt;
        EXPECT_TRUE(observe() == drawn);
    }

    addPicture(4, 600, 600);  // one more step to go back over
    snapshots::Take_Snapshot();
    form().Undo_Click();
    EXPECT_TRUE(observe() == drawn);
    form().Redo_Click();
    form().Undo_Click();
    EXPECT_TRUE(observe() == drawn);
    for (const auto& m : ui().msgBoxes) ADD_FAILURE() << m.prompt;
}

// Pictures more than 16384 pixels wide or tall, far under the pixels a picture may hold, load from the
// saved page and from the archive as the editor wrote them, also when dragged more than 16384 pixels off
// the canvas's left or top edge with their far end still on it: the load's step lists every element with
// the place and size in twips the step before the save listed.
TEST_F(PictureReload, PicturesOfMoreThanSixteenThousandPixelsASideLoadAsWritten) {
    form().BMP.setChecked(true);
    form().JPG.setChecked(false);
    const struct {
        const char* name;
        int w, h;
        float left, top;
    } kinds[] = {{"wide.jpg", 20000, 40, -17000 * 15, 300}, {"tall.jpg", 40, 20000, 600, -17000 * 15}};
    for (int i = 1; i <= 2; ++i) {
        const auto& k = kinds[i - 1];
        picture(k.name, k.w, k.h);
        addPicture(i, 1500, 1500);
        openForPicture(i);
        choose(k.name);
        form().Pic(i).Move(k.left, k.top, form().Pic(i).Width(), form().Pic(i).Height());
        ASSERT_EQ(form().Pic(i).Width(), float(k.w * 15)) << k.name;
        ASSERT_EQ(form().Pic(i).Height(), float(k.h * 15)) << k.name;
    }
    snapshots::Take_Snapshot();
    const auto stepList = [this] {
        return readFile("snapshots/" + std::to_string(S().UndoMax) + "/pictures.txt");
    };
    const std::string written = stepList();
    ASSERT_NE(written.find("300000"), std::string::npos) << written;
    savePage();
    ASSERT_TRUE(output::Write_MHT_Archive(outDir + "/page.mht"));
    for (const char* file : {"page.htm", "page.mht"}) {
        SCOPED_TRACE(file);
        loadSaved(file);
        for (const auto& m : ui().msgBoxes) ADD_FAILURE() << m.prompt;
        EXPECT_EQ(stepList(), written);
        for (int i = 1; i <= 2; ++i) {
            ASSERT_NE(form().Pic.at(i), nullptr);
            EXPECT_EQ(form().Pic(i).Width(), float(kinds[i - 1].w * 15));
            EXPECT_EQ(form().Pic(i).Height(), float(kinds[i - 1].h * 15));
            EXPECT_EQ(form().Pic(i).picture().widthPx(), kinds[i - 1].w);
        }
    }
}

// A PNG and a JPEG whose headers claim more than a picture may hold are refused before they are
// decoded on the snapshot rebuild's road and the page reader's: the step's element shows nothing
// else and the user is told; the loaded page keeps the element without the picture, said in the
// load's message. (A PNG wider than the canvas that loads is no reason: the canvas may have been
// wider when the PNG was chosen.)
TEST_F(PictureReload, PicturesWhoseHeadersClaimTooMuchAreRefusedOnEveryRoad) {
    struct Case {
        const char* name;
        const char* rebuildProblem;
    } cases[] = {{"small.png", "the picture 1_a_small.png cannot be decoded"},
                 {"small.jpg", "the picture 1_a_small.jpg might be too big"}};
    claimingPicture("huge.jpg", 30000, 30000);
    const std::string hugeJpeg = photoBytes("huge.jpg");
    picture("huge.png", 20, 10);
    std::string hugePng = photoBytes("huge.png");
    for (const std::size_t at : {16u, 20u}) hugePng.replace(at, 4, std::string("\0\0\x75\x30", 4));  // 30000
    auto replace = [&](const Case& c, const std::string& file) {
        ASSERT_TRUE(WriteWholeFile(file, std::string(c.name) == "small.png" ? hugePng : hugeJpeg));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i : {1, 2})
            if (form().Pic.exists(i)) form().Pic.Unload(i);
        ui().msgBoxes.clear();
        picture(c.name, 20, 10, Gradient(20, 10, true));
        addPicture(1, 1500, 1500);
        openForPicture(1);
        choose(c.name);
        ASSERT_EQ(form().Pic(1).picture().widthPx(), 20);
        const std::string stored = "pictures/" + entries("pictures").front();
        const std::string step = "snapshots/" + std::to_string(S().UndoMax) + "/" + stored;
        ASSERT_TRUE(exists(step));
        const long peakBefore = PeakMemoryKib();

        // The snapshot rebuild.
        replace(c, path(step));
        addPicture(2, 600, 600);
        snapshots::Take_Snapshot();
        form().Undo_Click();
        ASSERT_NE(form().Pic.at(1), nullptr);
        EXPECT_TRUE(form().Pic(1).picture().empty());
        ASSERT_EQ(ui().msgBoxes.size(), 1u);
        EXPECT_NE(ui().msgBoxes[0].prompt.find(c.rebuildProblem), std::string::npos)
            << ui().msgBoxes[0].prompt;

        // The page reader.
        savePage();
        replace(c, outDir + "/pics/" + c.name);
        ui().msgBoxes.clear();
        loadSaved("page.htm");
        ASSERT_NE(form().Pic.at(1), nullptr);
        EXPECT_TRUE(form().Pic(1).picture().empty());
        EXPECT_EQ(S().PicCount, 1);
        ASSERT_EQ(ui().msgBoxes.size(), 1u);
        EXPECT_EQ(ui().msgBoxes[0].prompt.rfind(
                      "These pictures of the webpage could not be read and were left out:\r\n" +
                          std::string(c.name) + " (it might be too big)\r\n\r\nAll of it is still in " +
                          outDir + "/page.htm",
                      0),
                  0u)
            << ui().msgBoxes[0].prompt;
        EXPECT_LT(PeakMemoryKib() - peakBefore, 64 * 1024) << "KiB more at the peak";
    }
}

}  // namespace
}  // namespace kelvo
