// Pictures: files, picture-box drawing, window capture.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "support/temp_dir.h"

#include <gif_lib.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QWidget>

#include <fstream>

#include "platform/core/events.h"
#include "platform/core/first_paint.h"
#include "platform/core/form.h"
#include "platform/core/menu.h"
#include "platform/pictures/imaging_writer.h"
#include "platform/pictures/picture.h"
#include "platform/pictures/picture_writers.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/picturebox.h"

using namespace kelvo::platform;

namespace {
// A 4x3 picture with a distinct colour per pixel.
Picture Sample() {
    std::vector<uint32_t> px;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            px.push_back(0xFF000000u | uint32_t(x * 60) << 16 | uint32_t(y * 100) << 8 | 7u);
    return Picture::FromArgb(4, 3, px.data());
}
Color SampleAt(int x, int y) { return RGB(x * 60, y * 100, 7); }

// Qt writes no GIF: a two-colour GIF by hand. The LZW stream sends a clear code after every
// two pixels so that every code stays 3 bits wide.
void WriteTwoColourGif(const std::string& file, int w, int h, QColor c0, QColor c1,
                       const std::vector<int>& indices) {
    std::string out = "GIF89a";
    auto u16 = [&](int v) { out += char(v & 0xFF), out += char(v >> 8); };
    u16(w), u16(h);
    out += char(0x80), out += char(0), out += char(0);  // global table of 2 colours
    for (QColor c : {c0, c1}) out += char(c.red()), out += char(c.green()), out += char(c.blue());
    out += ',', u16(0), u16(0), u16(w), u16(h), out += char(0);
    out += char(2);  // LZW minimum code size
    std::string data;
    uint32_t acc = 0;
    int bits = 0;
    auto code = [&](int c) {
        acc |= uint32_t(c) << bits;
        bits += 3;
        while (bits >= 8) data += char(acc & 0xFF), acc >>= 8, bits -= 8;
    };
    for (size_t i = 0; i < indices.size(); ++i) {
        if (i % 2 == 0) code(4);
        code(indices[i]);
    }
    code(5);
    if (bits > 0) data += char(acc & 0xFF);
    for (size_t i = 0; i < data.size(); i += 255) {
        std::string block = data.substr(i, 255);
        out += char(block.size()), out += block;
    }
    out += char(0), out += ';';
    std::ofstream(file, std::ios::binary) << out;
}

std::string Path(const kelvo::test::TempDir& d, const char* name) { return d / name; }
}  // namespace

TEST(PlatformPictureFiles, LoadPictureReadsBmpGifJpegIcoAndRefusesOthers) {
    kelvo::test::TempDir dir;
    QImage img(8, 6, QImage::Format_RGB32);
    img.fill(QColor(200, 40, 40));
    img.setPixelColor(7, 5, QColor(0, 0, 255));
    struct Case {
        const char* name;
        const char* format;
    };
    // Written under names that hide the format: the content decides.
    const Case cases[] = {
        {"a.bmp", "BMP"}, {"b.gif", "GIF"}, {"c.jpg", "JPEG"}, {"d.ico", "ICO"}, {"e.dat", "GIF"}};
    std::vector<int> indices(48, 0);
    indices.back() = 1;
    for (const Case& c : cases) {
        if (std::string(c.format) == "GIF")
            WriteTwoColourGif(Path(dir, c.name), 8, 6, QColor(200, 40, 40), QColor(0, 0, 255), indices);
        else
            ASSERT_TRUE(img.save(QString::fromStdString(Path(dir, c.name)), c.format)) << c.name;
        auto p = LoadPicture(Path(dir, c.name));
        ASSERT_TRUE(p.has_value()) << c.name;
        EXPECT_EQ(p->widthPx(), 8) << c.name;
        EXPECT_EQ(p->heightPx(), 6) << c.name;
        if (std::string(c.format) != "JPEG") {
            EXPECT_EQ(p->pixelBGR(0, 0), RGB(200, 40, 40)) << c.name;
            EXPECT_EQ(p->pixelBGR(7, 5), RGB(0, 0, 255)) << c.name;
        }
    }
    ASSERT_TRUE(img.save(QString::fromStdString(Path(dir, "f.png")), "PNG"));
    EXPECT_FALSE(LoadPicture(Path(dir, "f.png")).has_value());  // PNG goes through our own decoder
    std::ofstream(Path(dir, "g.wmf"), std::ios::binary) << "\xd7\xcd\xc6\x9a not a picture here";
    EXPECT_FALSE(LoadPicture(Path(dir, "g.wmf")).has_value());
    std::ofstream(Path(dir, "i.jpg"), std::ios::binary) << "\xff\xd8 starts as a JPEG, then is none";
    EXPECT_FALSE(LoadPicture(Path(dir, "i.jpg")).has_value());
    EXPECT_FALSE(LoadPicture(Path(dir, "missing.bmp")).has_value());
    // A missing file is missing, whatever lies beside it under a longer name.
    ASSERT_TRUE(img.save(QString::fromStdString(Path(dir, "h.gif.bmp")), "BMP"));
    EXPECT_FALSE(LoadPicture(Path(dir, "h.gif")).has_value());
    auto empty = LoadPicture("");
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());
}

// A file is read by its bytes, whatever its name (one that is no UTF-8 among them), and a BMP that
// ends before the pixels its header declares is no picture: read, its missing rows would show black.
TEST(PlatformPictureFiles, LoadPictureReadsAFileByItsNameAndRefusesABmpCutShort) {
    kelvo::test::TempDir dir;
    QImage img(120, 60, QImage::Format_RGB32);
    img.fill(QColor(200, 40, 40));
    ASSERT_TRUE(img.save(QString::fromStdString(Path(dir, "a.bmp")), "BMP"));
    std::ifstream in(Path(dir, "a.bmp"), std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(whole.size(), 54u + 360u * 60u);
    std::filesystem::copy_file(Path(dir, "a.bmp"), Path(dir, "caf\xE9.bmp"));
    WriteTwoColourGif(Path(dir, "caf\xE9.gif"), 8, 6, QColor(200, 40, 40), QColor(0, 0, 255),
                      std::vector<int>(48, 0));
    const struct {
        const char* name;
        int width;
    } named[] = {{"caf\xE9.bmp", 120}, {"caf\xE9.gif", 8}};
    for (const auto& n : named) {
        const auto p = LoadPicture(Path(dir, n.name));
        ASSERT_TRUE(p.has_value()) << n.name;
        EXPECT_EQ(p->widthPx(), n.width);
        EXPECT_EQ(p->pixelBGR(n.width - 1, 5), RGB(200, 40, 40));
    }
    const struct {
        const char* what;
        std::size_t size;
        bool read;
    } cuts[] = {{"10 bytes of pixels", 64, false},
                {"a row short", whole.size() - 360, false},
                {"a byte short", whole.size() - 1, false},
                {"whole", whole.size(), true}};
    for (const auto& c : cuts) {
        std::ofstream(Path(dir, "cut.bmp"), std::ios::binary | std::ios::trunc) << whole.substr(0, c.size);
        EXPECT_EQ(LoadPicture(Path(dir, "cut.bmp")).has_value(), c.read) << c.what;
    }
}

namespace {

struct GifCase {
    const char* name;
    bool localTable;
    int transparent;  // -1: none
    bool interlaced;
    int frameWidth;  // the frame's width inside a 6-pixel-wide screen
};

// A 6x5 GIF written through giflib: four colours, the pixels cycling through them.
void WriteGif(const std::string& file, const GifCase& c) {
    const GifColorType colours[] = {{200, 40, 40}, {0, 0, 255}, {17, 160, 90}, {255, 255, 255}};
    ColorMapObject* map = GifMakeMapObject(4, colours);
    int error = 0;
    GifFileType* gif = EGifOpenFileName(file.c_str(), false, &error);
    ASSERT_NE(gif, nullptr);
    EGifSetGifVersion(gif, true);
    ASSERT_EQ(EGifPutScreenDesc(gif, 6, 5, 8, 0, c.localTable ? nullptr : map), GIF_OK);
    if (c.transparent >= 0) {
        GraphicsControlBlock control{};
        control.TransparentColor = c.transparent;
        GifByteType extension[4];
        const size_t length = EGifGCBToExtension(&control, extension);
        ASSERT_EQ(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension), GIF_OK);
    }
    ASSERT_EQ(EGifPutImageDesc(gif, 0, 0, c.frameWidth, 5, c.interlaced, c.localTable ? map : nullptr),
              GIF_OK);
    for (int y = 0; y < 5; ++y) {
        std::vector<GifPixelType> row;
        for (int x = 0; x < c.frameWidth; ++x) row.push_back(GifPixelType((x + y) % 4));
        ASSERT_EQ(EGifPutLine(gif, row.data(), c.frameWidth), GIF_OK);
    }
    ASSERT_EQ(EGifCloseFile(gif, &error), GIF_OK);
    GifFreeMapObject(map);
}

// The picture LoadGifPicture gives for a file is, format and pixels, the one Qt's reader gives.
void ExpectAsQtsReader(const std::string& file) {
    SCOPED_TRACE(file);
    QImageReader reader(QString::fromStdString(file));
    reader.setDecideFormatFromContent(true);
    const QImage reference = reader.read();
    ASSERT_FALSE(reference.isNull());
    const auto loaded = LoadGifPicture(file);
    ASSERT_TRUE(loaded.has_value());
    const QImage& got = loaded->image();
    ASSERT_EQ(got.format(), reference.format());
    ASSERT_EQ(got.size(), reference.size());
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x)
            ASSERT_EQ(got.pixel(x, y), reference.pixel(x, y)) << x << "," << y;
}

}  // namespace

// GIFs decoded without Qt's plugins come out as Qt's reader makes them; the kinds decoded here
// (a table of the screen or of the frame, a transparent colour) and those left to Qt's reader
// (interlaced, a frame narrower than the screen).
TEST(PlatformPictureFiles, GifPixelsAreThoseOfQtsReader) {
    kelvo::test::TempDir dir;
    const GifCase cases[] = {
        {"global.gif", false, -1, false, 6},     {"local.gif", true, -1, false, 6},
        {"transparent.gif", false, 1, false, 6}, {"interlaced.gif", false, -1, true, 6},
        {"narrow.gif", false, 2, false, 4},
    };
    for (const GifCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteGif(Path(dir, c.name), c);
        ExpectAsQtsReader(Path(dir, c.name));
    }
    EXPECT_FALSE(LoadGifPicture(Path(dir, "missing.gif")).has_value());
}

// Every GIF the program ships, as the main window loads them.
TEST(PlatformPictureFiles, ShippedGifsReadAsQtsReaderReadsThem) {
    int count = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(KELVO_BUILD_DIR "/resources")) {
        if (entry.path().extension() != ".gif") continue;
        ExpectAsQtsReader(entry.path().string());
        ++count;
    }
    EXPECT_GE(count, 30);  // the menu and tool icons, the About picture, the hatch
}

// JPEG pictures decoded straight into 32-bit pixels come out as Qt's reader makes them: colour with
// subsampled chroma, grey, progressive, a size that is not a whole number of blocks, and a file cut short.
TEST(PlatformPictureFiles, JpegPixelsAreThoseOfQtsReader) {
    kelvo::test::TempDir dir;
    QImage photo(37, 23, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb(x * 7 % 256, (x * y) % 256, 255 - y * 11 % 256));
    // Noise: a file of many read-sized pieces.
    QImage large(640, 480, QImage::Format_RGB32);
    for (int y = 0; y < large.height(); ++y)
        for (int x = 0; x < large.width(); ++x)
            large.setPixel(x, y, qRgb(x * 7 % 256, (x * y * 31) % 251, y * 5 % 256));
    struct Case {
        const char* name;
        QImage image;
        bool progressive;
        double keep;  // the share of the file kept
    };
    const Case cases[] = {
        {"colour.jpg", photo, false, 1.0},
        {"grey.jpg", photo.convertToFormat(QImage::Format_Grayscale8), false, 1.0},
        {"progressive.jpg", photo, true, 1.0},
        {"cut.jpg", photo, false, 0.6},
        {"large.jpg", large, false, 1.0},
        {"large-cut.jpg", large, false, 0.7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = QString::fromStdString(Path(dir, c.name));
        QImageWriter writer(file, "JPEG");
        writer.setQuality(90);
        writer.setProgressiveScanWrite(c.progressive);
        ASSERT_TRUE(writer.write(c.image));
        if (c.keep < 1) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.resize(qint64(double(f.size()) * c.keep)));
        }
        const QImage reference = QImageReader(file).read().convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(reference.isNull());
        const auto loaded = LoadPicture(file.toStdString());
        ASSERT_TRUE(loaded.has_value());
        const QImage& got = loaded->image();
        ASSERT_EQ(got.size(), reference.size());
        for (int y = 0; y < got.height(); ++y)
            for (int x = 0; x < got.width(); ++x)
                ASSERT_EQ(got.pixel(x, y), reference.pixel(x, y)) << x << "," << y;
    }
}

TEST(PlatformPictureFiles, SavePictureWritesABmpThatReadsBack) {
    kelvo::test::TempDir dir;
    const std::string file = Path(dir, "temp.bmp");
    ASSERT_TRUE(SavePicture(Sample(), file));
    std::ifstream in(file, std::ios::binary);
    char magic[2] = {};
    in.read(magic, 2);
    EXPECT_EQ(std::string(magic, 2), "BM");
    auto back = LoadPicture(file);
    ASSERT_TRUE(back.has_value());
    ASSERT_EQ(back->widthPx(), 4);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(back->pixelBGR(x, y), SampleAt(x, y));
    EXPECT_FALSE(SavePicture(Picture(), Path(dir, "none.bmp")));
    EXPECT_FALSE(SavePicture(Sample(), Path(dir, "no/such/folder/x.bmp")));
}

// The picture writers make scratch pictures in the working area (temp.bmp, temp.jpg, the
// encoder's files): a link planted at the name, dangling into another folder, goes itself, and
// nothing is written where it pointed.
TEST(PlatformPictureFiles, WritersReplaceALinkAtTheirTargetNeverWriteThroughIt) {
    uintptr_t token = 0;
    ASSERT_EQ(ImagingStartup(token), kImagingOk);
    std::vector<ImageEncoderInfo> encoders;
    ASSERT_EQ(ImagingGetEncoders(encoders), kImagingOk);
    const auto png = std::find_if(encoders.begin(), encoders.end(),
                                  [](const ImageEncoderInfo& e) { return e.formatDescription == "PNG"; });
    ASSERT_NE(png, encoders.end());
    const std::vector<uint32_t> pixels(12, 0x336699);
    struct Writer {
        const char* name;
        std::function<bool(const std::string&)> write;
    } writers[] = {
        {"SavePicture", [](const std::string& t) { return SavePicture(Sample(), t); }},
        {"WriteJpeg",
         [](const std::string& t) { return WriteJpeg(Sample(), t, 80, false) == WriteResult::Ok; }},
        {"WriteGif", [](const std::string& t) { return WriteGif(Sample(), t) == WriteResult::Ok; }},
        {"ImagingSaveToFile",
         [&](const std::string& t) {
             return ImagingSaveToFile(4, 3, pixels.data(), t, png->classId, {}) == 0;
         }},
    };
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.name);
        kelvo::test::TempDir area, outside;
        const std::string target = Path(area, "temp.pic"), decoy = Path(outside, "decoy");
        std::filesystem::create_symlink(decoy, target);
        EXPECT_TRUE(w.write(target));
        EXPECT_FALSE(std::filesystem::is_symlink(target));
        EXPECT_GT(std::filesystem::file_size(target), 0u);
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(decoy)));
    }
    ImagingShutdown(token);
}

TEST(PlatformPictureBoxDrawing, PaintPictureWithASourceRectangleAndPoint) {
    Form f;
    PictureBox box(&f);
    box.setBorderStyle(0);
    box.Move(0, 0, 150, 150);  // 10 x 10 pixels
    box.setBackColor(vbWhite);
    // The source region (1,1) 2x2, unscaled at (5,6) pixels; all in twips.
    box.PaintPicture(Sample(), 75, 90, 30, 30, 15, 15, 30, 30);
    EXPECT_EQ(box.Point(75, 90), SampleAt(1, 1));
    EXPECT_EQ(box.Point(90, 105), SampleAt(2, 2));
    EXPECT_EQ(box.Point(105, 90), vbWhite);  // outside the 2x2 region
    EXPECT_EQ(box.Point(60, 90), vbWhite);
    EXPECT_EQ(box.Point(150, 0), -1);  // outside the image
    EXPECT_EQ(box.Point(-15, 0), -1);
    // A source rectangle running past the picture paints only what exists.
    box.PaintPicture(Sample(), 0, 0, 60, 60, 45, 30, 60, 60);
    EXPECT_EQ(box.Point(0, 0), SampleAt(3, 2));
    EXPECT_EQ(box.Point(15, 0), vbWhite);
    // Whole picture, scaled x2.
    box.PaintPicture(Sample(), 0, 0, 120, 90);
    EXPECT_EQ(box.Point(105, 75), SampleAt(3, 2));
    // The persistent image carries the drawing.
    EXPECT_EQ(box.Image().pixelBGR(7, 5), int64_t(SampleAt(3, 2)));
}

TEST(PlatformPictureBoxDrawing, PixelBlocksInAndOut) {
    Form f;
    PictureBox box(&f);
    box.setBorderStyle(1);  // pixels count from inside the border
    box.Move(0, 0, 150, 150);
    box.setBackColor(vbWhite);
    const auto px = Sample().argb();
    box.DrawPixels(2, 1, 4, 3, px.data(), 4, 3);
    auto got = box.CopyPixels(1, 1, 3, 2);
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got[0], 0xFFFFFFFFu);                         // (1,1): background
    EXPECT_EQ(got[1], px[0]);                               // (2,1): the block's first pixel
    EXPECT_EQ(got[5], px[4 + 1]);                           // (3,2)
    EXPECT_EQ(box.CopyPixels(5, 3, 2, 1)[1], 0xFF000000u);  // past the 6-pixel image: black
    box.DrawPixels(0, 0, 4, 3, px.data(), 8, 6);            // stretched x2
    EXPECT_EQ(box.Point(5 * 15, 5 * 15), SampleAt(2, 2));
}

TEST(PlatformPictureBoxDrawing, SystemBackColourIsKeptAndResolvedWhenPainted) {
    Form f;
    PictureBox box(&f);
    box.setBorderStyle(0);
    box.Move(0, 0, 60, 60);
    box.setBackColor(0x8000000F);
    EXPECT_EQ(box.BackColor(), 0x8000000Fu);
    EXPECT_EQ(box.Point(0, 0), ResolveColor(0x8000000F));
    EXPECT_NE(ResolveColor(0x8000000F), 0x8000000Fu);
    box.Line(0, 0, 45, 0, vbBlack);
    EXPECT_EQ(box.Point(30, 0), vbBlack);
    EXPECT_EQ(box.Point(45, 0), ResolveColor(0x8000000F));  // the last point is not drawn
    box.Cls();
    EXPECT_EQ(box.Point(30, 0), ResolveColor(0x8000000F));
    box.Line(15, 15, 45, 45, RGB(1, 2, 3), PictureBox::BoxFilled);
    EXPECT_EQ(box.Point(45, 45), RGB(1, 2, 3));
    EXPECT_EQ(box.Point(0, 15), ResolveColor(0x8000000F));
}

// The colour a box is painted in for each form of colour value: a system colour &H80000000 to
// &H80000018 its classic default; a system flag over an index without a default, black; a value
// with another top byte its low three bytes.
TEST(PlatformPictureBoxDrawing, EachFormOfColourValuePaintsItsColour) {
    struct Case {
        Color set;
        Color painted;
    };
    const Case cases[] = {
        {0x80000000, RGB(200, 200, 200)},  // scroll bar, the first
        {0x8000000F, RGB(240, 240, 240)},  // button face
        {0x80000018, RGB(255, 255, 225)},  // tooltip background, the last
        {0x80000019, vbBlack},
        {0x80000105, vbBlack},
        {0x81000005, RGB(5, 0, 0)},
        {0x0200FF00, RGB(0, 255, 0)},
    };
    Form f;
    PictureBox box(&f);
    box.setBorderStyle(0);
    box.Move(0, 0, 60, 60);
    for (const Case& c : cases) {
        box.setBackColor(c.set);
        EXPECT_EQ(box.Point(0, 0), c.painted) << std::hex << c.set;
    }
}

// Filled boxes against Qt's own fill of the same corners: boxes inside, on and across every
// edge, one-pixel lines, corners given in either order, and a box wholly outside.
TEST(PlatformPictureBoxDrawing, FilledBoxesMatchAPainterFill) {
    struct Case {
        int x1, y1, x2, y2;
    };
    const Case cases[] = {{2, 3, 9, 7},     {0, 0, 19, 0}, {5, 0, 5, 13},    {-4, -2, 3, 4},
                          {15, 10, 25, 20}, {9, 7, 2, 3},  {25, 20, 30, 30}, {-3, 6, 22, 6}};
    Form f;
    PictureBox box(&f);
    box.setBorderStyle(0);
    box.setBackColor(RGB(250, 250, 250));
    box.Move(0, 0, 20 * 15, 14 * 15);
    QImage reference(20, 14, QImage::Format_RGB32);
    reference.fill(QColor(250, 250, 250));
    QPainter p(&reference);
    int shade = 0;
    for (const Case& c : cases) {
        const Color colour = RGB(shade, 255 - shade, shade / 2);
        shade += 30;
        box.Line(c.x1 * 15.f, c.y1 * 15.f, c.x2 * 15.f, c.y2 * 15.f, colour, PictureBox::BoxFilled);
        p.fillRect(QRect(QPoint(std::min(c.x1, c.x2), std::min(c.y1, c.y2)),
                         QPoint(std::max(c.x1, c.x2), std::max(c.y1, c.y2))),
                   QColor(int(colour & 0xFF), int(colour >> 8 & 0xFF), int(colour >> 16 & 0xFF)));
    }
    p.end();
    const auto drawn = box.CopyPixels(0, 0, 20, 14);
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(drawn[size_t(y) * 20 + size_t(x)], reference.pixel(x, y)) << "at " << x << "," << y;
}

// A box whose image is not made yet (a plain colour with filled boxes on it, as the canvas grid
// at start-up) shows on screen what its image holds once made.
TEST(PlatformPictureBoxDrawing, ABoxNotMadeShowsWhatItsImageHolds) {
    for (int border : {0, 1}) {
        SCOPED_TRACE(border);
        Form f;
        PictureBox box(&f);
        box.setBorderStyle(border);
        box.setBackColor(RGB(250, 250, 250));
        box.Move(0, 0, 40 * 15, 30 * 15);
        for (int i = 0; i < 30; i += 4)
            box.Line(0, i * 15.f, 40 * 15.f, i * 15.f, RGB(200, 200, 255), PictureBox::BoxFilled);
        for (int i = 3; i < 40; i += 5)
            box.Line(i * 15.f, 0, i * 15.f, 30 * 15.f, RGB(120, 0, 60), PictureBox::BoxFilled);
        const QImage shown = box.widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const int inset = border ? 2 : 0;
        const QImage made = box.Image().image();
        ASSERT_EQ(made.size(), QSize(40 - 2 * inset, 30 - 2 * inset));
        EXPECT_EQ(shown.copy(inset, inset, made.width(), made.height()), made);
    }
}

// An opaque picture over a whole box, painted or the box's own picture, is the box's image without
// a copy of its own: shown, and taken by Image(), as that part of the picture. Drawing on the box
// afterwards changes neither the picture nor an image taken before.
TEST(PlatformPictureBoxDrawing, AnOpaquePictureOverTheWholeBoxIsItsImageUntilDrawnOn) {
    Form f;
    PictureBox box(&f);
    box.setBorderStyle(0);
    box.setBackColor(vbWhite);
    box.Move(0, 0, 4 * 15, 3 * 15);
    QImage img(6, 5, QImage::Format_RGB32);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) img.setPixel(x, y, qRgb(40 * x, 50 * y, 9));
    const Picture pic = Picture::FromImage(img);
    const auto shown = [&box] {
        return box.widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    struct Case {
        const char* what;
        std::function<void()> draw;
        QRect part;
    } cases[] = {
        {"painted, from (1, 2)", [&] { box.PaintPicture(pic, 0, 0, 60, 45, 15, 30, 60, 45); }, {1, 2, 4, 3}},
        {"its picture", [&] { box.setPicture(pic); }, {0, 0, 4, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.draw();
        const Picture taken = box.Image();
        EXPECT_EQ(taken.image(), img.copy(c.part));
        EXPECT_EQ(shown(), img.copy(c.part));
        box.PSet(0, 0, RGB(255, 0, 0));
        box.Line(15, 15, 45, 30, RGB(0, 0, 255), PictureBox::BoxFilled);
        EXPECT_EQ(box.Point(0, 0), RGB(255, 0, 0));
        EXPECT_EQ(box.Point(30, 15), RGB(0, 0, 255));
        EXPECT_EQ(box.Point(45, 0), int64_t(RGB(40 * (c.part.x() + 3), 50 * c.part.y(), 9)));
        EXPECT_EQ(taken.image(), img.copy(c.part));
        EXPECT_EQ(pic.image(), img);
        box.setPicture(Picture());
    }
}

// Once the window has painted, a box's image not made yet is made on a thread of its own and
// taken when the box still holds what it was made from: the image comes out as one made at once,
// with what was drawn on the box meanwhile.
TEST(PlatformPictureBoxDrawing, AnImageMadeAfterTheFirstPaintHoldsWhatWasDrawn) {
    const auto grid = [](PictureBox& b) {
        b.setBackColor(RGB(250, 250, 250));
        b.Move(0, 0, 1200 * 15, 900 * 15);
        for (int i = 0; i < 900; i += 8)
            b.Line(0, i * 15.f, 1200 * 15.f, i * 15.f, RGB(200, 200, 255), PictureBox::BoxFilled);
    };
    Form reference;
    PictureBox atOnce(&reference);
    grid(atOnce);
    atOnce.PSet(33 * 15, 44 * 15, RGB(1, 2, 3));
    const QImage want = atOnce.Image().image();

    Form f;
    PictureBox box(&f);
    grid(box);  // queues the making behind the first paint
    bool making = false;
    AfterFirstPaint([&making] { making = true; });
    f.Show();
    for (int i = 0; i < 200 && !making; ++i) DoEvents();
    ASSERT_TRUE(making);
    box.PSet(33 * 15, 44 * 15, RGB(1, 2, 3));  // before the image made elsewhere comes back
    for (int i = 0; i < 20; ++i) DoEvents();
    EXPECT_EQ(box.Image().image(), want);
}

TEST(PlatformPictureBoxDrawing, PictureAutoSizeBorderAndGrowth) {
    Form f;
    PictureBox box(&f);
    box.setBorderStyle(1);
    box.setAutoSize(true);
    box.setPicture(Sample());
    EXPECT_EQ(box.Width(), (4 + 4) * 15);  // the picture plus a 2-pixel border each side
    EXPECT_EQ(box.Height(), (3 + 4) * 15);
    EXPECT_EQ(box.ScaleWidth(), 60);
    EXPECT_EQ(box.Point(45, 30), SampleAt(3, 2));
    box.setAutoSize(false);
    box.setBackColor(RGB(9, 9, 9));
    box.setWidth(150);  // grown: extended with the BackColor
    EXPECT_EQ(box.Point(45, 30), SampleAt(3, 2));
    EXPECT_EQ(box.Point(75, 0), RGB(9, 9, 9));
}

// A box that tiles its picture shows it repeated from its top-left corner at every size it
// takes, over whatever BackColor, and a half-transparent picture over the BackColor in each tile.
TEST(PlatformPictureBoxDrawing, ATiledPictureRepeatsFromTheTopLeftAtEverySize) {
    const Picture plain = Sample();
    std::vector<uint32_t> half = plain.argb();
    half[5] = 0x00FFFFFFu;  // (1, 1) transparent
    const Picture holed = Picture::FromArgb(4, 3, half.data());
    const Color back = RGB(9, 9, 9);
    auto expected = [&](const Picture& pic, int x, int y) {
        const int sx = x % 4, sy = y % 3;
        return &pic == &holed && sx == 1 && sy == 1 ? back : SampleAt(sx, sy);
    };
    struct Case {
        const char* name;
        int w, h;  // inside size in pixels
    };
    const Case sizes[] = {{"grown past both edges", 10, 7},
                          {"one pixel past", 5, 4},
                          {"the picture's size", 4, 3},
                          {"smaller than the picture", 3, 2},
                          {"grown again", 13, 11}};
    for (int border : {0, 1})
        for (const Picture* pic : {&plain, &holed}) {
            Form f;
            PictureBox box(&f);
            box.setBorderStyle(border);
            box.setTilePicture(true);
            box.setBackColor(back);
            box.setPicture(*pic);
            for (const Case& c : sizes) {
                SCOPED_TRACE(std::string(c.name) + (border ? ", framed" : "") +
                             (pic == &holed ? ", holed" : ""));
                box.Move(0, 0, (c.w + 4 * border) * 15.f, (c.h + 4 * border) * 15.f);
                ASSERT_EQ(box.Image().widthPx(), c.w);
                for (int y = 0; y < c.h; ++y)
                    for (int x = 0; x < c.w; ++x)
                        ASSERT_EQ(box.Point(x * 15.f, y * 15.f), expected(*pic, x, y)) << x << "," << y;
            }
            box.setBackColor(RGB(200, 0, 0));  // a new colour redraws the tiles
            EXPECT_EQ(box.Point(12 * 15, 10 * 15), SampleAt(0, 1));
        }
}

// A box's image is made only when first used; until then resizes, Cls and picture changes
// must leave what a box made at once would hold.
TEST(PlatformPictureBoxDrawing, AnImageMadeLateEqualsOneMadeAtOnce) {
    using Step = std::function<void(PictureBox&)>;
    const Step picture = [](PictureBox& b) { b.setPicture(Sample()); };
    const Step cls = [](PictureBox& b) { b.Cls(); };
    auto size = [](int w, int h) {
        return Step([w, h](PictureBox& b) { b.Move(0, 0, w * 15.f, h * 15.f); });
    };
    const Step grey = [](PictureBox& b) { b.setBackColor(RGB(90, 90, 90)); };
    const Step border = [](PictureBox& b) { b.setBorderStyle(0); };
    auto box = [](int x1, int y1, int x2, int y2, Color c) {
        return Step([=](PictureBox& b) {
            b.Line(x1 * 15.f, y1 * 15.f, x2 * 15.f, y2 * 15.f, c, PictureBox::BoxFilled);
        });
    };
    const Step lines = [box](PictureBox& b) {
        box(0, 1, 9, 1, RGB(200, 0, 0))(b);
        box(2, 0, 2, 9, RGB(0, 0, 200))(b);
        box(-3, 4, 3, 12, RGB(0, 150, 0))(b);
        box(20, 20, 30, 30, vbBlack)(b);  // wholly outside
    };
    const Step dot = [](PictureBox& b) { b.PSet(45, 45, RGB(1, 2, 3)); };
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"picture, then shrunk and grown", {picture, size(2, 2), size(7, 6)}},
        {"grown from nothing, then the picture", {size(0, 0), size(6, 5), picture}},
        {"shrunk, cleared, grown", {picture, size(3, 1), cls, size(6, 6)}},
        {"shrunk to nothing and grown", {picture, size(0, 0), size(6, 6)}},
        {"colour, then border off", {picture, grey, size(5, 5), border, size(8, 4)}},
        {"filled boxes, then grown", {lines, size(12, 11)}},
        {"filled boxes, then shrunk and grown", {lines, size(7, 6), size(13, 12)}},
        {"filled boxes, then shrunk and boxes again", {lines, size(4, 4), lines}},
        {"filled boxes, then a point and boxes", {lines, dot, box(1, 1, 3, 3, vbWhite)}},
        {"filled boxes, then cleared and boxes", {lines, cls, box(4, 4, 5, 5, vbBlack)}},
        {"filled boxes, then colour and border off", {lines, grey, lines, border}},
        {"filled boxes on a picture", {picture, lines}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Form f;
        PictureBox late(&f), early(&f);
        for (PictureBox* b : {&late, &early}) {
            b->setBorderStyle(1);
            b->setBackColor(vbWhite);
            b->Move(0, 0, 9 * 15, 8 * 15);
        }
        early.Point(0, 0);  // made now
        for (const Step& step : c.steps) {
            step(late);
            step(early);
            early.Point(0, 0);
        }
        const QImage a = late.Image().image(), b = early.Image().image();
        EXPECT_EQ(a, b);
        EXPECT_FALSE(a.isNull() && !b.isNull());
    }
}

TEST(PlatformWindowCapture, OuterSizeWithTheClientBelowTheChrome) {
    Form f;
    Menu File(&f, "&File");
    f.Move(0, 0, 3000, 2250);  // 200 x 150 pixels outside
    PictureBox marker(&f);
    marker.setBorderStyle(0);
    marker.Move(0, 0, 30, 30);
    marker.setBackColor(RGB(255, 0, 255));
    f.Show();
    EXPECT_EQ(f.ChromeTop(), 570);
    Picture shot = f.CaptureWindow();
    ASSERT_EQ(shot.widthPx(), 200);
    ASSERT_EQ(shot.heightPx(), 150);
    EXPECT_EQ(shot.pixelBGR(0, 38), RGB(255, 0, 255));
    EXPECT_EQ(shot.pixelBGR(1, 39), RGB(255, 0, 255));
    EXPECT_NE(shot.pixelBGR(0, 37), RGB(255, 0, 255));
    EXPECT_NE(shot.pixelBGR(2, 38), RGB(255, 0, 255));
    f.Hide();
}

TEST(PlatformTextBoxes, TextIsWindows1252WithCrLf) {
    Form f;
    TextBox single(&f);
    TextBox multi(&f, true);
    int changes = 0;
    multi.Change = [&] { ++changes; };
    multi.setText("caf\xe9\r\n\x80 5\r\nend");
    EXPECT_EQ(multi.Text(), "caf\xe9\r\n\x80 5\r\nend");
    EXPECT_EQ(changes, 1);
    multi.setText("caf\xe9\r\n\x80 5\r\nend");
    EXPECT_EQ(changes, 1);  // same text: no Change
    multi.setSelStart(6);   // after "café" CR LF
    multi.setSelLength(3);
    EXPECT_EQ(multi.SelText(), "\x80 5");
    single.setText("\x93quoted\x94");
    EXPECT_EQ(single.Text(), "\x93quoted\x94");
}

// As UTF-8 every character stays; Text() has "?" for those Windows-1252 lacks.
TEST(PlatformTextBoxes, TextUtf8KeepsEveryCharacter) {
    Form f;
    TextBox single(&f);
    TextBox multi(&f, true);
    int changes = 0;
    multi.Change = [&] { ++changes; };
    const std::string lines = "Caf\xc3\xa9\r\n\xe6\xbc\xa2\xe5\xad\x97 \xf0\x9f\x8e\x89";
    multi.setTextUtf8(lines);
    EXPECT_EQ(multi.TextUtf8(), lines);
    EXPECT_EQ(multi.Text(), "Caf\xe9\r\n?? ?");
    multi.setTextUtf8(lines);
    EXPECT_EQ(changes, 1);
    single.setTextUtf8("M\xc3\xbcller \xf0\x9f\x8e\x89");
    EXPECT_EQ(single.TextUtf8(), "M\xc3\xbcller \xf0\x9f\x8e\x89");
    EXPECT_EQ(single.Text(), "M\xfcller ?");
}
