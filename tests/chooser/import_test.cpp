// Select Pic: pictures of each kind and each Save BMPs As choice land in pictures/ and
// wallpaper/ under their names, the element takes its size, one snapshot per import; files that
// are not what they claim are refused whole.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>

#include <filesystem>
#include <functional>
#include <memory>

#include "chooser/chooser.h"
#include "chooser_fixture.h"
#include "shared/picture_header.h"
#include "shared/state.h"
#include "support/bmp_bytes.h"
#include "support/small_disk.h"

namespace kelvo {
namespace {

using test::ChooserFixture;
using test::PeakMemoryKib;
namespace fs = std::filesystem;

class Import : public ChooserFixture {
protected:
    void saveBmpsAs(const std::string& kind) {
        Form1& f = form();
        f.JPG.setChecked(kind == "JPG");
        f.GIF.setChecked(kind == "GIF");
        f.PNG.setChecked(kind == "PNG");
        f.BMP.setChecked(kind == "BMP");
    }
    void disableMenus() {
        for (platform::Menu* m : {&form().File, &form().Preview, &form().Options, &form().Undo})
            m->setEnabled(false);
    }
    bool menusEnabled() {
        return form().File.Enabled() && form().Preview.Enabled() && form().Options.Enabled() &&
               form().Undo.Enabled();
    }
};

constexpr const char* kPictureRefusal =
    "Sorry, but this picture file cannot be loaded: what it holds is no picture the editor can read.";
constexpr const char* kPictureTooBig = "Sorry, but this picture file cannot be loaded. It might be too big.";
constexpr const char* kPngRefusal = "Sorry, but this PNG file cannot be loaded. It might be too big.";

uint16_t Le16(const std::string& b, size_t at) {
    return uint16_t(uint8_t(b[at]) | (uint8_t(b[at + 1]) << 8));
}
uint32_t Be32(const std::string& b, size_t at) {
    return (uint32_t(uint8_t(b[at])) << 24) | (uint32_t(uint8_t(b[at + 1])) << 16) |
           (uint32_t(uint8_t(b[at + 2])) << 8) | uint8_t(b[at + 3]);
}

TEST(ImportBaseName, TheTable) {
    struct Case {
        const char* path;
        int16_t index;
        const char* name;
    } cases[] = {
        {"/photos/sunset.jpg", 3, "sunset"},
        {"/photos/SUNSET.JPG", 3, "SUNSET"},
        {"/opt/kelvo/snapshots/5/pictures/3_n_sunset.png", 3, "sunset"},
        {"/art/12_a_logo.gif", 1, "12_a_logo"},
        {"/art/1_x_logo.gif", 1, "1_x_logo"},
        {"/pics/.jpg", 7, ""},
        {"D:\\photos\\sunset.jpg", 3, "sunset"},
        {"/art/4_a_sky.gif", 4, "sky"},
        {"/photos/tab\there\x01.jpg", 3, "tab_here_"},
        {"/photos/line\r\nbreak\x7f \xC3\xA9.gif", 3, "line__break_ \xC3\xA9"},
    };
    for (const Case& c : cases) EXPECT_EQ(chooser::Import_Base_Name(c.path, c.index), c.name) << c.path;
}

TEST_F(Import, EachKindAndEachBmpChoiceLandsInPicturesAtItsSize) {
    struct Case {
        std::string source;
        const char* saveAs;
        std::string stored;
        std::function<void(const std::string& stored, const std::string& source)> check;
    } cases[] = {
        {"photo one.jpg", "JPG", "3_a_photo one.jpg",
         [](const std::string& b, const std::string& src) { EXPECT_EQ(b, src); }},
        {"q'uote%#\xC3\xA9.gif", "JPG", "3_a_q'uote%#\xC3\xA9.gif",
         [](const std::string& b, const std::string& src) { EXPECT_EQ(b, src); }},
        {"PHOTO.JPG", "JPG", "3_a_PHOTO.jpg",
         [](const std::string& b, const std::string& src) { EXPECT_EQ(b, src); }},
        // Control characters would be written into pages as %09 and the like, which a page's
        // reader refuses: the copy's name has '_' in their place.
        {"tab\there\x01.gif", "JPG", "3_a_tab_here_.gif",
         [](const std::string& b, const std::string& src) { EXPECT_EQ(b, src); }},
        {"line\nbreak.png", "JPG", "3_a_line_break.png",
         [](const std::string& b, const std::string& src) { EXPECT_EQ(b, src); }},
        {"logo.bmp", "JPG", "3_a_logo.jpg",
         [](const std::string& b, const std::string&) {
             EXPECT_EQ(b.substr(0, 2), "\xFF\xD8");
             EXPECT_NE(b.find("\xFF\xC2"), std::string::npos) << "progressive (SOF2)";
         }},
        {"logo.bmp", "GIF", "3_a_logo.gif",
         [](const std::string& b, const std::string&) {
             EXPECT_EQ(b.substr(0, 6), "GIF89a");
             EXPECT_EQ(Le16(b, 6), 40);
             EXPECT_EQ(Le16(b, 8), 30);
         }},
        {"logo.bmp", "PNG", "3_a_logo.png",
         [](const std::string& b, const std::string&) {
             EXPECT_EQ(b.substr(1, 3), "PNG");
             EXPECT_EQ(Be32(b, 16), 40u);
             EXPECT_EQ(Be32(b, 20), 30u);
         }},
        {"logo.bmp", "BMP", "3_a_logo.bmp",
         [](const std::string& b, const std::string& src) { EXPECT_EQ(b, src); }},
        // As long as a name may be: the copy's own name loses the end of its stem, so that the
        // copy fits under any index.
        {std::string(251, 'p') + ".jpg", "JPG", "3_a_" + std::string(244, 'p') + ".jpg",
         [](const std::string& b, const std::string& src) { EXPECT_EQ(b, src); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source.substr(0, 40) + " as " + c.saveAs);
        picture(c.source, 40, 30);
        if (form().Pic.exists(3)) form().Pic.Unload(3);
        addPicture(3, 1500, 1500);
        writeFile("pictures/3_a_earlier.gif", "old");
        saveBmpsAs(c.saveAs);
        form().chkProgressive.setValue(1);
        openForPicture(3);
        disableMenus();
        const int32_t before = steps();

        choose(c.source);

        EXPECT_EQ(entries("pictures"), std::vector<std::string>{c.stored});
        c.check(readFile("pictures/" + c.stored), photoBytes(c.source));
        EXPECT_EQ(form().Pic(3).Width(), 600);
        EXPECT_EQ(form().Pic(3).Height(), 450);
        EXPECT_EQ(form().Pic(3).picture().widthPx(), 40);
        EXPECT_TRUE(menusEnabled());
        EXPECT_EQ(steps(), before + 1);
        EXPECT_FALSE(Forms().Form3.Loaded()) << "the chooser is closed";
        EXPECT_EQ(readFile("DirInUse_pictures.txt"), photos() + "\r\n");
        EXPECT_TRUE(ui().msgBoxes.empty()) << ui().msgBoxes[0].prompt;
        fs::remove_all(path("pictures"));
        fs::create_directories(path("pictures"));
        pump();
    }
}

TEST_F(Import, APngWithAlphaShowsOverTheKeyColourAtItsOwnSize) {
    QImage img(40, 30, QImage::Format_ARGB32);
    img.fill(qRgba(0, 0, 0, 0));
    for (int y = 0; y < 30; ++y)
        for (int x = 20; x < 40; ++x) img.setPixel(x, y, qRgba(255, 0, 0, 255));
    picture("glass.png", 40, 30, img);
    addPicture(3, 1500, 1500);
    openForPicture(3);
    const int32_t before = steps();
    choose("glass.png");

    EXPECT_EQ(entries("pictures"), std::vector<std::string>{"3_a_glass.png"});
    EXPECT_EQ(readFile("pictures/3_a_glass.png"), photoBytes("glass.png"));
    const platform::PictureBox& el = form().Pic(3);
    EXPECT_EQ(el.Width(), 600);
    EXPECT_EQ(el.Height(), 450);
    EXPECT_EQ(el.picture().pixelBGR(0, 0), chooser::PreviewKeyColour) << "transparent: the key colour";
    EXPECT_EQ(el.picture().pixelBGR(39, 29), platform::RGB(255, 0, 0));
    EXPECT_EQ(steps(), before + 1);
}

TEST_F(Import, WithoutPictureAutosizeTheElementKeepsItsSize) {
    for (const char* name : {"a.jpg", "b.png"}) {
        SCOPED_TRACE(name);
        picture(name, 40, 30);
        if (form().Pic.exists(2)) form().Pic.Unload(2);
        addPicture(2, 1500, 900);
        form().PictureAutosize.setChecked(false);
        S().PictureAutosizeMarker = "_n_";
        openForPicture(2);
        choose(name);
        EXPECT_EQ(entries("pictures"), std::vector<std::string>{std::string("2_n_") + name});
        EXPECT_EQ(form().Pic(2).Width(), 1500);
        EXPECT_EQ(form().Pic(2).Height(), 900);
        fs::remove(path("pictures/2_n_" + std::string(name)));
        pump();
    }
}

TEST_F(Import, AWallpaperBmpIsConvertedTiledAndTheOnlyWallpaper) {
    picture("brick.bmp", 16, 8);
    writeFile("wallpaper/old.jpg", "old");
    saveBmpsAs("GIF");
    S().GridHeightAtLayout = 1500;
    openForWallpaper();
    const int32_t before = steps();
    choose("brick.bmp");

    EXPECT_EQ(entries("wallpaper"), std::vector<std::string>{"brick.gif"});
    EXPECT_EQ(readFile("wallpaper/brick.gif").substr(0, 6), "GIF89a");
    EXPECT_EQ(S().WallpaperFileName, path("temp.gif"));
    const platform::Picture& tile = form().ImageWallpaper(0).picture();
    EXPECT_EQ(tile.widthPx(), 16);
    EXPECT_EQ(form().PictureGrid.Image().pixelBGR(16 + 2, 8 + 3), tile.pixelBGR(2, 3)) << "tiled";
    EXPECT_TRUE(form().Xwallpaper.Enabled());
    EXPECT_EQ(readFile("DirInUse_wallpaper.txt"), photos() + "\r\n");
    EXPECT_EQ(steps(), before + 1);
    EXPECT_FALSE(Forms().Form3.Loaded());
}

// The chosen file already lies in pictures/ under the element's own index: it is copied before
// the element's old files go, so the element keeps it.
TEST_F(Import, AFileFromTheElementsOwnPicturesIsKept) {
    QImage img(10, 10, QImage::Format_RGB32);
    img.fill(qRgb(1, 2, 3));
    ASSERT_TRUE(img.save(QString::fromStdString(path("pictures/3_a_sun.bmp")), "BMP"));
    const std::string bytes = readFile("pictures/3_a_sun.bmp");
    saveBmpsAs("BMP");
    for (const char* marker : {"_a_", "_n_"}) {
        SCOPED_TRACE(marker);
        if (form().Pic.exists(3)) form().Pic.Unload(3);
        addPicture(3, 600, 600);
        S().PictureAutosizeMarker = marker;
        Form3& c = openForPicture(3);
        c.Dir1.setPath(path("pictures"));
        const std::string current = entries("pictures").front();
        choose(current);
        const std::string expected = std::string("3") + marker + "sun.bmp";
        EXPECT_EQ(entries("pictures"), std::vector<std::string>{expected});
        EXPECT_EQ(readFile("pictures/" + expected), bytes);
        EXPECT_EQ(form().Pic(3).picture().pixelBGR(5, 5), platform::RGB(1, 2, 3));
        EXPECT_EQ(readFile("DirInUse_pictures.txt"), path("pictures") + "\r\n") << "the folder chosen from";
        pump();
    }
}

// A conversion that fails imports nothing, also when an earlier conversion left its target.
TEST_F(Import, AFailedConversionImportsNothingAndSaysSo) {
    struct Case {
        const char* saveAs;
        const char* stale;
    } cases[] = {{"JPG", "temp.jpg"}, {"GIF", "temp.gif"}, {"PNG", "temp.png"}};
    writeFile("photos/broken.bmp", "BM this is no bitmap");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saveAs);
        writeFile(c.stale, "an earlier conversion");
        writeFile("pictures/3_a_before.jpg", "kept");
        if (form().Pic.exists(3)) form().Pic.Unload(3);
        addPicture(3, 600, 600);
        saveBmpsAs(c.saveAs);
        openForPicture(3);
        ui().msgBoxes.clear();
        ui().beeps = 0;
        const int32_t before = steps();
        choose("broken.bmp");

        EXPECT_FALSE(exists(c.stale)) << "no stale target";
        EXPECT_EQ(entries("pictures"), std::vector<std::string>{"3_a_before.jpg"});
        EXPECT_TRUE(form().Pic(3).picture().empty());
        EXPECT_EQ(steps(), before);
        ASSERT_EQ(ui().msgBoxes.size(), 1u) << "the user is told";
        EXPECT_EQ(ui().msgBoxes[0].prompt, kPictureRefusal) << "a failed load is no failed save";
        EXPECT_TRUE(Forms().Form3.Loaded()) << "the chooser stays for another choice";
    }
}

// Files that are not what their name says are refused whole: the element keeps its picture and
// its file, and no step is taken.
TEST_F(Import, FilesThatAreNotPicturesAreRefusedWhole) {
    picture("old.jpg", 8, 8);
    addPicture(3, 600, 600);
    openForPicture(3);
    choose("old.jpg");
    const std::string shownBefore = readFile("pictures/3_a_old.jpg");
    writeFile("photos/fake.jpg", "plain text");
    writeFile("photos/fake.gif", "GIF89a\x10");
    writeFile("photos/cut.bmp", "BM\x36\x00\x00\x00");
    saveBmpsAs("BMP");
    for (const char* name : {"fake.jpg", "fake.gif", "cut.bmp"}) {
        SCOPED_TRACE(name);
        openForPicture(3);
        ui().msgBoxes.clear();
        const int32_t before = steps();
        choose(name);
        ASSERT_EQ(ui().msgBoxes.size(), 1u);
        EXPECT_EQ(ui().msgBoxes[0].prompt, kPictureRefusal);
        EXPECT_EQ(entries("pictures"), std::vector<std::string>{"3_a_old.jpg"});
        EXPECT_EQ(readFile("pictures/3_a_old.jpg"), shownBefore);
        EXPECT_EQ(form().Pic(3).picture().widthPx(), 8);
        EXPECT_EQ(steps(), before);
    }
}

// A picture whose file cannot be had is refused with the reason, whichever road it takes (kept as
// a BMP, or converted): the file gone since it was listed, not to be read by the user, a BMP that
// ends before its pixels (which would show black), or no picture at all. The element keeps what it
// showed, no step is taken, and the preview shows no earlier picture meanwhile.
TEST_F(Import, APictureThatCannotBeHadIsRefusedWithTheReason) {
    const std::string refusal = "Sorry, but this picture file cannot be loaded: ";
    const std::string whole = test::Bmp24Bytes(120, 60, [](std::size_t k) { return k % 251; });
    picture("old.jpg", 8, 8);
    addPicture(3, 600, 600);
    openForPicture(3);
    choose("old.jpg");
    struct Case {
        const char* name;
        std::string bytes;
        std::function<void(const std::string&)> after;  // between the click and Select Pic
        std::string said;
    } cases[] = {
        {"gone.bmp", whole, [](const std::string& p) { fs::remove(p); },
         refusal + "it is not there (any more)."},
        {"cut.bmp",
         whole.substr(0, 64),
         {},
         refusal + "the file ends before the picture its header declares."},
        {"text.gif", "not a picture", {}, kPictureRefusal},
        {"locked.bmp", whole, [](const std::string& p) { fs::permissions(p, fs::perms::none); },
         refusal + "you are not allowed to read it."},
    };
    for (const char* saveAs : {"BMP", "JPG"})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(saveAs) + " " + c.name);
            if (std::string(c.name) == "locked.bmp" && ::geteuid() == 0)
                continue;  // root reads it all the same
            saveBmpsAs(saveAs);
            writeFile("photos/" + std::string(c.name), c.bytes);
            Form3& f = openForPicture(3);
            f.File1.Refresh();
            f.File1.setFileName("old.jpg");
            f.File1_MouseDown(1, 0, 0, 0);
            ASSERT_FALSE(f.Image1.picture().empty());
            f.File1.setFileName(c.name);
            f.File1_MouseDown(1, 0, 0, 0);
            // A file that is no picture when clicked shows nothing, not the picture clicked before.
            if (!c.after) {
                EXPECT_TRUE(f.Image1.picture().empty());
            }
            if (c.after) c.after(photo(c.name));
            ui().msgBoxes.clear();
            const int32_t before = steps();
            f.Command1_MouseUp(1, 0, 0, 0);
            ASSERT_EQ(ui().msgBoxes.size(), 1u);
            EXPECT_EQ(ui().msgBoxes[0].prompt, c.said);
            EXPECT_EQ(entries("pictures"), std::vector<std::string>{"3_a_old.jpg"});
            EXPECT_EQ(form().Pic(3).picture().widthPx(), 8);
            EXPECT_EQ(steps(), before);
            std::error_code ec;
            fs::permissions(photo(c.name), fs::perms::owner_all, ec);
            fs::remove(photo(c.name), ec);
        }
}

// A file whose name is no UTF-8 (as an old archive wrote it) is listed, shown and imported by its
// bytes, kept as a BMP or converted.
TEST_F(Import, ANameThatIsNoUtf8IsImportedByItsBytes) {
    const std::string name = "caf\xE9";
    picture("a.bmp", 12, 9);
    picture("a.gif", 5, 4);
    fs::rename(photo("a.bmp"), photo(name + ".bmp"));
    fs::rename(photo("a.gif"), photo(name + ".gif"));
    const struct {
        const char* saveAs;
        std::string file;
        int width;
    } cases[] = {{"BMP", name + ".bmp", 12}, {"JPG", name + ".bmp", 12}, {"BMP", name + ".gif", 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.saveAs) + " " + c.file);
        saveBmpsAs(c.saveAs);
        if (form().Pic.exists(3)) form().Pic.Unload(3);
        addPicture(3, 600, 600);
        openForPicture(3);
        ui().msgBoxes.clear();
        const int32_t before = steps();
        choose(c.file);
        EXPECT_TRUE(ui().msgBoxes.empty()) << ui().msgBoxes[0].prompt;
        EXPECT_EQ(form().Pic(3).picture().widthPx(), c.width);
        EXPECT_EQ(steps(), before + 1);
        const auto stored = entries("pictures");
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0].rfind("3_a_" + name, 0), 0u) << stored[0];
    }
}

// The PNG's size comes from the decoder: wider than the window, or with a transparent top row,
// it keeps its whole size.
TEST_F(Import, APngKeepsItsWholeSize) {
    QImage wide(400, 50, QImage::Format_RGB32);
    wide.fill(qRgb(0, 90, 0));
    picture("wide.png", 0, 0, wide);
    QImage topless(100, 20, QImage::Format_ARGB32);
    topless.fill(qRgba(0, 0, 255, 255));
    for (int x = 0; x < 100; ++x) topless.setPixel(x, 0, qRgba(0, 0, 0, 0));
    for (int y = 0; y < 20; ++y) topless.setPixel(99, y, qRgba(0, 0, 0, 0));
    picture("topless.png", 0, 0, topless);
    S().SavedFormWidth = 3000;  // a window narrower than the picture
    struct Case {
        const char* name;
        float w, h;
    } cases[] = {{"wide.png", 6000, 750}, {"topless.png", 1500, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (form().Pic.exists(1)) form().Pic.Unload(1);
        addPicture(1, 600, 600);
        openForPicture(1);
        choose(c.name);
        EXPECT_EQ(form().Pic(1).Width(), c.w);
        EXPECT_EQ(form().Pic(1).Height(), c.h);
        EXPECT_EQ(form().Pic(1).picture().widthPx(), int(c.w / 15));
        pump();
    }
}

// A PNG that cannot be shown gets the PNG's refusal; a file named .png that is no PNG is told only that
// it cannot be loaded.
TEST_F(Import, ThePreviewRefusesPngsItCannotShow) {
    const int canvasPx = int(form().PictureGrid.Width() / 15);
    QImage big(canvasPx + 1, 10, QImage::Format_RGB32);
    big.fill(qRgb(1, 1, 1));
    picture("too wide.png", 0, 0, big);
    QImage fits(canvasPx, 10, QImage::Format_RGB32);
    fits.fill(qRgb(1, 1, 1));
    picture("just fits.png", 0, 0, fits);
    writeFile("photos/text.png", "not a png");
    picture("cut.png", 64, 64);
    const std::string whole = photoBytes("cut.png");
    writeFile("photos/cut.png", whole.substr(0, whole.size() / 2));
    picture("animation.gif", 20, 10);
    fs::rename(photo("animation.gif"), photo("animation.png"));

    struct Case {
        const char* name;
        const char* refusal;
    } cases[] = {{"too wide.png", kPngRefusal},
                 {"cut.png", kPngRefusal},
                 {"text.png", kPictureRefusal},
                 {"animation.png", kPictureRefusal},
                 {"just fits.png", nullptr}};
    addPicture(1, 600, 600);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Form3& f = openForPicture(1);
        f.File1.setFileName(c.name);
        ui().msgBoxes.clear();
        f.File1_MouseDown(1, 0, 0, 0);
        if (c.refusal) {
            ASSERT_EQ(ui().msgBoxes.size(), 1u);
            EXPECT_EQ(ui().msgBoxes[0].prompt, c.refusal);
            EXPECT_EQ(S().ChosenFilePath, "");
            EXPECT_EQ(S().PngSourcePath, "");
            EXPECT_TRUE(f.Image1.picture().empty());
        } else {
            EXPECT_TRUE(ui().msgBoxes.empty()) << ui().msgBoxes[0].prompt;
            EXPECT_EQ(f.PicturePreviewCutout.Width(), form().PictureGrid.Width());
            EXPECT_EQ(f.Image1.picture().widthPx(), canvasPx);
        }
    }
    // Select Pic after a refusal: a beep, nothing imported.
    Form3& f = openForPicture(1);
    f.File1.setFileName("text.png");
    f.File1_MouseDown(1, 0, 0, 0);
    ui().beeps = 0;
    const int32_t before = steps();
    f.Command1_MouseUp(1, 0, 0, 0);
    EXPECT_EQ(ui().beeps, 1);
    EXPECT_EQ(steps(), before);
    EXPECT_EQ(entries("pictures"), std::vector<std::string>{});
}

// A JPEG, GIF or BMP larger than the canvas is imported at its size, a BMP in each format Save BMPs As
// gives it but a PNG: a PNG larger than the canvas could not be shown again, so that BMP is refused
// before it is converted.
TEST_F(Import, APictureLargerThanTheCanvasIsImportedAtItsSize) {
    picture("photo.jpg", 3000, 2000);
    picture("photo.gif", 3000, 2000);
    picture("photo.bmp", 3000, 2000);
    struct Case {
        const char* name;
        const char* bmpsAs;
        const char* stored;  // nullptr: refused
    } cases[] = {{"photo.jpg", "JPG", "1_a_photo.jpg"}, {"photo.gif", "JPG", "1_a_photo.gif"},
                 {"photo.bmp", "BMP", "1_a_photo.bmp"}, {"photo.bmp", "JPG", "1_a_photo.jpg"},
                 {"photo.bmp", "GIF", "1_a_photo.gif"}, {"photo.bmp", "PNG", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " as " + c.bmpsAs);
        saveBmpsAs(c.bmpsAs);
        if (form().Pic.exists(1)) form().Pic.Unload(1);
        fs::remove_all(path("pictures"));
        fs::create_directories(path("pictures"));
        addPicture(1, 600, 600);
        openForPicture(1);
        ui().msgBoxes.clear();
        const int32_t before = steps();
        choose(c.name);
        if (!c.stored) {
            ASSERT_EQ(ui().msgBoxes.size(), 1u);
            EXPECT_EQ(ui().msgBoxes[0].prompt, kPictureTooBig);
            EXPECT_TRUE(form().Pic(1).picture().empty());
            EXPECT_EQ(entries("pictures"), std::vector<std::string>{});
            EXPECT_FALSE(fs::exists(path("temp.png"))) << "nothing converted";
            EXPECT_EQ(steps(), before);
            continue;
        }
        EXPECT_TRUE(ui().msgBoxes.empty()) << ui().msgBoxes[0].prompt;
        EXPECT_EQ(form().Pic(1).Width(), 3000 * 15);
        EXPECT_EQ(form().Pic(1).Height(), 2000 * 15);
        EXPECT_EQ(form().Pic(1).picture().widthPx(), 3000);
        EXPECT_EQ(form().Pic(1).picture().heightPx(), 2000);
        ASSERT_EQ(entries("pictures"), std::vector<std::string>{c.stored});
        const auto size = ReadPictureHeaderSize(path("pictures/" + std::string(c.stored)));
        ASSERT_TRUE(size.has_value());
        EXPECT_EQ(size->width, 3000);
        EXPECT_EQ(size->height, 2000);
        EXPECT_EQ(steps(), before + 1);
        pump();
    }
}

// A header that claims more pixels than a picture may hold is refused before anything is decoded or
// converted, with the message that the picture might be too big; memory stays where it was.
TEST_F(Import, AHeaderBeyondTheMemoryBoundIsRefusedBeforeDecoding) {
    claimingPicture("huge.jpg", 30000, 30000);
    claimingPicture("huge.gif", 30000, 30000);
    claimingPicture("huge.bmp", 30000, 30000);
    struct Case {
        const char* name;
        const char* bmpsAs;
    } cases[] = {{"huge.jpg", "BMP"},
                 {"huge.gif", "BMP"},
                 {"huge.bmp", "BMP"},
                 {"huge.bmp", "JPG"},
                 {"huge.bmp", "PNG"}};
    addPicture(1, 600, 600);
    const long peakBefore = PeakMemoryKib();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " as " + c.bmpsAs);
        saveBmpsAs(c.bmpsAs);
        openForPicture(1);
        ui().msgBoxes.clear();
        const int32_t before = steps();
        choose(c.name);
        ASSERT_EQ(ui().msgBoxes.size(), 1u);
        EXPECT_EQ(ui().msgBoxes[0].prompt, kPictureTooBig);
        EXPECT_TRUE(form().Pic(1).picture().empty());
        EXPECT_EQ(entries("pictures"), std::vector<std::string>{});
        EXPECT_EQ(steps(), before);
    }
    EXPECT_LT(PeakMemoryKib() - peakBefore, 64 * 1024) << "KiB more at the peak";
}

// A working area whose disk is full when the picture is chosen.
class ImportOnAFullDisk : public Import {
protected:
    bool beforeForm1Loads() override {
        disk = test::MoveOntoSmallDisk(workDir(), {"transparent.gif", "crosshatch16.gif"});
        return true;
    }
    void TearDown() override {
        disk.reset();
        Import::TearDown();
    }
    std::unique_ptr<test::SmallDisk> disk;
};

// A picture that cannot be copied into the working area is not imported: the user is told, the
// element or the wallpaper keeps its picture and its file, and no step is taken.
TEST_F(ImportOnAFullDisk, APictureThatCannotBeCopiedIsNotImported) {
    const struct {
        const char* name;
        bool wallpaper;
        const char* folder;
        const char* kept;
    } cases[] = {
        {"sun.jpg", false, "pictures", "3_a_before.jpg"},
        {"sun.png", false, "pictures", "3_a_before.jpg"},
        {"sun.jpg", true, "wallpaper", "before.jpg"},
    };
    picture("sun.jpg", 40, 40);
    picture("sun.png", 40, 40);
    writeFile("pictures/3_a_before.jpg", "kept");
    writeFile("wallpaper/before.jpg", "kept");
    addPicture(3, 600, 600);
    writeFile("DirInUse_pictures.txt", photos() + "\r\n");  // the chooser opens on photos/
    disk->Fill(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.wallpaper ? " as wallpaper" : ""));
        if (c.wallpaper)
            openForWallpaper();
        else
            openForPicture(3);
        ui().msgBoxes.clear();
        const int32_t before = steps();
        choose(c.name);
        ASSERT_EQ(ui().msgBoxes.size(), 1u) << disk->how();
        EXPECT_EQ(ui().msgBoxes[0].prompt, "The picture could not be copied into " + path(c.folder) +
                                               " (is the disk full?), so it was not imported.");
        EXPECT_EQ(entries(c.folder), std::vector<std::string>{c.kept});
        EXPECT_EQ(readFile(std::string(c.folder) + "/" + c.kept), "kept");
        EXPECT_TRUE(form().Pic(3).picture().empty());
        EXPECT_TRUE(form().ImageWallpaper(0).picture().empty());
        EXPECT_EQ(steps(), before);
    }
}

}  // namespace
}  // namespace kelvo
